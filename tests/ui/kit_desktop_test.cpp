// The kit on a real display: the theme manager against the application, dialog scale, icons
// and tinted icons, the style-sheet scan and native frames, buttons, inputs, menus, labels,
// busy indicators, toasts on both monitors, the popup fade and where the navigation's sub-item
// rows break their texts.
#include "platform/fake/fake_animation_preference.h"
#include "platform/fake/fake_color_scheme.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/buttons.h"
#include "ui/kit/fluent_control_style.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/labels.h"
#include "ui/kit/menus.h"
#include "ui/kit/motion.h"
#include "ui/kit/native_look.h"
#include "ui/kit/navigation_rows.h"
#include "ui/kit/text_edit.h"
#include "ui/kit/toast.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QProxyStyle>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace velqa {
namespace {

// What a theme change does to every kit control: each restyles itself.
void restyle()
{
    // Sends the signal by hand with the tokens already in force, so the controls restyle
    // themselves while the mode and its tokens stay the same. A test uses it to make a control
    // look again at a condition it had no reason to check yet.
    emit UIThemeManager::instance()->theme_changed(theme_tokens());
}

using test::MemoryKitSettings;

using test::wait_until;

// Puts the singleton theme manager on a fresh fake colour scheme. The mode is stored before init
// because init already resolves and applies it. The settings are handed over by address, so they
// belong to the caller and are declared ahead of this call.
platform::FakeColorScheme* attach_scheme(MemoryKitSettings& settings, const QString& mode)
{
    settings.values[kThemeModePath] = mode;
    auto scheme = std::make_unique<platform::FakeColorScheme>();
    // Taken before the move, which leaves the unique_ptr empty. The manager's side owns the fake
    // from then on, so the returned pointer is for driving it and must not be deleted.
    auto* raw = scheme.get();
    UIThemeManager::instance()->init(&settings, qApp, std::move(scheme));
    return raw;
}

// Counts StyleChange events of one widget.
class StyleChangeCounter : public QObject {
  public:
    // The counter filters the widget's events from construction on, so events sent earlier are not
    // in the count. Qt drops the filter by itself when the counter is destroyed.
    explicit StyleChangeCounter(QWidget* widget) { widget->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        // False lets the event travel on to the widget. Returning true would swallow it, and the
        // controls could no longer react to the very change being counted.
        return false;
    }
};

// The theme manager tests come first: the platform palette the manager keeps is the one it
// finds at its first init.
TEST(ThemeManager, DarkSettingGivesTheDarkTokensPaletteAndProperty)
{
    MemoryKitSettings settings;
    QSignalSpy applied(UIThemeManager::instance(), &UIThemeManager::theme_changed);
    // The capital letter is deliberate input: a stored mode is matched without regard to case, so
    // "Dark" resolves like "dark".
    attach_scheme(settings, "Dark");
    EXPECT_EQ(UIThemeManager::instance()->resolved_mode(), 2);
    // The addresses are compared, not the values: the current tokens are a reference to the one
    // dark set, not a copy of it.
    EXPECT_EQ(&theme_tokens(), &UIThemeTokens::dark());
    EXPECT_EQ(qApp->property("uiTheme").toString(), "dark");
    EXPECT_EQ(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor("#202020"));
    // The spy was attached before init, so this is init's own application of the theme, and it
    // happens once.
    EXPECT_EQ(applied.count(), 1);
    const QPalette palette = QApplication::palette();
    // The expected colour is the disabled-text token mixed over the window colour, since the
    // palette is meant to hold the finished mix and not the raw token.
    const QColor disabled_text = blend_colors(parse_color(UIThemeTokens::dark().text_disabled), QColor("#202020"));
    for (QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::PlaceholderText})
        EXPECT_EQ(palette.color(QPalette::Disabled, role), disabled_text);
    EXPECT_EQ(palette.color(QPalette::Disabled, QPalette::Window), QColor("#202020"));
    EXPECT_TRUE(qApp->styleSheet().contains("QToolTip"));
}

// Guards against the manager reading its own output. After a dark theme, the application's palette
// is dark because the manager made it so, and that says nothing about the platform.
TEST(ThemeManager, SystemModeAfterDarkJudgesThePlatformsOwnPalette)
{
    MemoryKitSettings settings;
    attach_scheme(settings, "dark");
    // A precondition: without the manager's dark palette in place, the light result below would
    // prove nothing.
    ASSERT_EQ(QApplication::palette().color(QPalette::Window), QColor("#202020"));
    // The scheme is unknown: the palette the platform gave (light here) decides, not the dark
    // palette the manager itself set.
    UIThemeManager::instance()->set_mode("system", false);
    // Mode 1 is light and mode 2 is dark, the numbers resolved_mode() reports throughout these
    // tests.
    EXPECT_EQ(UIThemeManager::instance()->resolved_mode(), 1);
    EXPECT_EQ(qApp->property("uiTheme").toString(), "light");
}

TEST(ThemeManager, FollowsTheSystemOnlyInSystemMode)
{
    MemoryKitSettings settings;
    platform::FakeColorScheme* scheme = attach_scheme(settings, "system");
    // Attached after init, so the theme that init applies is not part of the counts below.
    QSignalSpy applied(UIThemeManager::instance(), &UIThemeManager::theme_changed);
    scheme->set_scheme(platform::ColorSchemeValue::dark);
    ASSERT_EQ(applied.count(), 1);
    EXPECT_EQ(applied.at(0).at(0).value<UIThemeTokens>().mode, 2);
    // Reporting the same scheme a second time changes nothing, so no second signal may follow and
    // no control restyles for it.
    scheme->set_scheme(platform::ColorSchemeValue::dark);
    EXPECT_EQ(applied.count(), 1);

    UIThemeManager::instance()->set_mode("light", false);
    EXPECT_EQ(applied.count(), 2);
    // The scheme was dark, so both of these calls are real changes. The count must still stay at
    // 2, because a fixed mode no longer listens to the system.
    scheme->set_scheme(platform::ColorSchemeValue::light);
    scheme->set_scheme(platform::ColorSchemeValue::dark);
    EXPECT_EQ(applied.count(), 2);
    EXPECT_EQ(UIThemeManager::instance()->resolved_mode(), 1);
}

TEST(ThemeManager, SetModeSignalsChangesAndPersistsOnRequest)
{
    MemoryKitSettings settings;
    platform::FakeColorScheme* scheme = attach_scheme(settings, "system");
    // Makes the effective theme light before the spies exist. The later switch from "system" to
    // "light" then changes the mode but not the colours.
    scheme->set_scheme(platform::ColorSchemeValue::light);
    QSignalSpy applied(UIThemeManager::instance(), &UIThemeManager::theme_changed);
    QSignalSpy modes(UIThemeManager::instance(), &UIThemeManager::mode_changed);
    // A new mode re-applies even when the effective theme stays light.
    UIThemeManager::instance()->set_mode("light", false);
    EXPECT_EQ(applied.count(), 1);
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes.at(0).at(0).toString(), "light");
    // The second argument was false, so the new mode holds for the running program while the
    // stored value stays "system".
    EXPECT_EQ(settings.values.value(kThemeModePath).toString(), "system");

    // With persistence on, the stored text is the lower-case form, whatever case the caller used.
    UIThemeManager::instance()->set_mode("DARK", true);
    EXPECT_EQ(settings.values.value(kThemeModePath).toString(), "dark");
    // Asking for the current mode again is silent. The two signals counted below come from the
    // switches to light and to dark.
    UIThemeManager::instance()->set_mode("dark", true);
    EXPECT_EQ(modes.count(), 2);
    EXPECT_EQ(applied.count(), 2);
}

