// Colour texts in the four formats and the colour dialog's inputs, sliders and results.
#include "../canvas/canvas_test_support.h"

#include "toolbar/color_picker_dialog.h"
#include "toolbar/color_text_format.h"
#include "toolbar/color_widgets.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa;

TEST(ColorText, ParsesEachFormatAndRejectsOutOfRange)
{
    // The colour and the alpha flag are compared only for valid texts; in the rejected rows they
    // are mere fillers.
    struct Case {
        ColorTextFormat format;
        const char* text;
        bool valid;
        QRgb rgba;
        bool has_alpha;
    };
    // Hex takes at most one "#", and three digits are doubled, so "abc" is aabbcc. Eight digits
    // carry the alpha last, so 11223344 has alpha 0x44, unlike QColor's own names, which put it
    // first. The number formats reject what is out of range instead of clamping it: hue 360 is
    // still valid and gives red, while 361 is not.
    const Case cases[] = {
        {ColorTextFormat::Hex, "#abc", true, qRgba(0xaa, 0xbb, 0xcc, 255), false},
        {ColorTextFormat::Hex, "abc", true, qRgba(0xaa, 0xbb, 0xcc, 255), false},
        {ColorTextFormat::Hex, "11223344", true, qRgba(0x11, 0x22, 0x33, 0x44), true},
        {ColorTextFormat::Hex, "#abcd", false, 0, false},
        {ColorTextFormat::Hex, "##abc", false, 0, false},
        {ColorTextFormat::Hex, "#ggg", false, 0, false},
        {ColorTextFormat::Rgb, "10, 20, 30", true, qRgba(10, 20, 30, 255), false},
        {ColorTextFormat::Rgb, "256, 0, 0", false, 0, false},
        {ColorTextFormat::Rgb, "1, , 3", false, 0, false},
        {ColorTextFormat::Rgb, "-1, 0, 0", false, 0, false},
        {ColorTextFormat::Hsv, "360, 100, 100", true, qRgba(255, 0, 0, 255), false},
        {ColorTextFormat::Hsv, "361, 100, 100", false, 0, false},
        {ColorTextFormat::Hsl, "120, 101, 50", false, 0, false},
        {ColorTextFormat::Hsl, "120, 100, 50", true, qRgba(0, 255, 0, 255), false},
    };
    for (const Case& c : cases) {
        const ColorParseResult r = parse_color_text(c.format, c.text);
        EXPECT_EQ(r.valid, c.valid) << c.text;
        if (!c.valid)
            continue;
        EXPECT_EQ(r.color.rgba(), c.rgba) << c.text;
        EXPECT_EQ(r.has_alpha, c.has_alpha) << c.text;
    }
}

TEST(ColorText, FormatsAndRoundTripsHsvAndHsl)
{
    EXPECT_EQ(format_color_text(QColor(0xAB, 0xCD, 0xEF), ColorTextFormat::Hex, 0), "#abcdef");
    EXPECT_EQ(format_color_text(QColor(1, 2, 3), ColorTextFormat::Rgb, 0), "1, 2, 3");
    // A grey has no hue of its own, so the text takes it from the last argument, a fraction of the
    // circle: 0.5 reads 180, and 1 wraps to 0. The value is 128 / 255, about 50.2 %, shown as 50%.
    EXPECT_EQ(format_color_text(QColor(128, 128, 128), ColorTextFormat::Hsv, 0.5), "180, 0%, 50%");
    EXPECT_EQ(format_color_text(QColor(128, 128, 128), ColorTextFormat::Hsv, 1), "0, 0%, 50%");
    for (ColorTextFormat format : {ColorTextFormat::Hsv, ColorTextFormat::Hsl}) {
        // These colours fall on whole degrees and whole percents in both formats, so rounding in
        // the text loses nothing. An arbitrary colour need not come back exactly.
        for (const QColor& colour : {QColor(255, 0, 0), QColor(0, 255, 255), QColor(0, 0, 255), QColor(255, 255, 0),
                                     QColor(255, 255, 255), QColor(0, 0, 0)}) {
            // As the dialog does: the inputs hold the numbers without their "%".
            const QString text = format_color_text(colour, format, 0).remove('%');
            const ColorParseResult back = parse_color_text(format, text);
            ASSERT_TRUE(back.valid);
            EXPECT_EQ(back.color.rgb(), colour.rgb()) << colour.name().toStdString();
        }
    }
}

