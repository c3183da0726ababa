// The clipboard window's setting panel: starting values, what each control reports, the action
// rows closing the panel first, its colours and sheet per theme, its place beside the button,
// the painted chip ring and, with VELQA_PICTURE_DIR set, pictures in English and Chinese.
#include "clipboard/history/setting_panel.h"

#include "clipboard/history/setting_panel_controls.h"
#include "clipboard/history/setting_panel_look.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// Wraps plain numbers for the option fields, which hold a QVariantList. The order given is the
// order kept, and the tests count on it: the slider's value is an index into such a list.
QVariantList ints(std::initializer_list<int> values)
{
    QVariantList list;
    for (int v : values)
        list << v;
    return list;
}

// Starting point for the panels built here; a test changes just the fields it is about and sets
// the callbacks it watches. The expected values follow from these numbers, so changing a list
// means working out the case tables again. No translate function is set, which lets the tests look
// up controls by their English text.
SettingPanelOptions base_options()
{
    SettingPanelOptions o;
    o.theme_name = QStringLiteral("light");
    o.font_size = 17;
    // The gap between 20 and 22 matters: the stepper test starts at 21, a size the list does not
    // hold.
    o.font_size_options = ints({15, 16, 17, 18, 19, 20, 22, 24});
    o.transparency = 20;
    o.transparency_options = ints({20, 30, 40, 50, 60});
    o.display_lines = 3;
    o.image_size = QStringLiteral("medium");
    return o;
}

// An id that find_theme does not know gives a default-built Theme instead of an access to an empty
// optional, so a mistyped id shows up as a failed colour check.
Theme setting_panel_theme_named(const char* id)
{
    return find_theme(QLatin1String(id)).value_or(Theme{});
}

// Both step buttons carry the object name panelStep, so the tooltip is what tells them apart.
// Returns null when nothing matches, which callers have to check before clicking.
QPushButton* button_with_tip(QWidget* panel, const char* tip)
{
    for (auto* b : panel->findChildren<QPushButton*>(QStringLiteral("panelStep")))
        if (b->toolTip() == QLatin1String(tip))
            return b;
    return nullptr;
}

// Finds the buttons of one well, counted from 0 in the order findChildren returns them. Here 1 is
// the line count and 2 the image size. The well must exist: QList::value gives a null pointer for
// an index past the end, and it is used at once.
QList<QPushButton*> segments(QWidget* panel, int well)
{
    QList<QPushButton*> out;
    const auto wells = panel->findChildren<QFrame*>(QStringLiteral("panelWell"));
    for (auto* b : wells.value(well)->findChildren<QPushButton*>(QStringLiteral("panelSegment")))
        out << b;
    return out;
}

// Returns the first checked position, or -1 when no button is checked, so a group that starts
// without a choice fails the comparison with an expected index.
int checked_index(const QList<QPushButton*>& buttons)
{
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return -1;
}

// Matches the text as shown, after translation: a panel with a translate function has to be asked
// for the translated words, as the "<Clear History>" check does.
PanelActionButton* action(QWidget* panel, const char* text)
{
    for (auto* b : panel->findChildren<PanelActionButton*>())
        if (b->text() == QLatin1String(text))
            return b;
    return nullptr;
}

// Sum of the differences in red, green and blue, from 0 for equal colours to 765 between black and
// white. Alpha is left out, so it suits pixels read from an opaque picture.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

} // namespace

// A start value between two options moves to the neighbour on the side clicked: from 21, smaller
// gives 20 and larger gives 22. On reaching an end the button for that direction goes grey, as
// with 16 to 15 or 22 to 24. Starting at an end, it is grey from the beginning; click() does
// nothing on a disabled button, so reported stays 0.
TEST(SettingPanel, FontStepperSkipsToTheNextOptionEitherWay)
{
    const struct {
        int start;
        int direction;
        int reported; // 0: nothing reported
        bool smaller_enabled_after;
        bool larger_enabled_after;
    } cases[] = {
        {21, -1, 20, true, true}, {21, +1, 22, true, true}, {16, -1, 15, false, true},
        {15, -1, 0, false, true}, {24, +1, 0, true, false}, {22, +1, 24, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + (c.direction < 0 ? " smaller" : " larger"));
        SettingPanelOptions o = base_options();
        o.font_size = c.start;
        // Declared before the panel because the callback holds a reference to it; locals are
        // destroyed in reverse order, so the panel goes first.
        int reported = 0;
        o.on_font_size_changed = [&](int size) { reported = size; };
        SettingPanel panel(nullptr, o, setting_panel_theme_named("light"));
        QPushButton* smaller = button_with_tip(&panel, "Smaller Text");
        QPushButton* larger = button_with_tip(&panel, "Larger Text");
        // Fatal on purpose, since the next line calls click() through one of these pointers.
        ASSERT_TRUE(smaller && larger);
        (c.direction < 0 ? smaller : larger)->click();
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(smaller->isEnabled(), c.smaller_enabled_after);
        EXPECT_EQ(larger->isEnabled(), c.larger_enabled_after);
        const auto* value = panel.findChild<QLabel*>(QStringLiteral("panelValue"));
        // The label must follow the step, and stay at the starting size where the click did
        // nothing: 21 with a step up shows 22, while 24 with a step up still shows 24.
        EXPECT_EQ(value->text(), QString::number(c.reported ? c.reported : c.start));
    }
}