// Restyling a widget is costly, so a theme switch must set its sheet once, and not at all when the
// text is the same. The counts are taken relative to a plain label, because the application's own
// sheet also causes StyleChange events.
TEST(ThemeManager, AThemeSwitchRestylesEachWidgetOnceAndOnlyWhenItsTextChanged)
{
    MemoryKitSettings settings;
    attach_scheme(settings, "light");
    QWidget window;
    // The two selectors can reach the button and the edit, which pushes both from the native look
    // to the style-sheet look. The margins themselves do not matter.
    window.setStyleSheet("QPushButton { margin: 0; } QLineEdit { margin: 0; }");
    new QVBoxLayout(&window);
    auto* button = new PushButton("Sheet", &window); // style-sheet look
    auto* edit = new LineEdit(&window);              // style-sheet look
    auto* label = new BodyLabel("Body", &window);
    auto* caption = new CaptionLabel("Caption", &window);
    auto* plain = new QLabel("Plain", &window); // sees only the application's re-polish
    for (QWidget* child : window.findChildren<QWidget*>())
        window.layout()->addWidget(child);
    // Qt re-polishes (and reports StyleChange) only for widgets that are shown.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(button->style_sheet_latched());
    ASSERT_TRUE(edit->style_sheet_latched());
    QList<QWidget*> kit = {button, edit, label, caption};
    std::vector<std::unique_ptr<StyleChangeCounter>> counters;
    for (QWidget* widget : kit)
        counters.push_back(std::make_unique<StyleChangeCounter>(widget));
    // The baseline. If the application's re-polish gives the plain label one event, a kit widget
    // is expected to have two, one of them from its own new sheet.
    StyleChangeCounter control(plain);

    UIThemeManager::instance()->set_mode("dark", false);
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->count - control.count, 1) << kit[int(i)]->metaObject()->className();
    EXPECT_TRUE(label->styleSheet().contains("#FFFFFF"));

    const int before_control = control.count;
    std::vector<int> before;
    for (const auto& counter : counters)
        before.push_back(counter->count);
    // The argument forces a new application of the unchanged theme. The kit widgets may then see
    // exactly as many events as the plain label, which means none set its sheet again.
    UIThemeManager::instance()->apply_theme(true); // the same theme again: no text changes
    for (size_t i = 0; i < counters.size(); ++i)
        EXPECT_EQ(counters[i]->count - before[i], control.count - before_control)
            << kit[int(i)]->metaObject()->className();
    // The manager outlives the test, so the light theme is put back for the tests that follow.
    UIThemeManager::instance()->set_mode("light", false);
}

// Dialog scale

class ThemedProbe : public QWidget {
    Q_OBJECT
  public:
    using QWidget::QWidget;
    // Counts the calls of the slot below. The dialog scale code finds that slot by its name
    // through the meta-object, which is why this class needs Q_OBJECT and the moc include at the
    // end of the file.
    int applied = 0;
  public slots:
    void _apply_theme() { ++applied; }
};

class DialogScale : public ::testing::Test {
  protected:
    // The scale manager is a process-wide singleton too. It starts without settings here, and
    // TearDown puts it back to 100 percent so that no factor leaks into another test.
    void SetUp() override { DialogScaleManager::instance()->init(nullptr); }
    void TearDown() override { DialogScaleManager::instance()->set_percent(100); }
};

TEST_F(DialogScale, AppliesTheFactorAndRethemesOnlyOnChange)
{
    ThemedProbe probe;
    apply_dialog_scale(&probe);
    EXPECT_DOUBLE_EQ(probe.property("dialog_scale_factor").toDouble(), 1.0);
    // The factor 1.0 is written to the property, but it equals the scale of an untouched widget,
    // so there is nothing to restyle.
    EXPECT_EQ(probe.applied, 0);
    DialogScaleManager::instance()->set_percent(125);
    apply_dialog_scale(&probe);
    EXPECT_EQ(probe.applied, 1);
    // The second call finds 1.25 already stored and leaves the slot alone. Without that check
    // every call would restyle the dialog.
    apply_dialog_scale(&probe);
    EXPECT_EQ(probe.applied, 1);
    // 10 times 1.25 is 12.5, and the expected length is 12, not 13. Code that rounds halves up
    // would fail here.
    EXPECT_EQ(widget_px(&probe, 10), 12);
    probe.setProperty("dialog_scale_factor", "0");
    EXPECT_EQ(widget_px(&probe, 10), 1); // a stored text zero stays zero; the length keeps a pixel
    // A numeric zero counts as no factor at all, so the length stays 10. This differs from the
    // text "0" above, which really scales to zero and is then lifted to one pixel.
    probe.setProperty("dialog_scale_factor", 0.0);
    EXPECT_EQ(widget_px(&probe, 10), 10);
}

TEST_F(DialogScale, RecursiveFormSkipsWidgetsWithoutTheSlot)
{
    DialogScaleManager::instance()->set_percent(150);
    QWidget dialog;
    auto* themed = new ThemedProbe(&dialog);
    // The probe sits below a plain QWidget, so the walk has to pass through a widget without the
    // slot to reach it.
    auto* nested = new ThemedProbe(new QWidget(&dialog));
    auto* plain = new QWidget(&dialog);
    apply_dialog_scale_recursive(&dialog);
    EXPECT_EQ(themed->applied, 1);
    EXPECT_EQ(nested->applied, 1);
    EXPECT_FALSE(plain->property("dialog_scale_factor").isValid());
    // The root takes the factor even though it has no slot itself. A plain child, by contrast,
    // gets no property.
    EXPECT_DOUBLE_EQ(dialog.property("dialog_scale_factor").toDouble(), 1.5);

    QWidget font_owner;
    QFont font = font_owner.font();
    // The size is set in pixels so that the expected result, 10 times 1.5 = 15, does not depend on
    // the display's DPI.
    font.setPixelSize(10);
    font_owner.setFont(font);
    scale_dialog_font(&font_owner);
    EXPECT_EQ(font_owner.font().pixelSize(), 15);
}

// Icons

QList<QSize> pixmap_sizes(const QIcon& icon)
{
    return icon.availableSizes(QIcon::Normal, QIcon::Off);
}

TEST(SvgIcons, RendersTheStandardSizesAndCachesTheIcon)
{
    const QString path = fluent_icon_path(FluentIcon::Camera);
    EXPECT_EQ(path, ":/svg/fluent_icons/Camera.svg");
    const QIcon icon = load_svg_icon(path);
    EXPECT_EQ(pixmap_sizes(icon), (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}}));
    // Equal cache keys mean that both icons share the same data, so the second call was answered
    // from the cache and did not render again.
    EXPECT_EQ(load_svg_icon(path).cacheKey(), icon.cacheKey());
    EXPECT_EQ(pixmap_sizes(load_svg_icon(path, 20)), QList<QSize>{QSize(20, 20)});
    // The last part of the key varies with the third argument when no explicit size is asked for:
    // 40 gives 0 and 48 gives 48. With the explicit size 20, the same 48 gives 0.
    EXPECT_TRUE(svg_icon_cache_key(path, 0, 40).endsWith("|0"));
    EXPECT_TRUE(svg_icon_cache_key(path, 0, 48).endsWith("|48"));
    EXPECT_TRUE(svg_icon_cache_key(path, 20, 48).endsWith("|20|0"));
    // Backslashes in a relative path are turned into slashes, and the result is the resource path.
    EXPECT_EQ(resource_path("svg\\fluent_icons\\Camera.svg"), path);
    // A name that is not among the resources falls back to the svg folder beside the program. The
    // path is returned even though no such file exists.
    EXPECT_EQ(svg_path("missing.svg"), QCoreApplication::applicationDirPath() + "/svg/missing.svg");
}

TEST(SvgIcons, WideArtKeepsItsAspectAndBadFilesGiveNothing)
{
    QTemporaryDir dir;
    const QString wide = dir.filePath("wide.svg");
    QFile file(wide);
    file.open(QIODevice::WriteOnly);
    file.write(
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20"><rect width="40" height="20"/></svg>)");
    file.close();
    // The art is 40 by 20, so the longer side takes the nominal size and the other follows the 2:1
    // aspect: 16 gives 16 by 8 and 128 gives 128 by 64.
    const QList<QSize> sizes = pixmap_sizes(load_svg_icon(wide));
    EXPECT_TRUE(sizes.contains(QSize(16, 8)));
    EXPECT_TRUE(sizes.contains(QSize(128, 64)));

    // A missing file and a file that is not SVG both end in a null icon, which callers can test
    // for with isNull().
    EXPECT_TRUE(load_svg_icon(dir.filePath("absent.svg")).isNull());
    const QString junk = dir.filePath("junk.svg");
    QFile junk_file(junk);
    junk_file.open(QIODevice::WriteOnly);
    junk_file.write("not svg");
    junk_file.close();
    EXPECT_TRUE(load_svg_icon(junk).isNull());
}