class ColorDialog : public ::testing::Test {
  protected:
    // Called for its effect alone, before a dialog is built: the dialog remembers its text format
    // between instances, so the store has to be there first.
    void SetUp() override { test::settings_store(); }

    // Selecting everything makes the first key replace the old text. The keys arrive one at a
    // time, so the dialog sees each partial text: "256" passes through "2" and "25".
    static void type(QLineEdit* input, const QString& text)
    {
        input->setFocus();
        input->selectAll();
        QTest::keyClicks(input, text);
    }
    // The dialogs of these tests are never shown, so an input would not lose the focus on its own;
    // the signal is sent directly instead.
    static void finish(QLineEdit* input) { emit input->editingFinished(); }

    // Looks the entry up by its stored format value, so the order of the entries in the box does
    // not matter.
    static void choose_format(ColorPickerDialog& dialog, ColorTextFormat format)
    {
        dialog.format_combo()->setCurrentIndex(dialog.format_combo()->findData(int(format)));
    }
};

TEST_F(ColorDialog, EightHexDigitsSetOpacityAndThreeDigitsWaitForTheEnd)
{
    ColorPickerDialog dialog(QColor(Qt::red), true);
    type(dialog.hex_input(), "11223344");
    EXPECT_EQ(dialog.current_color(), QColor(0x11, 0x22, 0x33, 0x44));
    // 0x44 is 68, and 68 / 255 is 26.7 %, shown rounded.
    EXPECT_EQ(dialog.alpha_input()->text(), "27%");

    type(dialog.hex_input(), "#abc");
    // Three digits may be the start of a longer text, so the colour keeps its earlier value until
    // the editing ends. rgb() leaves the opacity out of the comparison.
    EXPECT_EQ(dialog.current_color().rgb(), QColor(0x11, 0x22, 0x33).rgb());
    finish(dialog.hex_input());
    EXPECT_EQ(dialog.current_color().rgb(), QColor(0xaa, 0xbb, 0xcc).rgb());
    EXPECT_EQ(dialog.hex_input()->text(), "#aabbcc");
    type(dialog.hex_input(), "102030"); // six digits apply while typing
    EXPECT_EQ(dialog.current_color().rgb(), QColor(0x10, 0x20, 0x30).rgb());
}

TEST_F(ColorDialog, WithoutOpacityEightDigitsLoseTheirAlpha)
{
    ColorPickerDialog dialog(QColor(0, 0, 0, 10), false);
    // isHidden() tells whether the widget itself was hidden. isVisible() would be false for every
    // child of a dialog that is not shown, and would prove nothing.
    EXPECT_TRUE(dialog.alpha_input()->isHidden());
    EXPECT_TRUE(dialog.alpha_slider()->isHidden());
    // The starting colour had alpha 10: without opacity the dialog makes it opaque on the way in,
    // not only when it is accepted.
    EXPECT_EQ(dialog.current_color().alpha(), 255);
    type(dialog.hex_input(), "11223344");
    EXPECT_EQ(dialog.current_color(), QColor(0x11, 0x22, 0x33, 255));
    dialog.accept();
    EXPECT_EQ(dialog.selected_color().alpha(), 255);
}

TEST_F(ColorDialog, OutOfRangeComponentsAreNotAppliedAndLeavingRestoresThem)
{
    ColorPickerDialog dialog(QColor(10, 20, 30), true);
    choose_format(dialog, ColorTextFormat::Rgb);
    EXPECT_EQ(dialog.component_input(0)->text(), "10");
    type(dialog.component_input(0), "256"); // "2" and "25" apply while typing; "256" does not
    EXPECT_EQ(dialog.component_input(0)->text(), "256");
    EXPECT_EQ(dialog.current_color().rgb(), QColor(25, 20, 30).rgb());
    // Ending the edit writes the last applied value, 25, back over the refused text, and the input
    // then takes new values as before.
    finish(dialog.component_input(0));
    EXPECT_EQ(dialog.component_input(0)->text(), "25");
    type(dialog.component_input(0), "200");
    EXPECT_EQ(dialog.current_color().rgb(), QColor(200, 20, 30).rgb());
}