// The slider's value is a position in the option list, not a percentage. With 20, 30, 40, 50, 60 a
// start of 20 is position 0. Halfway values go to the lower option: 35 gives 1 (30) and 45 gives 2
// (40). Values outside the list go to the nearest end, so 5 gives 0 and 99 gives 4.
TEST(SettingPanel, SliderStartsOnTheNearestOptionAndReportsItsValue)
{
    const struct {
        int transparency;
        int index;
    } cases[] = {{35, 1}, {45, 2}, {20, 0}, {5, 0}, {99, 4}};
    for (const auto& c : cases) {
        SettingPanelOptions o = base_options();
        o.transparency = c.transparency;
        // A list instead of a single number, so that a report made while building, or the same
        // change reported twice, is caught as well.
        QList<int> reported;
        o.on_transparency_changed = [&](int v) { reported << v; };
        SettingPanel panel(nullptr, o, setting_panel_theme_named("light"));
        auto* slider = panel.findChild<QSlider*>();
        EXPECT_EQ(slider->value(), c.index) << c.transparency;
        EXPECT_EQ(slider->maximum(), 4);
        EXPECT_TRUE(reported.isEmpty()) << "building reports nothing";
        // Position 3 stands for 50. None of the cases starts there, so this is a real change each
        // time; QSlider does not signal when it is set to the value it already has.
        slider->setValue(3);
        EXPECT_EQ(reported, QList<int>{50});
        // The font size label has the same object name and comes earlier among the children, hence
        // last() here and plain findChild in the stepper test.
        EXPECT_TRUE(panel.findChildren<QLabel*>(QStringLiteral("panelValue")).last()->text() == "50%");
    }
    // With a single option the range shrinks to 0..0 and the slider has nowhere to go.
    SettingPanelOptions one = base_options();
    one.transparency_options = ints({40});
    SettingPanel panel(nullptr, one, setting_panel_theme_named("light"));
    EXPECT_EQ(panel.findChild<QSlider*>()->maximum(), 0);
}

// Without translucent windows the window is opaque, and the panel leaves the row out.
TEST(SettingPanel, TransparencyRowOnlyWithTranslucentWindows)
{
    SettingPanelOptions o = base_options();
    o.show_transparency = false;
    SettingPanel panel(nullptr, o, setting_panel_theme_named("light"));
    EXPECT_FALSE(panel.findChild<QSlider*>());
    // Rows are recognised by their label texts, so the check covers the row's caption too and not
    // just the missing slider.
    QStringList label_texts;
    for (auto* label : panel.findChildren<QLabel*>())
        label_texts << label->text();
    EXPECT_FALSE(label_texts.contains("Transparency"));
    EXPECT_TRUE(label_texts.contains("Lines"));
    // Well 1 is still the line count with its five segments: leaving the row out does not shift
    // the index that segments() takes.
    EXPECT_EQ(segments(&panel, 1).size(), 5) << "the rows below are still there";
}