TEST(SvgIcons, EveryBuiltInIconRenders)
{
    // The number is fixed on purpose: adding or removing a built-in icon has to change it here as
    // well.
    EXPECT_EQ(all_fluent_icons().size(), 38);
    for (FluentIcon icon : all_fluent_icons()) {
        SCOPED_TRACE(fluent_icon_name(icon).toStdString());
        EXPECT_TRUE(fluent_icon_path(icon).startsWith(":/"));
        EXPECT_FALSE(fluent_icon(icon).isNull());
    }
}

TEST(TintedIcons, TintKeepsAlphaCachesAndStartsOverPastTheLimit)
{
    const QString path = fluent_icon_path(FluentIcon::Search);
    const QIcon red = tinted_icon(path, "#FF0000");
    EXPECT_EQ(tinted_icon(path, "#FF0000").cacheKey(), red.cacheKey());
    // Only fully opaque pixels are compared below. The smoothed edges of the glyph carry partial
    // alpha, where rounding may shift the colour a little.
    const QImage image = red.pixmap(64, 64).toImage().convertToFormat(QImage::Format_ARGB32);
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) == 255) {
                ++opaque;
                EXPECT_EQ(QColor(image.pixel(x, y)), QColor("#FF0000"));
            }
    // Without this check an empty picture would pass, since the loop above would have compared
    // nothing.
    EXPECT_GT(opaque, 0);

    // Fills the cache with the colours #000000, #000001 and so on. The loop watches the cache size
    // and not the index, because the red icon, and perhaps entries of earlier tests, are already
    // in it.
    for (int i = 0; tinted_icon_cache_size() <= 127; ++i)
        tinted_icon(path, QStringLiteral("#%1").arg(i, 6, 16, QLatin1Char('0')));
    ASSERT_EQ(tinted_icon_cache_size(), 128);
    // A colour that the loop did not use. The cache is full at 128, so the new entry empties it
    // first and is then the only one left.
    tinted_icon(path, "#123457");
    EXPECT_EQ(tinted_icon_cache_size(), 1);

    EXPECT_TRUE(tinted_icon("/nowhere.svg", "#000000").isNull());
    // A file that cannot be loaded gives a null icon and takes no place in the cache.
    EXPECT_EQ(tinted_icon_cache_size(), 1);
    const IconArg qicon = QIcon(red);
    // Tinting by argument needs a built-in icon. A null pointer and a ready QIcon both give a null
    // result, and the FluentIcon below gives a real one.
    EXPECT_TRUE(tinted_fluent_icon(nullptr, "#000000").isNull());
    EXPECT_TRUE(tinted_fluent_icon(&qicon, "#000000").isNull());
    const IconArg fluent = FluentIcon::Search;
    EXPECT_FALSE(tinted_fluent_icon(&fluent, "#000000").isNull());
}

TEST(KitStyle, FontFamiliesAndThemeDependentSheets)
{
    EXPECT_EQ(ui_font_families(),
              (QStringList{"Segoe UI Variable Text", "Segoe UI", "Microsoft YaHei UI", "sans-serif"}));
    MemoryKitSettings settings;
    attach_scheme(settings, "dark");
    QWidget widget;
    EXPECT_TRUE(text_edit_style_sheet(&widget).contains("background: #1F1F1F"));
    // The sheets are built from the tokens in force at the time of the call. The same untouched
    // widget therefore gets another background text as soon as the mode changes.
    UIThemeManager::instance()->set_mode("light", false);
    EXPECT_TRUE(text_edit_style_sheet(&widget).contains("background: #FFFFFF"));
    EXPECT_TRUE(scroll_bar_style_sheet().contains(UIThemeTokens::light().text_disabled));
}

TEST(KitStyle, PanelFrameWithoutAPanePaintsOnlyBackgroundAndBorder)
{
    QWidget window;
    window.resize(80, 60);
    window.setAttribute(Qt::WA_TranslucentBackground);
    class Painted : public QWidget {
      public:
        using QWidget::QWidget;
        QRect pane;
        // Each instance paints with its own pane rectangle, so the two pictures differ in nothing
        // but the pane.
        void paintEvent(QPaintEvent*) override { paint_panel_window_frame(this, 8, pane, 6); }
    };
    Painted with_pane;
    with_pane.resize(80, 60);
    with_pane.pane = QRect(20, 10, 50, 40);
    Painted empty;
    empty.resize(80, 60);
    empty.pane = QRect();
    // grab() runs the paint event into a pixmap, so neither widget has to be shown.
    const QImage a = with_pane.grab().toImage();
    const QImage b = empty.grab().toImage();
    EXPECT_EQ(b.pixelColor(40, 30), b.pixelColor(10, 30)); // one fill over the whole inside
    // The pane covers x from 20 to 69 and y from 10 to 49. The point (40, 30) is therefore inside
    // it and (10, 30) is beside it, within the frame.
    EXPECT_NE(a.pixelColor(40, 30), a.pixelColor(10, 30)); // the pane shows
}

// Style-sheet scan

TEST(StyleSheetScan, ParsesSubjectsOfEverySelector)
{
    struct Case {
        const char* sheet;
        QList<std::tuple<QString, QString, QString>> expected; // type, object, class
    };
    // The parser keeps the subject, the last part of a selector, and drops what stands before it
    // and any pseudo-state: "QDialog QLineEdit#search:hover" gives QLineEdit with the name
    // "search". Selectors that name nothing give three empty fields, which stands for any widget.
    // The comment case holds braces and a line break, and neither may be taken for a rule.
    const Case cases[] = {
        {"QLineEdit { color: red; }", {{"QLineEdit", "", ""}}},
        {"QDialog QLineEdit#search:hover { }", {{"QLineEdit", "search", ""}}},
        {".velqa--LineEdit, QComboBox > QAbstractItemView { }",
         {{"", "", "velqa--LineEdit"}, {"QAbstractItemView", "", ""}}},
        {"* { } :hover { } [flat=\"true\"] { }", {{"", "", ""}, {"", "", ""}, {"", "", ""}}},
        {"/* a {\n b } */ QPushButton { }", {{"QPushButton", "", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        const QList<StyleSheetSelector> selectors = parse_style_sheet_selectors(c.sheet);
        // Stops the test on a mismatch, because the loop below indexes the expected list by the
        // position in the parsed one.
        ASSERT_EQ(selectors.size(), c.expected.size());
        for (int i = 0; i < selectors.size(); ++i) {
            EXPECT_EQ(selectors[i].type_name, std::get<0>(c.expected[i]));
            EXPECT_EQ(selectors[i].object_name, std::get<1>(c.expected[i]));
            EXPECT_EQ(selectors[i].class_name, std::get<2>(c.expected[i]));
        }
    }
}

TEST(StyleSheetScan, DecidesWhetherAnySheetReachesAWidget)
{
    struct Case {
        const char* parent_sheet;
        const char* object_name;
        bool reaches;
    };
    // The scan looks at the subject alone and not at ancestors: "QDialog QLineEdit" counts as
    // reaching the edit although its parent is a plain QWidget. A name in the selector does have
    // to match, so "#search" reaches the edit with that name and misses the unnamed one.
    const Case cases[] = {
        {"", "", false},
        {".velqa--LineEdit { }", "", true},
        {".QLineEdit { }", "", false}, // class selectors match the most derived class only
        {"QLineEdit { }", "", true},
        {"QLineEdit#search { }", "", false},
        {"QLineEdit#search { }", "search", true},
        {"#search { }", "search", true},
        {"* { }", "", true},
        {":hover { }", "", true},
        {"QDialog QLineEdit { }", "", true},
        {"QPushButton { }", "", false},
        {"QPushButton, QLineEdit { }", "", true},
        {"/* QLineEdit {\n } */ QLabel { }", "", false},
    };
    MemoryKitSettings settings;
    attach_scheme(settings, "light");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parent_sheet + std::string(" / ") + c.object_name);
        QWidget parent;
        parent.setStyleSheet(c.parent_sheet);
        // The second argument leaves the kit's theming off, so the edit has no sheet of its own
        // and the parent's sheet alone decides.
        LineEdit edit(nullptr, false);
        edit.setObjectName(c.object_name);
        edit.setParent(&parent);
        EXPECT_EQ(style_sheet_applies_to(&edit), c.reaches);
    }
    // A sheet set on the widget itself counts as soon as it has any text. Its selectors are not
    // weighed, as the comment-only sheet shows.
    LineEdit own(nullptr, false);
    own.setStyleSheet("/* only a comment */");
    EXPECT_TRUE(style_sheet_applies_to(&own));
}

TEST(NativeFrame, NarrowRectanglesGetSquareCorners)
{
    const ControlFrameColors colors{QColor("#00FF00"), QColor("#0000FF"), QColor("#FF0000"), 1};
    // Draws one frame on a transparent image and returns the alpha of its top-left pixel. A
    // rounded corner leaves most of that pixel uncovered, and a square one fills it.
    const auto corner_alpha = [&](const QRect& rect) {
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint_control_frame(&painter, rect, 4, colors);
        // The painter has to finish before the image is read, otherwise pending drawing might be
        // missing from the pixel.
        painter.end();
        return qAlpha(image.pixel(rect.left(), rect.top()));
    };
    EXPECT_LT(corner_alpha(QRect(0, 0, 30, 30)), 128); // rounded: the corner pixel stays clear
    // With radius 4, two corners need 8 pixels side by side. This rectangle is 6 wide, so the
    // frame is drawn square and its corner pixel is fully covered.
    EXPECT_EQ(corner_alpha(QRect(0, 0, 6, 30)), 255);  // narrower than twice the radius
}

// Buttons

class Buttons : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The theme is set up ahead of the test body, so buttons created there start from the
        // light tokens. The animation preference is faked as on, because the machine's own setting
        // would otherwise decide whether the hover tests see any movement.
        attach_scheme(settings_, "light");
        motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(true));
    }
    // Takes the fake preference away again. It is shared by the whole process and would otherwise
    // reach the tests of other suites.
    void TearDown() override { motion::use_animation_preference(nullptr); }
    MemoryKitSettings settings_;
};

