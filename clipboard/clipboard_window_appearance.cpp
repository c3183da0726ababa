// The history window's look: the theme's colours on its surfaces with the opacity setting as the
// background's transparency, the interface scale on every length, the language on the dates.
// Without a compositor the surfaces stay opaque with square corners: translucent pixels would
// come out black.
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_item_delegate.h"
#include "clipboard/clipboard_style_sheets.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/history_window_parts.h"
#include "clipboard/item_row_assets.h"
#include "core/global_constants.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

// Builds a style sheet colour from a hex colour and an alpha from 0 to 255. The alpha is written
// as that integer, so 204 gives "rgba(r, g, b, 204)", about 80 % opaque.
QString rgba(const QString& hex, int alpha)
{
    const QColor color = color_from_hex(hex, alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

// Takes unscaled lengths and scales them here; a caller that passes a ui_px value would scale it
// twice.
void set_fixed(QWidget* widget, int width, int height)
{
    widget->setFixedSize(ui_px(width), ui_px(height));
}

// Size is unscaled, as in set_fixed. Ratio is the screen's device pixel ratio, which gives the
// pixmap enough physical pixels to stay sharp on a high-density screen.
QPixmap icon_pixmap(FluentIcon icon, const QString& color, int size, qreal ratio)
{
    // The tinting function takes a pointer, so the icon needs a named local that lives through the
    // call.
    const IconArg arg = icon;
    return tinted_fluent_icon(&arg, color).pixmap(QSize(ui_px(size), ui_px(size)), ratio);
}

} // namespace

// The member is set first because apply_theme and the functions under it read theme_, not an
// argument.
void ClipboardWindow::set_theme(const Theme& theme)
{
    theme_ = theme;
    apply_theme();
}

// Repaints the window from theme_. The sheets built here hold ui_px results as plain numbers, so
// after a change of interface scale this has to run again before fonts and corners follow.
void ClipboardWindow::apply_theme()
{
    delegate_->set_theme(theme_);
    apply_surface_styles();
    // The box's border depends on whether a search is typed, so the present text is checked rather
    // than assumed empty.
    update_search_box_style(!search_edit_->text().isEmpty());
    const qreal ratio = devicePixelRatioF();
    // A label's pixmap is a finished image: it keeps the colour and pixel ratio it was made with
    // until this line runs again.
    search_icon_->setPixmap(icon_pixmap(FluentIcon::Search, theme_.colors.text_tertiary, 16, ratio));
    filter_toggle_->setStyleSheet(toggle_tool_button_style(theme_));
    apply_toggle_icons();
    apply_menu_button_style();
    apply_filter_menu_style();
    date_dash_->setStyleSheet(QStringLiteral("background: transparent; border: none; color: %1; font-size: %2px;")
                                  .arg(theme_.colors.text_secondary)
                                  .arg(ui_px(12)));
    // Rebuilding also resets the selection manager, so a theme change does not carry the list's
    // cursor and marks over.
    rebuild_list();
    log_debug(LogMessage("主题已切换到: {theme_name}", {{QStringLiteral("theme_name"), theme_.name}}),
              QStringLiteral("Clipboard"));
}

// The colour is chosen from the checked state at the time of the call: accent when checked,
// secondary text otherwise. A toggle that changes state later keeps its old tint until this runs
// again.
void ClipboardWindow::apply_toggle_icons()
{
    const auto tint = [this](QToolButton* toggle, FluentIcon icon) {
        const IconArg arg = icon;
        toggle->setIcon(
            tinted_fluent_icon(&arg, toggle->isChecked() ? theme_.colors.text_accent : theme_.colors.text_secondary));
    };
    tint(filter_toggle_, FluentIcon::Filter);
    // The theme can be applied while parts_ is still null; the emoji toggle is then left out.
    if (parts_)
        tint(parts_->emoji_toggle(), FluentIcon::Emoji);
}

void ClipboardWindow::apply_filter_menu_style()
{
    // The menu is a child of the filter row, so the row's and the content's sheets reach it; their
    // transparent background would leave a popup without an alpha channel unpainted (black) but
    // for the row under the pointer. Its own sheet paints it, and the palette fills the corners
    // that the rounded border leaves.
    QPalette palette = filter_type_menu_->palette();
    // This is the theme's plain background without the opacity setting, because the popup is meant
    // to be opaque.
    palette.setColor(QPalette::Window, QColor(theme_.colors.background));
    filter_type_menu_->setPalette(palette);
    // Makes Qt fill the widget with the palette's Window colour before the menu paints itself,
    // which is what puts colour behind the rounded corners.
    filter_type_menu_->setAutoFillBackground(true);
    filter_type_menu_->setAttribute(Qt::WA_TranslucentBackground, false);
    filter_type_menu_->setStyleSheet(menu_style(theme_));
    // Its entries follow the interface scale like the filter row's own texts.
    QFont font = filter_type_menu_->font();
    font.setPixelSize(ui_px(13));
    filter_type_menu_->setFont(font);
}

void ClipboardWindow::apply_menu_button_style()
{
    menu_button_->setStyleSheet(panel_button_style(theme_));
    const IconArg icon = FluentIcon::Setting;
    menu_button_->setIcon(tinted_fluent_icon(&icon, theme_.colors.text_secondary));
}

// Styles the container, the list and the two bars. It is separate from apply_theme so that a
// change of opacity can restyle these surfaces without touching icons and menus.
void ClipboardWindow::apply_surface_styles()
{
    // With compositing, an opacity setting of 20 gives 255 * 80 / 100 = 204. Multiplying before
    // dividing keeps the integer result from collapsing to 0. A setting of 130 is clamped to 100
    // and gives alpha 0; without compositing the alpha stays 255.
    const ThemeColors& c = theme_.colors;
    // The opacity setting is the share of see-through: 20 leaves the background at 80 %.
    const int alpha = compositing_ ? 255 * (100 - std::clamp(opacity_, 0, 100)) / 100 : 255;
    const int radius = compositing_ ? ui_px(8) : 0;
    // The rule names the object, so other frames inside the container do not get its border. Only
    // the container's background carries the alpha; the tooltip takes the plain colour and stays
    // readable at a high transparency.
    main_container_->setStyleSheet(
        QStringLiteral("QFrame#mainContainer { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "QToolTip { background: %4; color: %5; border: 1px solid %2; border-radius: 4px;"
                       " padding: 4px 8px; font-size: %6px; }")
            .arg(rgba(c.background, alpha), c.border)
            .arg(radius)
            .arg(c.background, c.text_primary)
            .arg(ui_px(12)));
    // Item padding, borders and state backgrounds are switched off because the delegate draws the
    // rows; a style's own hover or selection fill would show beside the delegate's cursor and
    // marks.
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none;"
                                        " color: %1; }"
                                        "QListWidget::item, QListWidget::item:hover, QListWidget::item:selected"
                                        " { padding: 0; border: none; background: transparent; }")
                             .arg(c.text_primary));
    // Both bars share this sheet. Markers are filled by number, not by place in the text: %6, the
    // font size, stands before %4 and %5 but is filled last. The hover colour takes the same alpha
    // as the container.
    const QString bar = QStringLiteral("QWidget#clipboardBar { background: transparent; border-top: 1px solid %1; }"
                                       "QToolButton { background: transparent; border: none; border-radius: %2px;"
                                       " color: %3; font-size: %6px; }"
                                       "QToolButton:hover, QToolButton:checked { background: %4; }"
                                       "QToolButton:disabled { color: %5; }")
                            .arg(c.divider)
                            .arg(ui_px(4))
                            .arg(c.text_secondary, rgba(c.hover, alpha), c.text_disabled)
                            .arg(ui_px(12));
    search_row_->setStyleSheet(bar);
    // The arg calls bind to the second literal alone, since a member call comes before the plus;
    // bar is already filled in. %10 is used three times, for the font size and for both sides of
    // the arrow. The hasError rule matches a dynamic property, which Qt looks at again when the
    // widget is polished, not when the property changes.
    filter_row_->setStyleSheet(
        bar + QStringLiteral("QDateEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                             " padding: 0 %5px; font-size: %10px; }"
                             "QDateEdit[hasError=\"true\"] { border: 1px solid %6; background: %7; }"
                             "QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: right center;"
                             " width: %8px; border: none; background: transparent; }"
                             "QDateEdit::down-arrow { image: url(%9); width: %10px; height: %10px; }")
                  .arg(c.background, c.text_primary, c.border)
                  .arg(ui_px(4))
                  .arg(ui_px(4))
                  .arg(c.error, c.error_background)
                  .arg(ui_px(18))
                  .arg(fluent_icon_path(FluentIcon::DateTime))
                  .arg(ui_px(12)));
}