TEST_F(ColorDialog, HsvKeepsHueThroughBlackAndHue360IsTheRightEnd)
{
    ColorPickerDialog dialog(QColor(0, 128, 255), true);
    const double hue = dialog.hue();
    const double saturation = dialog.saturation();
    // Black has no hue or saturation to recover from its RGB value. The dialog must hold both
    // apart from the colour, or raising the value again would not bring the first colour back.
    dialog.square()->set_sv(saturation, 0); // black
    EXPECT_EQ(dialog.current_color().rgb(), QColor(0, 0, 0).rgb());
    dialog.square()->set_sv(saturation, 1);
    EXPECT_DOUBLE_EQ(dialog.hue(), hue);
    EXPECT_DOUBLE_EQ(dialog.saturation(), saturation);

    choose_format(dialog, ColorTextFormat::Hsv);
    type(dialog.component_input(0), "360");
    // Hue 360 and hue 0 are the same red, but the handle must stay at the right end and not jump
    // to 0.
    EXPECT_DOUBLE_EQ(dialog.hue_slider()->value, 1.0);
    EXPECT_EQ(dialog.current_color().rgb(), QColor(255, 0, 0).rgb());
}

TEST_F(ColorDialog, FormatIsRememberedForTheNextDialog)
{
    {
        ColorPickerDialog dialog(QColor(Qt::red), true);
        // The first dialog is closed without being accepted, so choosing a format is enough to
        // have it remembered.
        choose_format(dialog, ColorTextFormat::Hsl);
        EXPECT_FALSE(dialog.component_input(2)->isHidden());
        EXPECT_EQ(dialog.component_input(2)->toolTip(), "L (0–100%)");
    }
    ColorPickerDialog next(QColor(Qt::red), true);
    EXPECT_EQ(next.format(), ColorTextFormat::Hsl);
    EXPECT_EQ(next.component_input(0)->text(), "0");
    // The choice outlives the test, and others of this fixture type into the hex input of a new
    // dialog, so Hex is put back.
    choose_format(next, ColorTextFormat::Hex);
}

TEST_F(ColorDialog, ReturnWithInvalidTextOnlyRewritesTheInputs)
{
    ColorPickerDialog dialog(QColor(Qt::red), true);
    QSignalSpy selected(&dialog, &ColorPickerDialog::colorSelected);
    type(dialog.hex_input(), "#12");
    QTest::keyClick(dialog.hex_input(), Qt::Key_Return);
    EXPECT_EQ(dialog.hex_input()->text(), "#ff0000");
    EXPECT_EQ(selected.count(), 0);
    // 0 is QDialog::Rejected, which is also the result before anything is decided: Return has
    // neither accepted the dialog nor reported a colour.
    EXPECT_EQ(dialog.result(), 0);
}

TEST(ColorWidgets, SquareAndSliderClampAndStep)
{
    ColorSquare square;
    square.resize(120, 120);
    QSignalSpy sv(&square, &ColorSquare::sv_changed);
    // The event is sent straight to the widget, so the point may lie outside it: left of the
    // square gives saturation 0, and below it gives value 0.
    QTest::mouseClick(&square, Qt::LeftButton, {}, QPoint(-20, 200));
    EXPECT_EQ(square.saturation, 0);
    EXPECT_EQ(square.value, 0);
    QTest::keyClick(&square, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_NEAR(square.saturation, 0.1, 1e-9);
    ColorSlider slider(ColorSlider::Hue);
    slider.resize(200, 20);
    QSignalSpy values(&slider, &ColorSlider::value_changed);
    QTest::keyClick(&slider, Qt::Key_End);
    // The slider already stands at its end, so this key changes nothing and must not signal; the
    // single count comes from End.
    QTest::keyClick(&slider, Qt::Key_Right);
    EXPECT_EQ(slider.value, 1.0);
    EXPECT_EQ(values.count(), 1);
}