TEST_F(Buttons, EachKindTakesTheNativeLookUntilASheetCanReachIt)
{
    PushButton standard("Standard");
    PrimaryPushButton primary("Primary");
    TransparentPushButton transparent("Transparent");
    HyperlinkButton link("", "Link");
    // The list needs one common element type, hence the casts from the derived classes to
    // PushButton.
    for (PushButton* button : {&standard, static_cast<PushButton*>(&primary), static_cast<PushButton*>(&transparent),
                               static_cast<PushButton*>(&link)}) {
        SCOPED_TRACE(button->text().toStdString());
        EXPECT_TRUE(button->native_look());
        EXPECT_TRUE(button->styleSheet().isEmpty());
    }
    EXPECT_EQ(primary.kind(), PushButton::Primary);
    EXPECT_EQ(link.kind(), PushButton::Hyperlink);
    EXPECT_EQ(primary.font().weight(), QFont::DemiBold);
    EXPECT_EQ(standard.horizontal_padding(), 16);
    EXPECT_EQ(primary.horizontal_padding(), 18);
    EXPECT_EQ(link.horizontal_padding(), 12);
    // Painted by the kit's own frame even under the application's style sheet.
    primary.resize(120, 40);
    const QImage image = primary.grab().toImage();
    // The point (10, 20) lies left of the 18 pixel padding and at half height, so it shows the
    // fill and neither text nor border. HexRgb leaves the alpha out of the comparison.
    EXPECT_EQ(image.pixelColor(10, 20).name(QColor::HexRgb),
              QColor(UIThemeTokens::light().accent_fill).name(QColor::HexRgb));
    QSignalSpy clicked(&link, &QPushButton::clicked);
    link.click(); // an empty address opens nothing
    EXPECT_EQ(clicked.count(), 1);

    ColorSwatchButton swatch;
    // The swatch draws itself through a style sheet from the start, so it never has a native phase
    // to fall back from.
    EXPECT_FALSE(swatch.native_look());
    EXPECT_TRUE(swatch.style_sheet_latched());
    swatch.setSelected(true);
    EXPECT_TRUE(swatch.styleSheet().contains("border: 2px solid #6F8FAB"));
    // The hover rule has to repeat the selected border. A :hover rule is more specific than the
    // plain one and would replace the border while the pointer is over the swatch.
    EXPECT_TRUE(swatch.styleSheet().contains("QPushButton:hover { border: 2px solid #6F8FAB"));
}

// Falling back from the native look is a one-way step. It happens when a sheet can reach the
// button or a menu is attached, and it stays even if the cause goes away.
TEST_F(Buttons, FallBackIsForGoodAndKeepsACallersSheetOnce)
{
    QWidget dialog;
    dialog.setStyleSheet("QPushButton { margin: 1px; }");
    PushButton inside("Inside", &dialog);
    EXPECT_FALSE(inside.native_look());
    EXPECT_TRUE(inside.styleSheet().contains("min-height"));

    PushButton own("Own");
    // Shown first because Qt reports StyleChange for visible widgets, and that event is what makes
    // the button look at its sheets again.
    own.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&own));
    ASSERT_TRUE(own.native_look());
    own.setStyleSheet("QPushButton { color: red; }");
    EXPECT_FALSE(own.native_look()); // the StyleChange re-check
    EXPECT_TRUE(own.style_sheet_latched());
    // The fallback leaves the sheet that the caller has just set untouched. It gives way to the
    // kit's own sheet with the next theme change.
    EXPECT_EQ(own.styleSheet(), "QPushButton { color: red; }");
    restyle(); // once latched, the kit sheet replaces it
    EXPECT_TRUE(own.styleSheet().contains("min-height"));

    PushButton menu_button("Menu");
    menu_button.show(); // a hidden button restyles when it is next shown
    QMenu menu;
    menu_button.setMenu(&menu);
    // Attaching a menu does not trigger the check by itself. The button notices it when it next
    // restyles.
    EXPECT_TRUE(menu_button.native_look());
    restyle();
    EXPECT_FALSE(menu_button.native_look());
    // Removing the menu does not bring the native look back, which is what the last check of this
    // test holds on to.
    menu_button.setMenu(nullptr);
    restyle();
    EXPECT_FALSE(menu_button.native_look());
}

TEST_F(Buttons, StateColoursFollowTheTable)
{
    const UIThemeTokens& t = UIThemeTokens::light();
    PushButton standard("S");
    PrimaryPushButton primary("P");
    TransparentPushButton transparent("T");
    HyperlinkButton link("", "L");
    // The pressed state includes the hover flag, as it does under a real pointer, and the cases
    // show that pressed wins over hover. State 0 lacks the enabled flag and so stands for a
    // disabled button.
    constexpr int E = QStyle::State_Enabled;
    constexpr int H = E | QStyle::State_MouseOver;
    constexpr int P = E | QStyle::State_Sunken | QStyle::State_MouseOver;
    struct Case {
        const PushButton* button;
        int state;
        QString fill;
        QString text;
    };
    const Case cases[] = {
        {&standard, E, t.control_fill, t.text_primary},
        {&standard, H, t.control_fill_hover, t.text_primary},
        {&standard, P, t.control_fill_pressed, t.text_secondary},
        {&standard, 0, t.control_fill_pressed, t.text_disabled},
        {&primary, E, t.accent_fill, "#FFFFFF"},
        {&primary, H, t.accent_fill_hover, "#FFFFFF"},
        {&primary, P, t.accent_fill_pressed, "rgba(255, 255, 255, 0.78)"},
        {&primary, 0, "#687D8F", "rgba(255, 255, 255, 0.84)"},
        {&transparent, E, "transparent", t.text_secondary},
        {&transparent, H, t.subtle_fill_hover, t.text_primary},
        {&link, E, "transparent", "#6F8FAB"},
        {&link, P, t.control_fill_pressed, t.text_secondary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString() + " " + std::to_string(c.state));
        EXPECT_EQ(c.button->state_frame_colors(c.state).fill_color.rgba(), parse_color(c.fill).rgba());
        // The text's alpha is compared with a small tolerance, since a value such as 0.78 is
        // rounded when a colour stores it. The colour channels must match exactly.
        EXPECT_NEAR(c.button->state_text_color(c.state).alphaF(), parse_color(c.text).alphaF(), 0.01);
        EXPECT_EQ(c.button->state_text_color(c.state).rgb(), parse_color(c.text).rgb());
    }
    // A disabled button has no distinct lower edge: the bottom line takes the ordinary stroke
    // colour.
    EXPECT_EQ(standard.state_frame_colors(0).bottom_stroke_color, parse_color(t.control_stroke));
}