// Line counts run from 1 to 5, so the index is the count less one, held within 0..4: 0 gives 0, 3
// gives 2 and 9 gives 4. An image size name that is not known, such as "huge", falls back to the
// first segment.
TEST(SettingPanel, SegmentsStartClampedAndReportTheirValue)
{
    const struct {
        int lines;
        const char* image_size;
        int lines_index;
        int image_index;
    } cases[] = {{0, "huge", 0, 0}, {9, "large", 4, 2}, {3, "medium", 2, 1}};
    for (const auto& c : cases) {
        SettingPanelOptions o = base_options();
        o.display_lines = c.lines;
        o.image_size = QLatin1String(c.image_size);
        int lines = 0;
        QString image;
        o.on_display_lines_changed = [&](int v) { lines = v; };
        o.on_image_size_changed = [&](const QString& v) { image = v; };
        SettingPanel panel(nullptr, o, setting_panel_theme_named("light"));
        const auto line_buttons = segments(&panel, 1);
        const auto image_buttons = segments(&panel, 2);
        // The sizes are checked fatally because the clicks below index straight into both lists.
        ASSERT_EQ(line_buttons.size(), 5);
        ASSERT_EQ(image_buttons.size(), 3);
        EXPECT_EQ(checked_index(line_buttons), c.lines_index) << c.lines;
        EXPECT_EQ(checked_index(image_buttons), c.image_index) << c.image_size;
        line_buttons[3]->click();
        // In the "large" case this segment is already checked, and image is still empty before the
        // click. The expected "large" therefore requires a click on the current choice to be
        // reported too.
        image_buttons[2]->click();
        EXPECT_EQ(lines, 4);
        EXPECT_EQ(image, "large");
    }
}

TEST(SettingPanel, SwitchesChipsAndTextsReport)
{
    SettingPanelOptions o = base_options();
    o.close_after_paste = true;
    // Lists show how often a switch reported as well as what: one click must leave exactly one
    // entry, holding the new state. The first switch starts on and reports false, the second
    // starts off and reports true.
    QList<bool> close_states;
    QList<bool> format_states;
    QString chosen;
    o.on_close_after_paste_toggled = [&](bool v) { close_states << v; };
    o.on_paste_with_format_toggled = [&](bool v) { format_states << v; };
    o.on_theme_selected = [&](const QString& id) { chosen = id; };
    SettingPanel panel(nullptr, o, setting_panel_theme_named("light"));
    const auto switches = panel.findChildren<PanelSwitch*>();
    ASSERT_EQ(switches.size(), 2);
    EXPECT_TRUE(switches[0]->isChecked());
    EXPECT_FALSE(switches[1]->isChecked());
    EXPECT_EQ(switches[0]->accessibleName(), "Close After Paste");
    switches[0]->click();
    switches[1]->click();
    EXPECT_EQ(close_states, QList<bool>{false});
    EXPECT_EQ(format_states, QList<bool>{true});

    // There is one chip per preset, in preset order. The clicks rely on that order: chip 0 is the
    // light theme the panel starts with, chip 1 is dark.
    const auto chips = panel.findChildren<ThemeChip*>();
    ASSERT_EQ(chips.size(), qsizetype(theme_presets().size()));
    EXPECT_TRUE(chips[0]->isChecked());
    chips[1]->click();
    EXPECT_EQ(chosen, "dark");
    // The colour is searched for in the #AARRGGBB form; the check depends on the sheet writing its
    // colours the same way.
    EXPECT_TRUE(
        panel.styleSheet().contains(QColor(setting_panel_theme_named("dark").colors.background).name(QColor::HexArgb)))
        << "the panel takes the chosen theme at once";
    // The chips exclude one another, so picking the second one has to release the first.
    EXPECT_FALSE(chips[0]->isChecked());

    QStringList label_texts;
    for (auto* label : panel.findChildren<QLabel*>())
        label_texts << label->text();
    for (const char* text : {"Theme", "Font Size", "Transparency", "Lines", "Image Size", "Paste with Format"})
        EXPECT_TRUE(label_texts.contains(QLatin1String(text))) << text;

    SettingPanelOptions marked = base_options();
    marked.translate = [](const char* s) { return QStringLiteral("<%1>").arg(QLatin1String(s)); };
    SettingPanel translated(nullptr, marked, setting_panel_theme_named("light"));
    EXPECT_TRUE(action(&translated, "<Clear History>"));
    EXPECT_EQ(segments(&translated, 2).value(0)->text(), "<Small>");
    EXPECT_EQ(segments(&translated, 1).value(0)->text(), "1") << "line counts are not translated";
}

