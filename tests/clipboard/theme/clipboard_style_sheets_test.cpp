// The clipboard window's style sheets: the filled values, the transparency alpha, the scaled
// lengths, and that every sheet of every theme is one Qt accepts.
#include "clipboard/theme/clipboard_style_sheets.h"

#include "ui/ui_scale_manager.h"

#include <QLabel>
#include <QRegularExpression>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <functional>

using namespace velqa::clipboard;

namespace {

Theme style_sheets_theme_named(const char* id)
{
    auto theme = find_theme(QLatin1String(id));
    EXPECT_TRUE(theme.has_value()) << id;
    return theme.value_or(Theme{});
}

// The interface scale for one test, put back afterwards.
class ScaleGuard {
  public:
    explicit ScaleGuard(int percent) { velqa::UIScaleManager::instance()->set_percent(percent); }
    ~ScaleGuard() { velqa::UIScaleManager::instance()->set_percent(100); }
};

QStringList g_warnings;
void collect_warning(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtWarningMsg || type == QtCriticalMsg)
        g_warnings << message;
}

struct NamedSheet {
    const char* name;
    std::function<QString(const Theme&)> make;
};

const NamedSheet kSheets[] = {
    {"hover_button", hover_button_style},
    {"panel_button", panel_button_style},
    {"toggle_tool_button", toggle_tool_button_style},
    {"scroll_bar", scroll_bar_style},
    {"history_list", [](const Theme& t) { return history_list_style(t, 30); }},
    {"emoji_scroll", emoji_scroll_style},
    {"main_container", [](const Theme& t) { return main_container_style(t, 40); }},
    {"bar", [](const Theme& t) { return bar_style(t, 50); }},
    {"search_box_empty", [](const Theme& t) { return search_box_style(t, false); }},
    {"search_box_text", [](const Theme& t) { return search_box_style(t, true); }},
    {"menu", menu_style},
    {"quick_edit", quick_edit_style},
    {"pill_button", pill_button_style},
    {"outlined_tool_button", outlined_tool_button_style},
    {"text_tool_button", text_tool_button_style},
    {"date_edit", [](const Theme& t) { return date_edit_style(t, QStringLiteral("/tmp/chevron.svg")); }},
    {"date_edit_without_image", [](const Theme& t) { return date_edit_style(t, QString()); }},
    {"calendar", calendar_style},
};

} // namespace