// The WCAG contrast of text over an opaque fill, the text's alpha blended in.
double contrast_over(const QColor& text, const QColor& fill)
{
    // The mix for one channel: white text at alpha 0.78 over a fill channel of 0.4 gives 0.78 +
    // 0.22 * 0.4 = 0.868. The fill's own alpha is ignored, which is why the fill has to be opaque.
    const auto blend = [&](double t, double f) { return text.alphaF() * t + (1 - text.alphaF()) * f; };
    const auto luminance = [](double r, double g, double b) {
        const auto linear = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    };
    const double over = luminance(blend(text.redF(), fill.redF()), blend(text.greenF(), fill.greenF()),
                                  blend(text.blueF(), fill.blueF()));
    const double under = luminance(fill.redF(), fill.greenF(), fill.blueF());
    // The lighter value always goes on top, so the ratio is at least 1 and dark text on a light
    // fill counts the same as the reverse. White on black gives 1.05 / 0.05 = 21, and equal
    // colours give 1.
    return (std::max(over, under) + 0.05) / (std::min(over, under) + 0.05);
}

// A primary button's label reads at 4.5:1 or more at rest, hovered and pressed, in both themes.
TEST_F(Buttons, PrimaryButtonTextReadsOnItsFillInBothThemes)
{
    constexpr int E = QStyle::State_Enabled;
    // The disabled state is left out, since the limit is meant for a label on a button that can be
    // used.
    const int states[] = {E, E | QStyle::State_MouseOver, E | QStyle::State_Sunken | QStyle::State_MouseOver};
    for (const char* mode : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(mode, false);
        // Created after the mode is set, because a hidden button would take a later theme only
        // when shown.
        PrimaryPushButton yes("Yes");
        for (int state : states) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(state));
            EXPECT_GE(contrast_over(yes.state_text_color(state), yes.state_frame_colors(state).fill_color), 4.5);
        }
    }
    UIThemeManager::instance()->set_mode("light", false);
}

TEST_F(Buttons, HoverGlidesAndLeavingHalfwayStartsFromWhatIsShown)
{
    PushButton button("Hover");
    button.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&button));
    // The attribute is set by hand because a sent event does not move the real pointer, and Qt
    // derives the hover flag of a widget's style state from this attribute.
    button.setAttribute(Qt::WA_UnderMouse, true);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(&button, &enter);
    EXPECT_EQ(button.shown_state() & QStyle::State_MouseOver, QStyle::State_MouseOver);
    EXPECT_LT(button.progress(), 1.0);
    // Catches the glide in the middle. A button that jumped straight to its end state would never
    // be inside this range and the wait would fail.
    ASSERT_TRUE(wait_until([&] { return button.progress() > 0.3 && button.progress() < 1.0; }));
    const QColor halfway = button.frame_colors(button.shown_state()).fill_color;
    button.setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    // Right after the reversal the shown colour must be the one from before it. Starting the way
    // back from the full hover colour would be seen as a jump.
    EXPECT_NEAR(button.frame_colors(button.shown_state()).fill_color.alphaF(), halfway.alphaF(), 0.02);
    ASSERT_TRUE(wait_until([&] { return button.progress() >= 1.0; }));
    EXPECT_EQ(button.frame_colors(button.shown_state()).fill_color, parse_color(UIThemeTokens::light().control_fill));

    // With animations off the same event has to finish the change at once.
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(false));
    button.setAttribute(Qt::WA_UnderMouse, true);
    QApplication::sendEvent(&button, &enter);
    EXPECT_DOUBLE_EQ(button.progress(), 1.0);

    PushButton hidden("Hidden");
    // Animations are switched on again first, so the immediate end state below can come only from
    // the button being hidden and not from the preference.
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(true));
    hidden.setAttribute(Qt::WA_UnderMouse, true);
    QApplication::sendEvent(&hidden, &enter);
    EXPECT_TRUE(hidden.shown_state() & QStyle::State_MouseOver);
    EXPECT_DOUBLE_EQ(hidden.progress(), 1.0);
}

TEST_F(Buttons, IconsAreTintedExceptWhiteGlyphsAndReadyIcons)
{
    PushButton tinted("T", nullptr, FluentIcon::Save);
    // Comparing cache keys works because tinted_icon() returns the same cached icon for the same
    // path and colour.
    EXPECT_EQ(tinted.icon().cacheKey(),
              tinted_icon(fluent_icon_path(FluentIcon::Save), UIThemeTokens::light().text_primary).cacheKey());
    // The white glyph keeps its own colour, so it comes back as the plain built-in icon without a
    // tint. A ready QIcon is passed through in the same way.
    EXPECT_EQ(button_icon(FluentIcon::CheckWhite).cacheKey(), fluent_icon(FluentIcon::CheckWhite).cacheKey());
    const QIcon ready = fluent_icon(FluentIcon::Info);
    EXPECT_EQ(button_icon(ready).cacheKey(), ready.cacheKey());
    EXPECT_TRUE(button_icon(IconArg{}).isNull());

    // A hidden button takes the new theme when it is shown.
    UIThemeManager::instance()->set_mode("dark", false);
    // The icon is still the light one here: a hidden button puts the theme change off, which
    // spares work for pages that are not open.
    EXPECT_EQ(tinted.icon().cacheKey(),
              tinted_icon(fluent_icon_path(FluentIcon::Save), UIThemeTokens::light().text_primary).cacheKey());
    tinted.show();
    EXPECT_EQ(tinted.icon().cacheKey(),
              tinted_icon(fluent_icon_path(FluentIcon::Save), UIThemeTokens::dark().text_primary).cacheKey());
    UIThemeManager::instance()->set_mode("light", false);

    TransparentToolButton tool(FluentIcon::Close);
    EXPECT_EQ(tool.size(), QSize(30, 30));
    EXPECT_EQ(tool.iconSize(), QSize(16, 16));
}

TEST_F(Buttons, TheControlStyleLeavesOtherButtonsToTheBase)
{
    PushButton native("Native");
    QPushButton plain("Plain");
    QStyle* style = fluent_control_style();
    QStyleOptionButton option;
    option.initFrom(&native);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, &native), 0);
    EXPECT_EQ(style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, &native), 0);
    // One style serves both kinds of button. For a button that is not the kit's, the answer has to
    // equal the base style's, whatever number that is on this platform.
    EXPECT_EQ(
        style->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, &plain),
        static_cast<QProxyStyle*>(style)->baseStyle()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, &plain));
    // The width is 40 plus two paddings of 16 plus 2, which makes 74. The contents' height of 16
    // enters as 20, so the height comes to 32, the same as a combo box's size hint below.
    EXPECT_EQ(style->sizeFromContents(QStyle::CT_PushButton, &option, QSize(40, 16), &native),
              QSize(40 + 32 + 2, 20 + 10 + 2));
}

// Inputs

class Inputs : public Buttons {};