// The callback notes whether closed() had already been emitted when it ran, since the final state
// alone would not show the order. The count and the order are checked straight after click()
// without waiting, so the callback has to run within the click.
TEST(SettingPanel, ActionRowClosesThePanelBeforeItsCallback)
{
    SettingPanelOptions o = base_options();
    bool closed = false;
    bool closed_before_callback = false;
    int runs = 0;
    o.on_clear_history = [&] {
        closed_before_callback = closed;
        ++runs;
    };
    // On the heap and behind a QPointer because the panel deletes itself once closed: a panel on
    // the stack would be destroyed twice, and a plain pointer could not show that the object is
    // gone.
    QPointer<SettingPanel> panel = new SettingPanel(nullptr, o, setting_panel_theme_named("light"));
    QObject::connect(panel, &SettingPanel::closed, [&] { closed = true; });
    panel->show_at(QRect(600, 600, 30, 30));
    ASSERT_TRUE(wait_until([&] { return panel->isVisible(); }));
    action(panel, "Clear History")->click();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(closed_before_callback);
    EXPECT_TRUE(wait_until([&] { return panel.isNull(); })) << "a closed panel deletes itself";
}

// The panel keeps 6 px from the button. For a button at x 1000, 30 wide, the left edge is 1030 -
// 230 = 800. Above gives 800 - 6 - 400 = 394; below gives 100 + 30 + 6 = 136. At x 50 the sum is
// 80 - 230 = -150, pulled to 0. For the tall anchor neither side has 406 px, so the panel ends at
// the area's bottom, 1040 - 400 = 640, and covers part of the button.
TEST(SettingPanel, OpensAboveTheButtonElseBelowAndStaysInside)
{
    const QRect area(0, 0, 1920, 1040);
    const QSize size(230, 400);
    const struct {
        const char* what;
        QRect anchor;
        QPoint expected;
    } cases[] = {
        {"above, right edges aligned", QRect(1000, 800, 30, 30), {800, 394}},
        {"no room above: below", QRect(1000, 100, 30, 30), {800, 136}},
        {"near the left edge: clamped", QRect(50, 800, 30, 30), {0, 394}},
        {"no room either way: clamped to the bottom", QRect(1000, 300, 30, 500), {800, 640}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingPanel::place(size, c.anchor, area), c.expected) << c.what;
}

// Light and dark take the same roles from different sources: the picked colour is the accent text
// on light but white on dark, and the dark well is derived from the background instead of read
// from the theme.
TEST(SettingPanelLook, PaletteAndSheetPerTheme)
{
    const PanelPalette light = panel_palette(setting_panel_theme_named("light"));
    EXPECT_EQ(light.picked, QColor(setting_panel_theme_named("light").colors.text_accent));
    EXPECT_EQ(light.well, QColor(setting_panel_theme_named("light").colors.background_tertiary));
    EXPECT_EQ(light.knob_fill, QColor(Qt::white));
    const Theme dark_theme = setting_panel_theme_named("dark");
    const PanelPalette dark = panel_palette(dark_theme);
    EXPECT_EQ(dark.picked, QColor(Qt::white));
    EXPECT_EQ(dark.raised, QColor(dark_theme.colors.hover));
    EXPECT_EQ(dark.well, QColor(dark_theme.colors.background).lighter(125));
    EXPECT_EQ(dark.knob_fill, QColor("#45454A"));

    // Matches a placeholder left in the sheet, a lower-case name directly between braces. Ordinary
    // rule bodies hold colons and do not match.
    const QRegularExpression unfilled(QStringLiteral("\\{[a-z_0-9]+\\}"));
    QStringList warnings;
    // A Qt message handler is a plain function pointer, so its lambda cannot capture anything; the
    // static pointer is how it reaches the local list. The former handler must be back in place
    // before that list goes out of scope.
    static QStringList* sink = nullptr;
    sink = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
            if (type == QtWarningMsg)
                *sink << m;
        });
    for (const auto& [id, theme] : builtin_themes()) {
        SCOPED_TRACE(id.toStdString());
        const QString sheet = panel_style_sheet(theme);
        EXPECT_FALSE(sheet.contains(unfilled)) << sheet.toStdString();
        EXPECT_TRUE(sheet.contains("stop:0.52 " + panel_palette(theme).knob_fill.name(QColor::HexArgb)));
        SettingPanel panel(nullptr, base_options(), theme);
        // Polishing makes Qt parse and apply the sheet without showing the panel. Qt reports a
        // sheet it cannot parse as a warning, which the handler above collects.
        panel.ensurePolished();
        for (auto* child : panel.findChildren<QWidget*>())
            child->ensurePolished();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();

    // The sheet takes the scale at the moment it is built, so it is made between the two calls.
    // The manager is shared by the whole process; 100 is restored before the checks. At 150 % the
    // knob is 16 * 1.5 = 24 and the groove 4 * 1.5 = 6, the margin -(24 - 6) / 2 = -9, and each
    // radius half its height.
    velqa::UIScaleManager::instance()->set_percent(150);
    const QString scaled = panel_style_sheet(setting_panel_theme_named("light"));
    velqa::UIScaleManager::instance()->set_percent(100);
    EXPECT_TRUE(scaled.contains("width: 24px; height: 24px; margin: -9px 0; border-radius: 12px;"))
        << "knob 16 and groove 4 at 150 %";
    EXPECT_TRUE(scaled.contains("height: 6px;") && scaled.contains("border-radius: 3px;"));
}