// The caller passes has_text, and a box with text keeps the focus border colour as a sign that a
// search is active. The radius of 15 is half the height of 30 set in apply_scale, which makes the
// ends round, so the two numbers belong together.
void ClipboardWindow::update_search_box_style(bool has_text)
{
    const ThemeColors& c = theme_.colors;
    search_box_->setStyleSheet(
        QStringLiteral("QFrame#searchBox { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "QLineEdit { background: transparent; border: none; color: %4; font-size: %5px; }"
                       "QPushButton { background: transparent; border: none; color: %6; }")
            .arg(c.background_tertiary, has_text ? c.border_focus : c.border)
            .arg(ui_px(15))
            .arg(c.text_primary)
            .arg(ui_px(13))
            .arg(c.text_tertiary));
}

// Sets sizes, margins and spacing from unscaled lengths, so it can be run again after a change of
// scale without adding up. Font sizes and corner radii are not set here; they sit in the style
// sheets.
void ClipboardWindow::apply_scale()
{
    // The height has to hold the controls and the margins: 36 less 4 above and 4 below leaves 28
    // for controls 26 high.
    filter_row_->setFixedHeight(ui_px(36));
    filter_row_->layout()->setContentsMargins(ui_px(8), ui_px(4), ui_px(8), ui_px(4));
    filter_row_->layout()->setSpacing(ui_px(4));
    set_fixed(start_date_, 108, 26);
    set_fixed(end_date_, 108, 26);
    set_fixed(apply_dates_button_, 36, 26);
    set_fixed(filter_type_button_, 80, 26);
    set_fixed(close_filters_button_, 26, 26);
    // Likewise 46 less 6 and 6 leaves 34, enough for the buttons of 32 and the search box of 30.
    search_row_->setFixedHeight(ui_px(46));
    search_row_->layout()->setContentsMargins(ui_px(8), ui_px(6), ui_px(6), ui_px(6));
    search_row_->layout()->setSpacing(ui_px(4));
    search_box_->setFixedHeight(ui_px(30));
    search_box_->layout()->setContentsMargins(ui_px(10), 0, ui_px(6), 0);
    search_box_->layout()->setSpacing(ui_px(8));
    set_fixed(search_icon_, 16, 16);
    set_fixed(clear_button_, 20, 20);
    set_fixed(filter_toggle_, 32, 32);
    filter_toggle_->setIconSize(QSize(ui_px(16), ui_px(16)));
    set_fixed(menu_button_, 32, 32);
    menu_button_->setIconSize(QSize(ui_px(16), ui_px(16)));
    setMinimumSize(ui_px(390), ui_px(400));
}

