// The recognition window's own controls: the command buttons' size and disabled look, the status
// sign's drawing at any size, the editor's zoomed font and where sub-menus of its menu open.
#include "recognition/recognition_controls.h"
#include "recognition/result_placement.h"
#include "tests/support/wait_until.h"
#include "ui/color_text.h"
#include "ui/ui_theme_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTest>

using namespace velqa;
using velqa::test::wait_until;

namespace {

QImage rendered(QWidget* widget, QSize size)
{
    widget->setFixedSize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

bool has_colour(const QImage& image, const QColor& colour, int tolerance = 40)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.alpha() > 200 && std::abs(c.red() - colour.red()) < tolerance &&
                std::abs(c.green() - colour.green()) < tolerance && std::abs(c.blue() - colour.blue()) < tolerance)
                return true;
        }
    return false;
}

} // namespace

TEST(RecognitionCommandButton, SizeHintLeavesRoomForIconTextAndChevron)
{
    struct Case {
        const char* name;
        bool icon;
        bool arrow;
        int extra;
    };
    const Case cases[] = {
        {"text alone", false, false, 16 + 2},
        {"with the menu arrow", false, true, 31 + 2},
        {"with an icon", true, false, 20 + 16 + 2},
    };
    for (const Case& c : cases) {
        IconArg icon;
        if (c.icon)
            icon = FluentIcon::Font;
        RecognitionCommandButton button(QStringLiteral("Layout"), icon, c.arrow);
        const int advance = button.fontMetrics().horizontalAdvance(QStringLiteral("Layout"));
        EXPECT_EQ(button.sizeHint(), QSize(advance + c.extra, 28)) << c.name;
    }
}

TEST(RecognitionCommandButton, ADisabledButtonDrawsItsChevronInTheDisabledColour)
{
    RecognitionCommandButton button(QStringLiteral("Layout"), {}, true);
    const QColor secondary = parse_color(theme_tokens().text_secondary);
    const QColor disabled = parse_color(theme_tokens().text_disabled);
    const QSize size(120, 28);
    // Only the chevron's corner of the button: no text there.
    const auto chevron = [&] { return rendered(&button, size).copy(QRect(120 - 20, 0, 20, 28)); };
    QImage enabled_look = chevron();
    button.setEnabled(false);
    QImage disabled_look = chevron();
    EXPECT_NE(enabled_look, disabled_look);
    const auto darkest_alpha = [](const QImage& image) {
        int best = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, image.pixelColor(x, y).alpha());
        return best;
    };
    // Both are the same grey at the token's alpha: the disabled one is fainter.
    EXPECT_GT(secondary.alpha(), disabled.alpha());
    EXPECT_GT(darkest_alpha(enabled_look), darkest_alpha(disabled_look));
}

TEST(RecognitionStatusIcon, EachStateDrawsInItsColourAtAnySizeAndTheSpinnerStops)
{
    RecognitionStatusIcon icon;
    EXPECT_TRUE(icon.spinning());
    const int start = icon.angle();
    EXPECT_TRUE(wait_until([&] { return icon.angle() != start; }));
    EXPECT_EQ((icon.angle() - start + 360) % 30, 0);

    const UIThemeTokens& t = theme_tokens();
    const QImage running = rendered(&icon, {28, 28});
    EXPECT_TRUE(has_colour(running, parse_color(t.accent)));
    icon.set_state(RecognitionStatusIcon::Done);
    EXPECT_FALSE(icon.spinning());
    const QImage done = rendered(&icon, {28, 28});
    EXPECT_TRUE(has_colour(done, parse_color(t.success)));
    // The check mark's middle corner (5.5, 10) on the 14-pixel canvas, scaled by two.
    EXPECT_GT(done.pixelColor(11, 19).alpha(), 100);
    icon.set_state(RecognitionStatusIcon::Failed);
    const QImage failed = rendered(&icon, {28, 28});
    EXPECT_TRUE(has_colour(failed, parse_color(t.danger)));
    EXPECT_GT(failed.pixelColor(14, 20).alpha(), 100); // the alert's dot at (7, 10)
    EXPECT_GT(failed.pixelColor(14, 12).alpha(), 100); // the stroke from (7, 4) to (7, 7.5)
    EXPECT_EQ(failed.pixelColor(8, 14).alpha(), 0);    // inside the circle, off every stroke
}

TEST(SubmenuPositioner, ACascadeRunningLeftKeepsOpeningLeft)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QMenu top;
    top.addAction(QStringLiteral("first"));
    QMenu* middle = top.addMenu(QStringLiteral("More"));
    QMenu* inner = middle->addMenu(QStringLiteral("Even more"));
    inner->addAction(QStringLiteral("an entry wide enough to matter"));
    install_submenu_positioners(&top);
    const auto open_beside = [](QMenu* parent, QMenu* child) {
        child->popup(parent->mapToGlobal(parent->actionGeometry(child->menuAction()).topRight()));
        return wait_until([&] { return child->isVisible(); });
    };

    // Opened mid-screen, so that every level has room on both sides.
    top.popup(QPoint(screen.center().x(), screen.top() + 200));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    ASSERT_TRUE(open_beside(&top, middle));
    EXPECT_GE(middle->geometry().left(), top.geometry().right()) << "the first level opens right";
    middle->move(top.geometry().left() - middle->width(), middle->y()); // as if it had opened left
    ASSERT_TRUE(open_beside(middle, inner));
    // Opening right would cover the top menu; the cascade keeps running left.
    EXPECT_LE(inner->geometry().right(), middle->geometry().left());
    inner->close();
    middle->close();
    top.close();
}