// The ring: solid on the checked chip, faint on a chip only under the mouse, none otherwise.
TEST(SettingPanelLook, ChipRingShowsCheckAndHover)
{
    const Theme light = setting_panel_theme_named("light");
    // Paints one chip off screen and reads the pixel at the middle of its top edge, one row down,
    // where the ring passes.
    const auto ring_pixel = [&](bool checked, bool under_mouse) {
        ThemeChip chip(QStringLiteral("dark"), QColor("#1D1F20"), QColor("#FFFFFF"));
        chip.setCheckable(true);
        chip.setChecked(checked);
        chip.set_colors(QColor(light.colors.accent), QColor(0, 0, 0, 46));
        chip.resize(chip.sizeHint());
        // Set by hand in place of a real pointer; QWidget::underMouse() reads this attribute.
        chip.setAttribute(Qt::WA_UnderMouse, under_mouse);
        QImage image(chip.size(), QImage::Format_ARGB32_Premultiplied);
        // A known opaque ground: where no ring is drawn the pixel stays pure white, and a
        // translucent ring blends to the same value on each run.
        image.fill(Qt::white);
        // Passing DrawChildren alone leaves out DrawWindowBackground, which would otherwise paint
        // the widget's background over the white.
        chip.render(&image, {}, {}, QWidget::DrawChildren);
        return image.pixelColor(chip.width() / 2, 1);
    };
    const QColor accent(light.colors.accent);
    const QColor none = ring_pixel(false, false);
    const QColor faint = ring_pixel(false, true);
    const QColor solid = ring_pixel(true, false);
    EXPECT_EQ(none, QColor(Qt::white));
    // Compared by nearness to the accent instead of exact values, because smoothing at the ring's
    // edge changes the pixel: solid must be nearest, then faint, then bare white.
    EXPECT_LT(distance(solid, accent), distance(faint, accent));
    EXPECT_LT(distance(faint, accent), distance(none, accent));
    EXPECT_EQ(ring_pixel(true, true), solid) << "a checked chip keeps its solid ring under the mouse";
}

TEST(SettingPanel, GalleryInEveryThemeInEnglishAndChinese)
{
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    QDir().mkpath(QString::fromLocal8Bit(folder));
    for (const char* language : {"en", "zh"}) {
        ASSERT_TRUE(velqa::set_language(QLatin1String(language)));
        for (int percent : {100, 150}) {
            velqa::UIScaleManager::instance()->set_percent(percent);
            QList<velqa::test::GalleryShot> shots;
            for (const auto& [id, theme] : builtin_themes()) {
                SettingPanelOptions o = base_options();
                o.theme_name = id;
                o.translate = [](const char* s) { return velqa::tr(s, "ClipboardWindow"); };
                o.close_after_paste = true;
                // Not deleted here: close() below does it, as the panel deletes itself once
                // closed.
                auto* panel = new SettingPanel(nullptr, o, theme);
                panel->show_at(QRect(900, 900, 30, 30));
                ASSERT_TRUE(wait_until([&] { return panel->isVisible(); }));
                // Lets events already queued by showing the panel run before the picture is taken.
                QTest::qWait(0);
                shots.push_back({id, panel->grab().toImage()});
                panel->close();
            }
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Clipboard setting panel, %1, %2 %").arg(QLatin1String(language)).arg(percent), shots);
            EXPECT_TRUE(page.save(QStringLiteral("%1/clipboard_setting_panel_%2_%3.png")
                                      .arg(QString::fromLocal8Bit(folder), QLatin1String(language))
                                      .arg(percent)));
        }
    }
    // Language and scale belong to the whole process, so both go back to the values the other
    // tests expect.
    velqa::set_language(QStringLiteral("en"));
    velqa::UIScaleManager::instance()->set_percent(100);
}