TEST(ClipboardStyleSheets, RgbTripletReadsLongShortAndBrokenColours)
{
    const struct {
        const char* color;
        const char* expected;
    } cases[] = {
        {"#6F8FAB", "111, 143, 171"}, {"#FFF", "255, 255, 255"}, {"##000000", "0, 0, 0"},
        {"#zz8000", "0, 128, 0"},     {"#12", "18, 0, 0"},       {"", "0, 0, 0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rgb_triplet(QString::fromLatin1(c.color)), QLatin1String(c.expected)) << c.color;
}

TEST(ClipboardStyleSheets, TransparencyOptionsGiveTheirAlphaTexts)
{
    const struct {
        int transparency;
        const char* alpha;
        int alpha_255;
    } cases[] = {
        {0, "1", 255},    {20, "0.8", 204},      {30, "0.701961", 179},
        {40, "0.6", 153}, {50, "0.501961", 128}, {60, "0.4", 102},
    };
    const Theme light = style_sheets_theme_named("light");
    for (const auto& c : cases) {
        EXPECT_EQ(window_alpha_text(c.transparency), QLatin1String(c.alpha)) << c.transparency;
        EXPECT_EQ(translucent_background(light, c.transparency).alpha(), c.alpha_255) << c.transparency;
    }
}

TEST(ClipboardStyleSheets, FrameAndListCarryTheThemeBackgroundAtTheWindowAlpha)
{
    const Theme light = style_sheets_theme_named("light");
    const QString frame = main_container_style(light, 20);
    EXPECT_TRUE(frame.startsWith("QFrame#mainContainer {\n    background: rgba(255, 255, 255, 0.8);\n"))
        << frame.toStdString();
    EXPECT_TRUE(main_container_style(light, 50).contains("rgba(255, 255, 255, 0.501961);"));
    const Theme dark = style_sheets_theme_named("dark");
    const QString list = history_list_style(dark, 30);
    EXPECT_TRUE(list.contains("background: rgba(" + rgb_triplet(dark.colors.background) + ", 0.701961);"));
    EXPECT_TRUE(list.contains(scroll_bar_style(dark))) << "the list sheet ends with the scroll-bar sheet";
    EXPECT_TRUE(bar_style(dark, 30).contains("border-top: 1px solid " + divider_rgba(dark) + ";"));
    EXPECT_EQ(divider_rgba(light), "rgba(51, 51, 51, 0.22)");
    EXPECT_EQ(divider_color(light).alpha(), qRound(0.22 * 255));
}

TEST(ClipboardStyleSheets, LengthsFollowTheInterfaceScale)
{
    {
        ScaleGuard scale(150);
        EXPECT_EQ(px(13), "20px") << "19.5 rounds half to even";
        EXPECT_EQ(px(6), "9px");
        EXPECT_TRUE(menu_style(style_sheets_theme_named("light")).contains("padding: 12px 30px;"));
        EXPECT_TRUE(date_edit_style(style_sheets_theme_named("light"), {}).contains("width: 14px;\n    height: 9px;"));
    }
    EXPECT_EQ(px(10), "10px");
}

TEST(ClipboardStyleSheets, DarkPillUsesItsOwnMutedAccent)
{
    const QString dark = pill_button_style(style_sheets_theme_named("dark"));
    EXPECT_TRUE(dark.contains("background: #4E6578;"));
    EXPECT_TRUE(dark.contains("border: 1px solid #4E6578;"));
    EXPECT_TRUE(dark.contains("background: #5C7488;"));
    EXPECT_FALSE(dark.contains(style_sheets_theme_named("dark").colors.accent));
    const Theme blue = style_sheets_theme_named("blue");
    EXPECT_TRUE(pill_button_style(blue).contains("background: " + blue.colors.accent + ";"));
}

TEST(ClipboardStyleSheets, SearchBoxTintsOnlyWhileItHoldsText)
{
    const Theme light = style_sheets_theme_named("light");
    EXPECT_TRUE(search_box_style(light, true).contains("background: " + light.colors.hover + ";"));
    EXPECT_TRUE(search_box_style(light, false).contains("background: rgba(51, 51, 51, 0.07);"));
}

// A value is filled once: a chevron path holding "%1" is not filled again with a theme colour.
TEST(ClipboardStyleSheets, ChevronPathIsWrittenAsGiven)
{
    const Theme light = style_sheets_theme_named("light");
    EXPECT_TRUE(date_edit_style(light, "/tmp/a%1b/chevron.svg").contains("    image: url(/tmp/a%1b/chevron.svg);\n"));
    EXPECT_TRUE(date_edit_style(light, {}).contains("    image: none;\n"));
}

// Every sheet of every theme is filled completely and parses: Qt warns about a sheet it cannot
// read when a widget carrying it is polished.
TEST(ClipboardStyleSheets, EverySheetOfEveryThemeIsFilledAndParses)
{
    const QRegularExpression placeholder(QStringLiteral("%\\d"));
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(collect_warning);
    for (const auto& [id, theme] : builtin_themes()) {
        for (const NamedSheet& sheet : kSheets) {
            SCOPED_TRACE(id.toStdString() + " " + sheet.name);
            const QString text = sheet.make(theme);
            EXPECT_FALSE(text.contains(placeholder)) << text.toStdString();
            EXPECT_EQ(text.count('{'), text.count('}'));
            QLabel widget;
            widget.setStyleSheet(text);
            widget.ensurePolished();
        }
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(g_warnings.isEmpty()) << g_warnings.join('\n').toStdString();
}