// Codes are compared exactly, case included. A code that matches none of the four, an empty one
// among them, gets Chinese as used in China.
QLocale interface_locale(const QString& language_code)
{
    if (language_code == QLatin1String("ja"))
        return QLocale(QLocale::Japanese, QLocale::Japan);
    if (language_code == QLatin1String("ko"))
        return QLocale(QLocale::Korean, QLocale::SouthKorea);
    if (language_code == QLatin1String("en"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    if (language_code == QLatin1String("zh_TW"))
        return QLocale(QLocale::Chinese, QLocale::Taiwan);
    return QLocale(QLocale::Chinese, QLocale::China);
}

void ClipboardWindow::update_date_locale()
{
    const QLocale locale = interface_locale(current_language_code());
    for (QDateEdit* edit : {start_date_, end_date_}) {
        // A date edit that has not been created yet is skipped, so this may run early.
        if (!edit)
            continue;
        edit->setLocale(locale);
        // The popup calendar is a widget of its own and needs the locale too, for its month and
        // day names. Qt returns null here when the edit has no calendar popup.
        if (QCalendarWidget* calendar = edit->calendarWidget())
            calendar->setLocale(locale);
    }
}

// Applies the settings named in keys. The blocks are independent, so one call may do several of
// them; image size and display lines together rebuild the list twice.
void ClipboardWindow::on_settings_changed(const QSet<QString>& keys)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    if (keys.contains(QStringLiteral("clipboard_show_metadata"))) {
        const bool show = settings->clipboard_show_metadata();
        settings->set_value(QStringLiteral("clipboard_show_metadata"), show);
        delegate_->show_metadata = show;
        // With several lines per row the metadata can change row heights, so the rows are laid out
        // again; one-line rows need just the repaint below.
        if (settings->clipboard_display_lines() > 1)
            list_->doItemsLayout();
        list_->viewport()->update();
    }
    if (keys.contains(QStringLiteral("clipboard_image_size"))) {
        const QString size = settings->clipboard_image_size();
        settings->set_value(QStringLiteral("clipboard_image_size"), size);
        // The mode must be set before the rebuild, because rebuild_list reads it to decide whether
        // rows have one uniform height.
        delegate_->image_size_mode = image_size_mode(size);
        rebuild_list();
    }
    if (keys.contains(QStringLiteral("clipboard_display_lines")))
        apply_display_lines(settings->clipboard_display_lines());
    // The setting concerns the plain history, so nothing is reloaded while a group is shown.
    if (keys.contains(QStringLiteral("clipboard_hide_grouped_in_history")) && !controller_->current_group())
        controller_->reload();
    parts_->on_settings_changed(keys);
}

} // namespace velqa::clipboard