TEST_F(Inputs, LineEditLooksAndTheirOneWayFallback)
{
    // The second argument switches the kit's theming off. Such an edit has no native look and
    // keeps an empty sheet even through a theme change.
    LineEdit plain(nullptr, false);
    EXPECT_FALSE(plain.native_look());
    UIThemeManager::instance()->set_mode("dark", false);
    EXPECT_TRUE(plain.styleSheet().isEmpty());
    UIThemeManager::instance()->set_mode("light", false);

    LineEdit edit;
    ASSERT_TRUE(edit.native_look());
    edit.setClearButtonEnabled(true);
    // The fallback may come only once events are processed, so the test gives it up to a second.
    // The result is not used here because the next line checks the same condition.
    wait_until([&] { return !edit.native_look(); }, 1000);
    EXPECT_FALSE(edit.native_look());
    EXPECT_TRUE(edit.style_sheet_latched());
    edit.setClearButtonEnabled(false);
    restyle();
    // Without its clear button the edit could be drawn natively again, but the fallback is final
    // here too.
    EXPECT_FALSE(edit.native_look());
    EXPECT_TRUE(edit.styleSheet().contains("QLineEdit:focus"));

    LineEdit native;
    // The state is passed in as flags, so the focused look can be checked without giving the edit
    // real focus.
    const ControlFrameColors focus = native.frame_colors(QStyle::State_Enabled | QStyle::State_HasFocus);
    EXPECT_EQ(focus.fill_color, QColor("#FFFFFF"));
    EXPECT_EQ(focus.bottom_stroke_color, parse_color(UIThemeTokens::light().accent));
    EXPECT_EQ(focus.bottom_stroke_width, 2);
    const ControlFrameColors disabled = native.frame_colors(0);
    EXPECT_EQ(disabled.fill_color, parse_color(UIThemeTokens::light().control_fill_pressed));
    // In the disabled state the bottom edge matches the other edges, while focus gives it the
    // accent colour and a width of 2.
    EXPECT_EQ(disabled.bottom_stroke_color, disabled.stroke_color);
}

TEST_F(Inputs, ComboBoxesNativeUntilEditableOrOpened)
{
    ComboBox editable;
    editable.setEditable(true);
    // Making the box editable is noticed at the next restyle, so the signal is sent by hand.
    restyle();
    EXPECT_FALSE(editable.native_look());

    ComboBox combo;
    combo.addItems({"One", "Two"});
    ASSERT_TRUE(combo.native_look());
    EXPECT_EQ(combo.minimumWidth(), 96);
    EXPECT_EQ(combo.sizeHint().height(), 32);
    // Focus leaves the fill of a combo box at its resting colour.
    EXPECT_TRUE(combo.frame_colors(QStyle::State_Enabled | QStyle::State_HasFocus).fill_color ==
                parse_color(UIThemeTokens::light().control_fill));
    combo.show();
    // Opening the list ends the native look, because the rows of the popup get their height and
    // look from the style sheet.
    combo.showPopup();
    EXPECT_FALSE(combo.native_look());
    EXPECT_TRUE(combo.styleSheet().contains("QComboBox QAbstractItemView::item { min-height: 32px"));
    combo.hidePopup();

    ComboBox fixed;
    // A caller's fixed width has to survive the restyle. The kit's usual minimum of 96 would
    // otherwise push this box from 60 to 96.
    fixed.setFixedWidth(60);
    restyle();
    EXPECT_EQ(fixed.width(), 60);
    EXPECT_EQ(fixed.minimumWidth(), 60);
}

TEST_F(Inputs, SpinBoxesUseTheSheetAndTheKitsEditMenu)
{
    SpinBox spin;
    DoubleSpinBox dspin;
    for (QAbstractSpinBox* box : {static_cast<QAbstractSpinBox*>(&spin), static_cast<QAbstractSpinBox*>(&dspin)}) {
        EXPECT_TRUE(box->styleSheet().contains("QSpinBox::up-button"));
        EXPECT_EQ(box->alignment(), Qt::AlignCenter);
        // Both boxes contain a QLineEdit that would open Qt's own menu. The custom policy turns
        // the request into a signal instead, so the kit's menu can be shown.
        EXPECT_EQ(box->findChild<QLineEdit*>()->contextMenuPolicy(), Qt::CustomContextMenu);
    }
}

TEST_F(Inputs, ValueSliderLabelKeepsItsWidth)
{
    ValueSlider slider;
    QSignalSpy values(&slider, &ValueSlider::valueChanged);
    slider.setRange(0, 100);
    // Measured once before any value is set. The label keeps this width from one digit to three,
    // so the slider beside it does not change its length while it is dragged.
    const int width = slider.value_label()->width();
    for (int value : {0, 7, 42, 100}) {
        slider.slider()->setValue(value);
        EXPECT_EQ(slider.value_label()->text(), QString::number(value));
        EXPECT_EQ(slider.value_label()->width(), width);
    }
    EXPECT_EQ(values.count(), 3); // 0 was already the value
}

// Menus

TEST(Menus, TextContextMenuIsTranslatedAndThemed)
{
    MemoryKitSettings settings;
    attach_scheme(settings, "dark");
    ASSERT_TRUE(set_language("ja"));
    LineEdit edit;
    edit.setText("text");
    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(build_text_context_menu(&edit));
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << action->text();
    const auto starting = [&](const QString& word) {
        return std::any_of(texts.begin(), texts.end(), [&](const QString& text) { return text.startsWith(word); });
    };
    // The tab after the word separates it from the shortcut text, so the prefix shows that the
    // word was replaced whole and the shortcut part is still there.
    EXPECT_TRUE(starting("すべて選択\t")) << texts.join(", ").toStdString();
    EXPECT_TRUE(starting("元に戻す\t"));
    EXPECT_TRUE(starting("コピー\t"));
    const bool undo_seen = starting("元に戻す");
    EXPECT_TRUE(undo_seen);
    EXPECT_TRUE(menu->styleSheet().contains(UIThemeTokens::dark().flyout_fill));
    EXPECT_EQ(menu->palette().color(QPalette::Window), QColor("#202020"));

    // A mnemonic and shortcut of the platform's text: the word is replaced, the tail kept.
    QMenu custom;
    QAction* undo = custom.addAction("&Undo\tCtrl+Z");
    // The action is recognised by this object name and not by its text, which depends on the
    // platform's language. "Other" has no such name and stays as it is.
    undo->setObjectName("edit-undo");
    QAction* other = custom.addAction("Other");
    translate_text_edit_menu(&custom);
    EXPECT_EQ(undo->text(), "元に戻す\tCtrl+Z");
    EXPECT_EQ(other->text(), "Other");

    // The multi-line edit gets the same menu, its own actions translated.
    TextEdit text_edit;
    text_edit.setPlainText("text");
    std::unique_ptr<QMenu> multi_line(build_text_context_menu(&text_edit));
    QStringList multi_line_texts;
    for (QAction* action : multi_line->actions())
        multi_line_texts << action->text();
    EXPECT_TRUE(std::any_of(multi_line_texts.begin(), multi_line_texts.end(), [](const QString& t) {
        return t.startsWith("すべて選択");
    })) << multi_line_texts.join(", ").toStdString();

    QWidget not_text;
    // A widget that is not a text control gets an empty menu and not a null pointer, so callers
    // may use the result without a check.
    std::unique_ptr<QMenu> empty(build_text_context_menu(&not_text));
    EXPECT_TRUE(empty->actions().isEmpty());
    // Language and theme are global, so both go back to the defaults of the other tests.
    set_language("en");
    UIThemeManager::instance()->set_mode("light", false);
}

// Labels and busy indicators

TEST(Labels, ClassSheetsAndTheCaptionHeightCache)
{
    MemoryKitSettings settings;
    attach_scheme(settings, "light");
    BodyLabel body("Body");
    // Style sheets write the "::" of a C++ class name as "--", and the leading dot limits the rule
    // to this exact class, so it does not spread to subclasses.
    EXPECT_TRUE(body.styleSheet().startsWith(".velqa--BodyLabel {"));
    EXPECT_TRUE(body.styleSheet().contains("font: 14px"));
    CaptionLabel caption("A caption that wraps over more than one line when it is narrow");
    EXPECT_TRUE(caption.wordWrap());
    // Ignored means that a long caption does not force its layout to be as wide as the whole text.
    // It wraps into the width it is given.
    EXPECT_EQ(caption.sizePolicy().horizontalPolicy(), QSizePolicy::Ignored);
    const int narrow = caption.heightForWidth(80);
    EXPECT_EQ(caption.heightForWidth(80), narrow);
    QFont big = caption.font();
    big.setPixelSize(30);
    caption.setFont(big);
    // The font set in a style sheet wins over setFont(), so the sheet has to go before the 30
    // pixel font takes effect.
    caption.setStyleSheet(QString());
    // The width is again 80, so a cache that looked at the width alone would return the old
    // height. The change of font has to make the stored value invalid.
    EXPECT_GT(caption.heightForWidth(80), narrow);
}

