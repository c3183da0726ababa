/*
 * Builds Qt style sheet texts from a theme, the interface scale and, for some, a window
 * transparency. Most functions follow one pattern: sheet() joins the rules into a template with
 * numbered placeholders, and fill() puts in the values, whose position in the list is their
 * number. Inserting a value in the middle of a list therefore renumbers all placeholders after it.
 * The functions keep no state, so a change of theme or scale needs the text built and set again.
 */
#include "clipboard/theme/clipboard_style_sheets.h"

#include "ui/ui_scale_manager.h"

#include <QStringList>

#include <cmath>
#include <initializer_list>

namespace velqa::clipboard {

namespace {

// One block of a sheet. Each declaration brings its own semicolon; both parts may hold
// placeholders.
struct Rule {
    QString selector;
    QStringList declarations;
};

// Writes the rules in the order given, which matters: of two matching rules with equally specific
// selectors, the later one wins.
QString sheet(std::initializer_list<Rule> rules)
{
    QString out;
    for (const Rule& rule : rules) {
        out += rule.selector + QStringLiteral(" {\n");
        for (const QString& declaration : rule.declarations)
            out += QStringLiteral("    ") + declaration + QLatin1Char('\n');
        out += QStringLiteral("}\n");
    }
    return out;
}

// Fills "%1".."%99" in one pass, so a value that itself holds a "%n" (a path) is never filled
// again; a number without a value stays as written.
QString fill(const QString& templ, const QStringList& values)
{
    QString out;
    out.reserve(templ.size() + 16 * values.size());
    for (qsizetype i = 0; i < templ.size(); ++i) {
        const QChar c = templ.at(i);
        // A percent sign that no digit follows, or that ends the template, is copied as it is.
        if (c != QLatin1Char('%') || i + 1 >= templ.size() || !templ.at(i + 1).isDigit()) {
            out += c;
            continue;
        }
        qsizetype end = i + 1;
        int number = 0;
        // Takes up to two digits greedily, so "%13px" is value 13 followed by "px". A placeholder
        // directly followed by a literal digit would be misread: "%1" before a "0" is value 10.
        while (end < templ.size() && end < i + 3 && templ.at(end).isDigit())
            number = number * 10 + templ.at(end++).digitValue();
        if (number >= 1 && number <= values.size()) {
            out += values.at(number - 1);
            // The loop's own increment then lands on the first character after the number.
            i = end - 1;
        } else {
            // Only the percent sign is copied here; the digits follow as ordinary characters on
            // the next turns, so "%0" comes out unchanged.
            out += c;
        }
    }
    return out;
}

int alpha_255(int transparency)
{
    // Turns a percentage of transparency into an opacity of 0 to 255. The share taken off is cut
    // to a whole number: 10 gives 25.5, cut to 25, so the alpha is 230.
    return 255 - static_cast<int>(std::trunc(transparency * 2.55));
}

QString rgba_text(const QString& color, const QString& alpha)
{
    // The alpha is passed as text and inserted as written, so callers choose its precision.
    return QStringLiteral("rgba(%1, %2)").arg(rgb_triplet(color), alpha);
}

} // namespace

QString px(double length)
{
    // The result already carries its unit; a template must not add "px" after such a value.
    return QString::number(ui_px(length)) + QStringLiteral("px");
}

// Gives the three decimal channels for use inside rgba(): "#4E6578" becomes "78, 101, 120". Only
// the first six digits count.
QString rgb_triplet(const QString& color)
{
    QString digits = color;
    while (digits.startsWith(QLatin1Char('#')))
        digits.remove(0, 1);
    // The short form doubles each digit: "#abc" is read as aabbcc and gives "170, 187, 204".
    if (digits.size() == 3)
        digits = QString(2, digits[0]) + QString(2, digits[1]) + QString(2, digits[2]);
    QStringList parts;
    for (int position : {0, 2, 4}) {
        bool ok = false;
        const int value = digits.mid(position, 2).toInt(&ok, 16);
        // A pair that is missing or not hexadecimal counts as 0, so an empty colour gives black
        // rather than a broken declaration.
        parts << QString::number(ok ? value : 0);
    }
    return parts.join(QStringLiteral(", "));
}

QString window_alpha_text(int transparency)
{
    // Uses the same rounded alpha as translucent_background(), so painted and styled backgrounds
    // match: 10 gives 230 / 255, written 0.901961. QString::number() writes a decimal point in any
    // locale, as a style sheet needs.
    return QString::number(alpha_255(transparency) / 255.0, 'g', 6);
}

QColor translucent_background(const Theme& theme, int transparency)
{
    QColor color(theme.colors.background);
    color.setAlpha(alpha_255(transparency));
    return color;
}

QColor divider_color(const Theme& theme)
{
    QColor color(theme.colors.text_primary);
    // The same opacity as in divider_rgba(); change both together, or painted and styled dividers
    // will differ.
    color.setAlphaF(0.22f);
    return color;
}

QString divider_rgba(const Theme& theme)
{
    return rgba_text(theme.colors.text_primary, QStringLiteral("0.22"));
}

QString hover_button_style(const Theme& theme)
{
    return fill(sheet({
                    {"QPushButton", {"background: transparent;", "border: none;", "padding: 0px;"}},
                    {"QPushButton:hover", {"background: %1;", "border-radius: %2;"}},
                }),
                {theme.colors.hover, px(10)});
}

QString panel_button_style(const Theme& theme)
{
    // panelOpen is a dynamic property, and Qt does not restyle a widget when one changes, so the
    // button must be polished again after setting it. The property rule weighs the same as the
    // hover rule and comes later, so an open panel's button keeps its accent tint under the
    // pointer.
    return fill(sheet({
                    {"QPushButton", {"background: transparent;", "border: none;"}},
                    {"QPushButton:hover", {"background: %1;", "border-radius: %2;"}},
                    {"QPushButton[panelOpen=\"true\"]", {"background: rgba(%3, 0.18);", "border-radius: %2;"}},
                }),
                {theme.colors.hover, px(6), rgb_triplet(theme.colors.accent)});
}

QString toggle_tool_button_style(const Theme& theme)
{
    // A checked button matches both the hover and the checked rule, and the later checked one
    // wins. The last rule is more specific and gives the hovered checked button a stronger tint;
    // without it hovering would change nothing there.
    return fill(
        sheet({
            {"QToolButton", {"background: transparent;", "border: none;", "border-radius: %1;", "padding: 0px;"}},
            {"QToolButton:hover", {"background: %2;"}},
            {"QToolButton:checked", {"background: rgba(%3, 0.18);"}},
            {"QToolButton:checked:hover", {"background: rgba(%3, 0.28);"}},
        }),
        {px(6), theme.colors.hover, rgb_triplet(theme.colors.accent)});
}

QString scroll_bar_style(const Theme& theme)
{
    // The handle's radius is half the bar's width, which rounds its ends. Zero height removes the
    // arrow buttons, and the transparent pages hide the track on both sides of the handle.
    // Horizontal bars are not covered.
    return fill(sheet({
                    {"QScrollBar:vertical", {"background: transparent;", "width: %1;", "margin: %2 0px;"}},
                    {"QScrollBar::handle:vertical", {"background: %3;", "border-radius: %4;", "min-height: %5;"}},
                    {"QScrollBar::handle:vertical:hover, QScrollBar::handle:vertical:pressed", {"background: %6;"}},
                    {"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical", {"height: 0px;"}},
                    {"QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical", {"background: transparent;"}},
                }),
                {px(6), px(4), theme.colors.text_secondary, px(3), px(24), theme.colors.text_primary});
}

QString history_list_style(const Theme& theme, int transparency)
{
    // Selected and hovered items stay transparent, so this sheet shows neither state. The scroll
    // bar's rules are appended after the filling because they are already filled from their own
    // list, with its own numbers.
    return fill(
               sheet({
                   {"QListWidget",
                    {"background: rgba(%1, %2);", "border: none;", "outline: none;", "color: %3;", "padding: %4 0px;"}},
                   {"QListWidget::item", {"padding: 0px;", "border: none;", "background: transparent;"}},
                   {"QListWidget::item:selected", {"background: transparent;"}},
                   {"QListWidget::item:hover", {"background: transparent;"}},
               }),
               {rgb_triplet(theme.colors.background), window_alpha_text(transparency), theme.colors.text_primary,
                px(4)}) +
           scroll_bar_style(theme);
}

QString emoji_scroll_style(const Theme& theme)
{
    // No placeholders, so nothing is filled. The viewport is named beside the scroll area because
    // it paints its own background and would otherwise cover the transparent one;
    // qt_scrollarea_viewport is the object name Qt gives it.
    return sheet({
               {"QScrollArea#emojiScroll, QScrollArea#emojiScroll > QWidget#qt_scrollarea_viewport",
                {"background: transparent;", "border: none;"}},
           }) +
           scroll_bar_style(theme);
}

QString main_container_style(const Theme& theme, int transparency)
{
    // The frame follows the transparency, while the tooltip gets the plain background colour. The
    // tooltip rule sits here because a tooltip takes its style from the widget it belongs to. The
    // 1px borders do not scale with the interface.
    return fill(
        sheet({
            {"QFrame#mainContainer", {"background: rgba(%1, %2);", "border: 1px solid %3;", "border-radius: %4;"}},
            {"QToolTip",
             {"background: %5;", "color: %6;", "border: 1px solid %3;", "border-radius: %4;", "padding: %7 %8;",
              "font-size: %9;"}},
        }),
        {rgb_triplet(theme.colors.background), window_alpha_text(transparency), theme.colors.border, px(4),
         theme.colors.background, theme.colors.text_primary, px(4), px(8), px(12)});
}

QString bar_style(const Theme& theme, int transparency)
{
    // The selector is a placeholder too, since fill() runs over the whole text: value 4 makes it
    // "#clipboardBar", and the rule reaches only a widget with that object name.
    return fill(sheet({
                    {"#%4", {"background: rgba(%1, %2);", "border-top: 1px solid %3;"}},
                }),
                {rgb_triplet(theme.colors.background), window_alpha_text(transparency), divider_rgba(theme),
                 QStringLiteral("clipboardBar")});
}

QString secondary_bar_style(const Theme& theme, int transparency)
{
    // Shares the object name as well as the look, so a secondary bar must also be called
    // clipboardBar.
    return bar_style(theme, transparency);
}

QString search_box_style(const Theme& theme, bool has_text)
{
    // An empty box gets a faint 7% tint of the text colour and a filled one the theme's hover
    // colour, so the sheet has to be set again when the box changes between empty and filled.
    const QString background =
        has_text ? theme.colors.hover : rgba_text(theme.colors.text_primary, QStringLiteral("0.07"));
    return fill(sheet({
                    {"QFrame#searchBox", {"background: %1;", "border: none;", "border-radius: %5;"}},
                    {"QLineEdit",
                     {"background: transparent;", "border: none;", "color: %2;", "font-size: %3;", "padding: %4;"}},
                    {"QLabel", {"background: transparent;", "border: none;"}},
                }),
                {background, theme.colors.text_primary, px(13), QStringLiteral("0px"), px(6)});
}

QString menu_style(const Theme& theme)
{
    // Value 3 is the corner radius, the menu's padding and the separator's vertical margin at
    // once; changing it moves all three.
    return fill(sheet({
                    {"QMenu", {"background: %1;", "border: 1px solid %2;", "border-radius: %3;", "padding: %3;"}},
                    {"QMenu::item", {"padding: %4 %5;", "color: %6;"}},
                    {"QMenu::item:selected", {"background: %7;"}},
                    // Without its own colour a row that cannot run reads like the others.
                    {"QMenu::item:disabled", {"color: %8;"}},
                    {"QMenu::separator", {"height: 1px;", "background: %2;", "margin: %3 %4;"}},
                }),
                {theme.colors.background, theme.colors.border, px(4), px(8), px(20), theme.colors.text_primary,
                 theme.colors.hover, theme.colors.text_disabled});
}

QString quick_edit_style(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    // The primary button is matched by object name, which outweighs the plain button rules, their
    // hover rule included; it therefore needs a hover rule of its own. Values 10 and 12 are equal
    // but separate: one is a font size, the other a horizontal padding.
    return fill(sheet({
                    {"QuickEditPopup", {"background: %1;", "border: 1px solid %2;", "border-radius: %3;"}},
                    {"QTextEdit",
                     {"background: %1;", "border: 1px solid %4;", "border-radius: %5;", "padding: %5 %6;",
                      "font-size: %7;", "color: %8;"}},
                    {"QTextEdit:focus", {"border-color: %2;"}},
                    {"QLabel", {"color: %9;", "font-size: %10;"}},
                    {"QPushButton",
                     {"background: %11;", "color: %8;", "border: 1px solid %4;", "border-radius: %5;",
                      "padding: %5 %12;", "font-size: %10;"}},
                    {"QPushButton:hover", {"background: %13;"}},
                    {"QPushButton#primary", {"background: %14;", "color: white;", "border: none;"}},
                    {"QPushButton#primary:hover", {"background: %15;"}},
                }),
                {c.background, c.border_focus, px(8), c.border, px(4), px(6), px(13), c.text_primary, c.text_tertiary,
                 px(12), c.background_secondary, px(12), c.hover, c.accent, c.accent_hover});
}

QString pill_button_style(const Theme& theme)
{
    // The name is compared exactly; every theme not called "dark" uses its own accent colours.
    const bool dark = theme.name == QLatin1String("dark");
    const QString fill_color = dark ? QStringLiteral("#4E6578") : theme.colors.accent;
    const QString hover_color = dark ? QStringLiteral("#5C7488") : theme.colors.accent_hover;
    // The border has the fill colour and so is invisible at rest. The hover rule changes only
    // background and text, so the border keeps the resting colour.
    return fill(
        sheet({
            {"QToolButton",
             {"background: %1;", "color: %2;", "border: 1px solid %3;", "border-radius: %4;", "padding: 0px;",
              "font-size: %5;", "font-weight: 500;"}},
            {"QToolButton:hover", {"background: %6;", "color: %7;"}},
        }),
        {fill_color, QStringLiteral("white"), fill_color, px(13), px(12), hover_color, QStringLiteral("white")});
}

QString outlined_tool_button_style(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    // Value 9 is shared by the pressed and the disabled background. A disabled button is not
    // greyed: it takes the accent text and the focus border colour.
    return fill(sheet({
                    {"QToolButton",
                     {"background: %1;", "color: %2;", "border: 1px solid %3;", "border-radius: %4;",
                      "padding: 0px %5;", "font-size: %6;", "text-align: center;"}},
                    {"QToolButton:hover", {"border-color: %7;", "background: %8;"}},
                    {"QToolButton:pressed", {"background: %9;"}},
                    {"QToolButton:disabled", {"background: %9;", "color: %10;", "border-color: %11;"}},
                }),
                {c.background, c.text_primary, c.border, px(13), px(8), px(12), c.text_tertiary, c.hover, c.selected,
                 c.text_accent, c.border_focus});
}

QString text_tool_button_style(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    return fill(sheet({
                    {"QToolButton",
                     {"background: transparent;", "color: %1;", "border: none;", "border-radius: %2;", "padding: 0px;",
                      "font-size: %3;"}},
                    {"QToolButton:hover", {"background: %4;", "color: %5;"}},
                }),
                {c.text_tertiary, px(13), px(16), c.hover, c.text_primary});
}

QString date_edit_style(const Theme& theme, const QString& chevron_path)
{
    const ThemeColors& c = theme.colors;
    // The whole declaration is one value, so a missing chevron, given as an empty path, becomes
    // "image: none;" instead of an empty url().
    const QString arrow_image =
        chevron_path.isEmpty() ? QStringLiteral("image: none;") : QStringLiteral("image: url(%1);").arg(chevron_path);
    // The hasError rule comes after hover and focus, which weigh the same, so the error border
    // stays visible in both states; as a dynamic property it takes effect only after the widget is
    // polished again. The arrow's width and height are bare numbers because the template writes
    // their "px" itself, unlike the values made by px().
    return fill(sheet({
                    {"QDateEdit",
                     {"background: %1;", "color: %2;", "border: 1px solid %3;", "border-radius: %4;",
                      "padding: 0px 0px 0px %5;", "font-size: %6;"}},
                    {"QDateEdit:hover", {"border-color: %7;"}},
                    {"QDateEdit:focus", {"border-color: %8;"}},
                    {"QDateEdit[hasError=\"true\"]", {"border-color: %9;", "background: %10;"}},
                    {"QDateEdit::drop-down",
                     {"subcontrol-origin: padding;", "subcontrol-position: center right;", "width: %11;",
                      "border: none;", "background: transparent;"}},
                    {"QDateEdit::down-arrow", {"%12", "width: %13px;", "height: %14px;"}},
                }),
                {c.background, c.text_primary, c.border, px(13), px(10), px(12), c.text_tertiary, c.border_focus,
                 c.error, c.error_background, px(18), arrow_image, QString::number(ui_px(9)),
                 QString::number(ui_px(6))});
}

QString calendar_style(const Theme& theme)
{
    const ThemeColors& c = theme.colors;
    // The broad "QCalendarWidget QWidget" rule also matches the buttons, menus, spin box and day
    // view inside the calendar, with the same weight as their own rules. It must stay before them,
    // or its background and colour would override theirs.
    return fill(
        sheet({
            {"QCalendarWidget", {"background: %1;", "color: %2;", "border: 1px solid %3;"}},
            {"QCalendarWidget QWidget", {"background: %1;", "color: %2;", "alternate-background-color: %4;"}},
            {"QCalendarWidget QToolButton",
             {"background: transparent;", "color: %2;", "border: none;", "border-radius: %5;", "padding: %5;"}},
            {"QCalendarWidget QToolButton:hover", {"background: %6;"}},
            {"QCalendarWidget QMenu", {"background: %1;", "color: %2;", "border: 1px solid %3;"}},
            {"QCalendarWidget QMenu::item:selected", {"background: %7;", "color: %2;"}},
            {"QCalendarWidget QSpinBox",
             {"background: %1;", "color: %2;", "border: 1px solid %3;", "border-radius: %5;", "padding: %8 %5;"}},
            {"QCalendarWidget QAbstractItemView",
             {"background: %1;", "color: %2;", "selection-background-color: %9;", "selection-color: white;",
              "outline: none;"}},
            {"QCalendarWidget QAbstractItemView:disabled", {"color: %10;"}},
        }),
        {c.background, c.text_primary, c.border, c.background_secondary, px(4), c.hover, c.selected, px(2), c.accent,
         c.text_disabled});
}

} // namespace velqa::clipboard
