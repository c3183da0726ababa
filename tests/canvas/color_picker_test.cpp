// The colour picker button: which preset swatch it marks, its plain look's border, the ring's
// geometry, and that only a colour picked in the dialog is announced.
#include "canvas/widgets/color_picker_button.h"

#include "ui/kit/fluent_icon.h"

#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// Records what the button last told it through `set_selected`. The button gets plain pointers to
// these, so the tests declare the swatches ahead of the button and they outlive it.
struct FakeSwatch : ColorSwatchMark {
    explicit FakeSwatch(QString name) : name(std::move(name)) {}
    QString color_name() const override { return name; }
    void set_selected(bool value) override { selected = value; }
    QString name;
    bool selected = true; // every swatch starts marked, so that unmarking shows
};

// Replaces the colour dialog with a canned answer for the length of a block; `std::nullopt` plays
// a cancelled dialog. The chooser is set through a static call, so it applies to every button, and
// the destructor puts an empty one back.
struct ChooserScope {
    explicit ChooserScope(std::optional<QColor> answer)
    {
        // The lambda holds `this` to record its arguments, so the scope object must stay where it
        // was built until the destructor has run.
        ColorPickerButton::set_color_chooser(
            [this, answer](const QColor& initial, QWidget*, const QString&, bool alpha) {
                ++calls;
                seen_initial = initial;
                seen_alpha = alpha;
                return answer;
            });
    }
    ~ChooserScope() { ColorPickerButton::set_color_chooser({}); }
    int calls = 0;
    QColor seen_initial;
    bool seen_alpha = false;
};

QImage grab(ColorPickerButton& button)
{
    QImage image(button.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // `DrawChildren` alone leaves out the window background, so pixels the button does not paint
    // keep alpha 0, which the ring test relies on.
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(ColorPickerButton, MarksTheFirstMatchingSwatchIgnoringAlpha)
{
    // "#ff0000" and "red" name the same colour, so only the order of the list can decide between
    // them.
    FakeSwatch red("#ff0000"), blue("#0000ff"), red_again("red");
    ColorPickerButton button(Qt::black, false, 28, true);
    button.set_swatches({&red, &blue, &red_again});
    // Black matches none of the three, so the colour counts as custom and the marks they started
    // with are gone.
    EXPECT_TRUE(button.custom_selected());
    EXPECT_FALSE(red.selected || blue.selected || red_again.selected);

    button.set_color(QColor(255, 0, 0, 100));
    EXPECT_TRUE(red.selected);
    EXPECT_FALSE(blue.selected);
    EXPECT_FALSE(red_again.selected);
    EXPECT_FALSE(button.custom_selected());
}

TEST(ColorPickerButton, RingShowsTheSelectionCircleOnlyForACustomColour)
{
    // Twice the panels' 28 px, so that each ring lies on whole pixels: the colour disc has radius
    // 12.2, the hue ring spans 15.2 to 20 and the selection circle 25 to 29.
    FakeSwatch red("#ff0000");
    ColorPickerButton button(QColor("#00ff00"), true, 56, true);
    button.set_swatches({&red});
    QImage shown = grab(button);
    // Row 1 is about 27 px above the centre at 28, inside the selection circle's 25 to 29.
    EXPECT_EQ(shown.pixelColor(28, 1).rgb(), theme_color().rgb());
    EXPECT_EQ(shown.pixelColor(28, 28).rgb(), QColor("#00ff00").rgb());
    EXPECT_EQ(shown.pixelColor(28, 28 + 13).alpha(), 0); // between disc and ring
    EXPECT_NE(shown.pixelColor(28, 28 + 17).alpha(), 0); // the ring
    EXPECT_EQ(shown.pixelColor(28, 28 + 22).alpha(), 0); // between ring and selection circle

    button.set_color(Qt::red);
    shown = grab(button);
    // Red has a swatch, so the same pixel that showed the circle is now transparent.
    EXPECT_EQ(shown.pixelColor(28, 1).alpha(), 0);
    EXPECT_EQ(shown.pixelColor(28, 28).rgb(), QColor(Qt::red).rgb());
}

TEST(ColorPickerButton, PlainLookBorderFollowsTheLightness)
{
    const struct {
        QColor color;
        // Of the three greys only white gets the lighter border; 128 already falls on the dark
        // side.
        const char* border;
    } cases[] = {{Qt::white, "#888888"}, {QColor(128, 128, 128), "#333333"}, {QColor(0, 0, 0), "#333333"}};
    for (const auto& c : cases) {
        ColorPickerButton button(Qt::black, false, 20, false);
        // The last case sets black on a button that is already black, so the style must be there
        // even when the colour does not change.
        button.set_color(c.color);
        EXPECT_TRUE(button.styleSheet().contains(QStringLiteral("border: 2px solid %1;").arg(c.border)))
            << button.styleSheet().toStdString();
        EXPECT_TRUE(button.styleSheet().contains("background-color: " + c.color.name()));
    }
}

TEST(ColorPickerButton, OnlyAColourPickedInTheDialogIsAnnounced)
{
    FakeSwatch blue("#0000ff");
    ColorPickerButton button(Qt::red, true, 28, true);
    button.set_swatches({&blue});
    QSignalSpy changed(&button, &ColorPickerButton::color_changed);
    button.set_color(Qt::green);
    // Setting the colour from code stays silent.
    EXPECT_EQ(changed.count(), 0);
    {
        ChooserScope cancelled(std::nullopt);
        button.click();
        // Proves that the click reached the chooser; without it, the unchanged colour below would
        // say nothing about cancelling.
        EXPECT_EQ(cancelled.calls, 1);
        EXPECT_EQ(cancelled.seen_initial, QColor(Qt::green));
        EXPECT_TRUE(cancelled.seen_alpha);
    }
    EXPECT_EQ(button.color(), QColor(Qt::green));
    EXPECT_EQ(changed.count(), 0);
    {
        ChooserScope picked(QColor("#0000ff"));
        button.click();
    }
    // An assertion that ends the test, because `at(0)` on the next line needs a recorded signal.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).value<QColor>(), QColor("#0000ff"));
    // A picked colour updates the marks just as `set_color` does.
    EXPECT_TRUE(blue.selected);
    EXPECT_FALSE(button.custom_selected());
}