TEST(BusyIndicators, RingWaitsItsDelayAndDrawsAtLeastAShortArc)
{
    QPushButton button("Work");
    button.resize(120, 40);
    button.show();
    BusyRing ring(&button);
    EXPECT_TRUE(ring.testAttribute(Qt::WA_TransparentForMouseEvents));
    // Being busy starts a delay and does not show the ring at once, so that short work causes no
    // flicker. Ending the busy state within that time cancels the ring before it appears.
    ring.setBusy(true);
    EXPECT_TRUE(ring.waiting());
    ring.setBusy(false);
    EXPECT_FALSE(ring.waiting());
    // A ring made busy later waits the same delay: once it shows, the cancelled one would have.
    BusyRing later(&button);
    later.setBusy(true);
    ASSERT_TRUE(wait_until([&] { return later.isVisible(); }));
    EXPECT_FALSE(ring.isVisible());
    later.setBusy(false);

    ring.setProgress(0, 0);
    EXPECT_FALSE(ring.determinate());
    // More steps done than the total is limited to a full circle: 5 of 4 gives 1.0. A total of 0,
    // as above, means that the amount is unknown.
    ring.setProgress(5, 4);
    EXPECT_TRUE(ring.determinate());
    EXPECT_DOUBLE_EQ(ring.target_progress(), 1.0);
    ring.setProgress(0, 10);
    // Qt counts arc angles in sixteenths of a degree, with negative spans running clockwise. 1440
    // is 90 degrees, the top of the circle, and the span is the 12 degrees that are drawn even at
    // no progress.
    EXPECT_EQ(ring.arc_angles(0), std::make_pair(1440, -16 * 12));
    ring.setProgress(0, 0);
    // Without a known total the arc turns: at 450 its start has moved 180 degrees clockwise from
    // the top, and the arc is 1600 / 16 = 100 degrees long.
    EXPECT_EQ(ring.arc_angles(450), std::make_pair(1440 - 16 * 180, -1600));

    ring.setBusy(true);
    ASSERT_TRUE(wait_until([&] { return ring.isVisible(); }));
    // The ring lies over its parent and has to follow every resize, or it would stay centred on
    // the old size.
    button.resize(200, 50);
    EXPECT_EQ(ring.geometry(), QRect(0, 0, 200, 50));
}

TEST(BusyIndicators, WaitBarProgressAndWindowKinds)
{
    // Without a parent the bar is a window of its own, so it needs the tool and stay-on-top flags
    // and a transparent background. With a parent, as further below, it is an overlay that lets
    // the mouse through.
    WaitBar bar(nullptr, QSize(120, 6));
    EXPECT_TRUE(bar.windowFlags() & Qt::Tool);
    EXPECT_TRUE(bar.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(bar.testAttribute(Qt::WA_TranslucentBackground));
    // Percentages are rounded down and kept within 0 to 100: 7 of 8 is 87.5 and shows as 87, -1 of
    // 10 shows as 0 and 12 of 10 as 100.
    const std::tuple<int, int, int, int> cases[] = {{7, 8, 0, 87}, {-1, 10, 0, 0}, {12, 10, 0, 100}};
    for (const auto& [done, total, minimum, value] : cases) {
        bar.setProgress(done, total);
        EXPECT_EQ(bar.value(), value);
        EXPECT_EQ(bar.minimum(), minimum);
    }
    bar.setProgress(1, 0);
    // A QProgressBar with minimum and maximum both 0 shows a moving busy bar. The next real total
    // must bring the range of 100 back.
    EXPECT_EQ(bar.maximum(), 0);
    bar.setProgress(1, 2);
    EXPECT_EQ(bar.maximum(), 100);
    EXPECT_EQ(bar.value(), 50);

    QWidget parent;
    WaitBar inside(&parent, QSize(80, 4));
    EXPECT_TRUE(inside.testAttribute(Qt::WA_TransparentForMouseEvents));
    inside.centerAt(QPoint(100, 50));
    // The point is the middle of the bar: half of 80 by 4 taken from (100, 50) gives (60, 48).
    EXPECT_EQ(inside.pos(), QPoint(60, 48));
    inside.showDelayed(30);
    EXPECT_TRUE(inside.waiting());
    // Finishing before the 30 have passed has to cancel the waiting show, otherwise the bar would
    // appear after the work is done.
    inside.finish();
    EXPECT_FALSE(inside.waiting());
    EXPECT_FALSE(inside.isVisible());
}

// Toasts

TEST(Toasts, PlacementStaysInsideTheAvailableArea)
{
    // A second monitor to the right of the first. Its left edge is not 0, which catches code that
    // measures from the origin. QRect counts its last pixel, so the right edge is 3839 and the
    // bottom 1039.
    const QRect area(1920, 0, 1920, 1040);
    const QSize size(200, 30);
    struct Case {
        QPoint anchor;
        QPoint expected;
    };
    // The toast normally sits 16 to the right of and below the anchor. Near the right edge it is
    // pushed back to 3839 - 200 = 3639. In the bottom corner it ends up above the anchor at 1039 -
    // 30 - 16 = 993.
    const Case cases[] = {
        {{2000, 100}, {2016, 116}},
        {{3839, 1039}, {3839 - 200, 1039 - 30 - 16}},
        {{1920, 0}, {1936, 16}},
        {{3800, 10}, {3839 - 200, 26}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Toast::placement(c.anchor, size, area, 16), c.expected);
}

TEST(Toasts, ShownBesideThePointerOnEveryMonitorAndGoneAfterItsTime)
{
    MemoryKitSettings settings;
    attach_scheme(settings, "light");
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(true));
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 1);
    for (QScreen* screen : screens) {
        const QRect area = screen->availableGeometry();
        // The first corner leaves room on all sides. The second is 2 pixels from the end of the
        // area, so the toast has to be moved to stay on the screen.
        for (const QPoint& corner : {area.topLeft() + QPoint(40, 40), area.bottomRight() - QPoint(2, 2)}) {
            SCOPED_TRACE(screen->name().toStdString());
            QCursor::setPos(corner);
            // The system may apply the new pointer position with a delay, and the toast is placed
            // by the pointer, so the test waits until the position is reported back.
            ASSERT_TRUE(wait_until([&] { return QCursor::pos() == corner; }));
            // The toast deletes itself after its time. The QPointer becomes null at that moment,
            // which the wait at the end of the loop relies on.
            QPointer<Toast> toast = show_toast("Saved:\n  a   file");
            // Line breaks and runs of spaces are reduced to single spaces, so the message takes
            // one line.
            EXPECT_EQ(toast->shown_text(), "Saved: a file");
            EXPECT_TRUE(area.contains(toast->frameGeometry())) << toast->geometry().x() << "," << toast->geometry().y();
            // The toast appears right beside the pointer and must not take clicks meant for the
            // window under it.
            EXPECT_TRUE(toast->windowFlags() & Qt::WindowTransparentForInput);
            ASSERT_TRUE(wait_until([&] { return toast.isNull(); }, 5000));
        }
    }
}

TEST(Toasts, LongTextsAreElidedAndOnlyOneFadeIsScheduled)
{
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(false));
    // Created without an owner because it deletes itself when its time is over. The guard shows
    // when that has happened, and the raw pointer must not be used after that.
    auto* toast = new Toast("Working...");
    QPointer<Toast> guard(toast);
    // A toast made directly stays until show_text() is called, which suits a message for work that
    // is still going on.
    EXPECT_FALSE(toast->fade_scheduled());
    EXPECT_DOUBLE_EQ(toast->windowOpacity(), 1.0);
    toast->show_text(QString(400, 'x'));
    // U+2026 is the ellipsis, so the text was shortened to fit and not wrapped or cut off bare.
    EXPECT_TRUE(toast->shown_text().endsWith(QChar(0x2026)));
    EXPECT_TRUE(toast->fade_scheduled());
    // A new text while a fade is already scheduled replaces the shown one, and the toast must
    // still go away on time.
    toast->show_text("Done");
    EXPECT_EQ(toast->shown_text(), "Done");
    ASSERT_TRUE(wait_until([&] { return guard.isNull(); }, 5000));
    motion::use_animation_preference(nullptr);
}

