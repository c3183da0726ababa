/*
 * Builds the panels' style sheets as plain strings, with sizes from the UI scale and colours from
 * the theme and accent at the time of the call. A sheet is thus a snapshot and has to be built and
 * set again when any of these change. The panel sheet takes in the combo rules on request, and
 * those end with the drop-down list's rules, which can also be fetched alone. Slate tints are
 * written for the light card and turned by themed_panel_sheet().
 */
#include "toolbar/panel_style.h"

#include "toolbar/panel_helpers.h"
#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"

#include <QFrame>

namespace velqa {

namespace {

QString checked_background()
{
    const QColor accent = theme_color();
    return QStringLiteral("rgba(%1, %2, %3, 0.3)").arg(accent.red()).arg(accent.green()).arg(accent.blue());
}

QString combo_rules(int min_width, int max_width)
{
    // Equal minimum and maximum heights fix the combo's height. The popup rules are joined after
    // the last arg(), so their text is not searched for placeholders.
    return QStringLiteral("QComboBox { border: none; background: transparent; min-height: %1px; max-height: %1px; "
                          "min-width: %2px; max-width: %3px; font-family: %4; font-size: %5px; color: %6; } "
                          "QComboBox::drop-down { width: 0px; border: none; } "
                          "QComboBox::down-arrow { image: none; width: 0px; height: 0px; } ")
               .arg(ui_px(26))
               .arg(ui_px(min_width))
               .arg(ui_px(max_width))
               .arg(panel_font_family)
               .arg(ui_px(12))
               .arg(panel_text_color()) +
           combo_popup_style_sheet();
}

} // namespace

QString rgba_css(const QColor& color)
{
    // The spacing matters: themed_panel_sheet() finds "rgba(15, 23, 42," in this output, so a
    // slate with alpha 30 becomes "rgba(255, 255, 255, 30)" on the dark card.
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QString combo_popup_style_sheet()
{
    QString sheet = themed_panel_sheet(
        QStringLiteral("QComboBox QAbstractItemView { border: 1px solid %1; background: white; "
                       "selection-background-color: %2; selection-color: %3; font-family: %4; font-size: %5px; "
                       "color: %3; outline: none; padding: %6px; } "
                       "QComboBox QAbstractItemView::item { padding: %7px %8px; min-height: %9px; color: %3; "
                       "background: white; } "
                       "QComboBox QAbstractItemView::item:hover { background-color: %10; } "
                       "QComboBox QAbstractItemView::item:selected { background-color: %2; color: %3; } ")
            .arg(rgba_css(QColor(15, 23, 42, 30)), checked_background(), panel_text_color(), panel_font_family)
            .arg(ui_px(12))
            .arg(ui_px(2))
            .arg(ui_px(3))
            .arg(ui_px(6))
            .arg(ui_px(18))
            .arg(rgba_css(QColor(15, 23, 42, 15))));
    // themed_panel_sheet() does not touch white, so the list's background is swapped here. The
    // searched text must match both "background: white;" rules above, semicolon included.
    if (panel_theme_dark())
        sheet.replace(QStringLiteral("background: white;"), QStringLiteral("background: #2b2f37;"));
    return sheet;
}

QString build_panel_style_sheet(bool with_combo, int combo_min_width, int combo_max_width)
{
    const QString combo = with_combo ? combo_rules(combo_min_width, combo_max_width) : QString();
    // The :checked rule follows :hover and :pressed, so at equal specificity the accent wins on a
    // checked button under the mouse. The combo text goes in as the last argument, after which
    // nothing scans it for placeholders; without a combo it is empty and both widths are ignored.
    return themed_panel_sheet(
        QStringLiteral("QWidget { background-color: transparent; border: none; } "
                       "QPushButton { background-color: transparent; border: none; border-radius: %1px; "
                       "padding: %2px; font-family: %3; font-size: %4px; color: %5; } "
                       "QPushButton:hover { background-color: rgba(15, 23, 42, 0.06); } "
                       "QPushButton:pressed { background-color: rgba(15, 23, 42, 0.12); } "
                       "QPushButton:checked { background-color: %6; } "
                       "QLabel { color: %5; background-color: transparent; border: none; font-family: %3; "
                       "font-size: %4px; } "
                       "QFrame#separator { background-color: %7; margin: %8px 0px; border: none; } %9")
            .arg(ui_px(8))
            .arg(ui_px(2))
            .arg(panel_font_family)
            .arg(ui_px(12))
            .arg(panel_text_color(), checked_background(), rgba_css(QColor(15, 23, 42, 30)))
            .arg(ui_px(3))
            .arg(combo));
}

QFrame* make_panel_separator()
{
    // Created without a parent: the caller owns it until a layout or parent widget adopts it.
    auto* separator = new QFrame;
    // The name ties the line to the QFrame#separator rule in build_panel_style_sheet(), which
    // gives it its colour and margins.
    separator->setObjectName(QStringLiteral("separator"));
    separator->setFrameShape(QFrame::VLine);
    separator->setFixedWidth(1);
    return separator;
}

} // namespace velqa