TEST(PopupFade, MenusFadeInOnceAPerShowing)
{
    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(true));
    motion::install_popup_fade(qApp);
    motion::install_popup_fade(qApp); // a second install adds no second filter
    // Qt's own menu animation is switched off, since it would run on top of the kit's fade.
    EXPECT_FALSE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu));
    QMenu menu;
    menu.addAction("One");
    menu.popup(QPoint(100, 100));
    ASSERT_TRUE(wait_until([&] { return menu.findChildren<QPropertyAnimation*>("PopupFade").size() == 1; }));
    menu.hide();
    // The second showing may start while the first fade is still running. The old animation must
    // not stay beside a new one, or two would drive the opacity at once.
    menu.popup(QPoint(120, 120));
    EXPECT_LE(menu.findChildren<QPropertyAnimation*>("PopupFade").size(), 1);
    ASSERT_TRUE(wait_until([&] { return menu.windowOpacity() == 1.0; }));
    EXPECT_LE(menu.findChildren<QPropertyAnimation*>("PopupFade").size(), 1);
    menu.hide();

    motion::use_animation_preference(std::make_unique<platform::FakeAnimationPreference>(false));
    QWidget popup(nullptr, Qt::Popup);
    // A popup that is not a menu asks for the fade through this property.
    popup.setProperty("motionPopupFade", true);
    popup.show();
    // Even with animations off the window starts invisible, so no unpainted frame can flash up. It
    // then goes straight to full opacity, without an animation object.
    EXPECT_DOUBLE_EQ(popup.windowOpacity(), 0.0); // hidden until painted
    ASSERT_TRUE(wait_until([&] { return popup.windowOpacity() == 1.0; }));
    EXPECT_TRUE(popup.findChildren<QPropertyAnimation*>("PopupFade").isEmpty());
    motion::use_animation_preference(nullptr);
}

// Every line a wrapped text took, as the words it holds; empty when a line splits a word.
QList<QStringList> words_per_line(const QStringList& lines, const QStringList& words, const QString& gap)
{
    QList<QStringList> out;
    // Runs through the words across all lines, so the order is checked as well: a word that is
    // missing, repeated or moved ends in a mismatch.
    qsizetype next = 0;
    for (const QString& line : lines) {
        QStringList held;
        QString joined;
        // Takes words until they are as long as the line, then compares. For the line "Long
        // Screenshot" it takes two words and both texts match. For a line "Screen" it takes
        // "Screenshot", which is not equal, and the result is empty.
        while (next < words.size() && joined.size() < line.size()) {
            held << words[next++];
            joined = held.join(gap);
        }
        if (joined != line)
            return {};
        out << held;
    }
    // Words left over mean that text was lost, which counts as a failure just like a split word.
    return next == words.size() ? out : QList<QStringList>{};
}

TEST(NavigationRowText, BreaksBetweenWordsAndInsideAWordOnlyWhenItIsWiderThanALine)
{
    const QFont font = navigation_font();
    const QFontMetrics metrics(font);
    struct Case {
        const char* name;
        QString text;
        QStringList words;
        QString gap;
    };
    // The mark shows where a text without spaces may break. It must not appear in the resulting
    // lines, which are compared with the bare words.
    const QChar mark = kWordMark;
    const Case cases[] = {
        {"marked Japanese",
         QString::fromUtf8("長い") + mark + QString::fromUtf8("スクリーンショットの") + mark +
             QString::fromUtf8("ウィンドウ"),
         {QString::fromUtf8("長い"), QString::fromUtf8("スクリーンショットの"), QString::fromUtf8("ウィンドウ")},
         QString()},
        {"spaces",
         QStringLiteral("Long Screenshot Window"),
         {QStringLiteral("Long"), QStringLiteral("Screenshot"), QStringLiteral("Window")},
         QStringLiteral(" ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int widest = 0;
        for (const QString& word : c.words)
            widest = std::max(widest, metrics.horizontalAdvance(word));
        const int full = metrics.horizontalAdvance(c.words.join(c.gap));
        // Tries each pixel width from the widest single word, the narrowest width at which no word
        // has to be split, up to the whole text on one line. A fault at one particular width
        // cannot slip through.
        for (int width = widest; width <= full; ++width) {
            const QStringList lines = wrap_row_text(c.text, font, width);
            const QList<QStringList> held = words_per_line(lines, c.words, c.gap);
            ASSERT_FALSE(held.isEmpty()) << width << ": " << lines.join(QLatin1Char('/')).toStdString();
            for (const QString& line : lines)
                EXPECT_LE(metrics.horizontalAdvance(line), width);
        }
        // At exactly the full width the text stays on one line, so a text that just fits is not
        // broken.
        EXPECT_EQ(wrap_row_text(c.text, font, full), QStringList{c.words.join(c.gap)});
    }
    // A word wider than the row breaks inside and loses nothing; a text without marks too.
    for (const QString& text : {QStringLiteral("Screenshot"), QString::fromUtf8("截图窗口的快捷键")}) {
        // Half of the text's width forces at least two lines, and with no space or mark to use,
        // the break has to fall between characters.
        const int width = metrics.horizontalAdvance(text) / 2;
        const QStringList lines = wrap_row_text(text, font, width);
        EXPECT_GE(lines.size(), 2);
        EXPECT_EQ(lines.join(QString()), text);
    }
}

// The Japanese titles of the shortcut pages' sections, as the settings navigation shows them.
TEST(NavigationRowText, JapaneseSectionTitlesNeverSplitAWord)
{
    // The titles are looked up when tr() is called, so the language has to be set before the loop.
    ASSERT_TRUE(set_language(QStringLiteral("ja")));
    const QFontMetrics metrics(navigation_font());
    struct Case {
        const char* source;
        QStringList words;
    };
    const Case cases[] = {
        {"Annotation Tools", {"注釈", "ツール"}},
        {"Clipboard Window", {"クリップボード", "ウィンドウ"}},
        {"Pinned Window", {"ピン留め", "ウィンドウ"}},
        {"Screenshot Window", {"スクリーンショット", "ウィンドウ"}},
        {"Global Mouse Shortcuts", {"グローバル", "マウス", "ショートカット"}},
        {"Long Screenshot Window", {"長い", "スクリーンショットの", "ウィンドウ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const QString text = velqa::tr(c.source, "ShortcutTabs");
        // Ties the table to the translations: when a title is reworded, this fails first and shows
        // that the words listed here have to follow.
        ASSERT_EQ(without_word_marks(text), c.words.join(QString()));
        const NavSubButton row(text, nullptr);
        // The row's width beyond its text's: the icon's column and the right inset.
        const int frame = row.sizeHint().width() - metrics.horizontalAdvance(c.words.join(QString()));
        int widest = 0;
        for (const QString& word : c.words)
            widest = std::max(widest, metrics.horizontalAdvance(word));
        for (int width = frame + widest; width <= row.sizeHint().width(); ++width) {
            const QStringList lines = row.lines(width);
            EXPECT_FALSE(words_per_line(lines, c.words, QString()).isEmpty())
                << width << ": " << lines.join(QLatin1Char('/')).toStdString();
            // The row has to report enough height for the lines it breaks into at that width, or
            // the last line would be cut off.
            EXPECT_GE(row.heightForWidth(width), int(lines.size()) * metrics.lineSpacing());
        }
        EXPECT_EQ(row.lines(row.sizeHint().width()).size(), 1);
    }
    // Back to English, since the language is shared by all tests in the process.
    ASSERT_TRUE(set_language(QStringLiteral("en")));
}

} // namespace
} // namespace velqa

#include "kit_desktop_test.moc"
