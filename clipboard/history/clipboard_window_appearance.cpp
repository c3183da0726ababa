// The history window's look: the theme's colours on its surfaces with the opacity setting as the
// background's transparency, the interface scale on every length, the language on the dates.
// Without a compositor the surfaces stay opaque with square corners: translucent pixels would
// come out black.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/history/history_search_row.h"
#include "clipboard/history/history_window_parts.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/theme/clipboard_style_sheets.h"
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
#include <QMenu>
#include <QPushButton>
#include <QToolButton>

namespace velqa::clipboard {

// Carries the current theme, opacity, scale and changed settings into the window's parts. A new
// theme goes to the item delegate first, then into the style sheets, and the rows are rebuilt
// last. Opacity takes effect through the alpha worked out in apply_surface_styles, which the
// container and the search row share. Changed settings arrive as a set of keys only, so the values
// themselves are read back from the settings manager.
void ClipboardWindow::set_theme(const Theme& theme)
{
    theme_ = theme;
    apply_theme();
}

void ClipboardWindow::apply_theme()
{
    delegate_->set_theme(theme_);
    apply_surface_styles();
    rebuild_list();
    log_debug(LogMessage("主题已切换到: {theme_name}", {{QStringLiteral("theme_name"), theme_.name}}),
              QStringLiteral("Clipboard"));
}

void ClipboardWindow::apply_surface_styles()
{
    // A setting of 50 gives 255 * 50 / 100 = 127, cut to a whole number; the clamp keeps the alpha
    // within 0 to 255 whatever was stored.
    const ThemeColors& c = theme_.colors;
    // The opacity setting is the share of see-through: 20 leaves the background at 80 %.
    const int alpha = compositing_ ? 255 * (100 - std::clamp(opacity_, 0, 100)) / 100 : 255;
    const int radius = compositing_ ? ui_px(8) : 0;
    // Each arg call fills the lowest place markers still left, so the order of the calls must
    // follow the numbering. The tooltip takes the plain background colour without the alpha and
    // stays opaque.
    main_container_->setStyleSheet(
        QStringLiteral("QFrame#mainContainer { background: %1; border: 1px solid %2; border-radius: %3px; }"
                       "QToolTip { background: %4; color: %5; border: 1px solid %2; border-radius: 4px;"
                       " padding: 4px 8px; font-size: %6px; }")
            .arg(rgba_text(c.background, alpha), c.border)
            .arg(radius)
            .arg(c.background, c.text_primary)
            .arg(ui_px(12)));
    // Normal, hovered and selected rows are given the same bare look, so the sheet adds no
    // highlight of its own.
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; border: none; outline: none;"
                                        " color: %1; }"
                                        "QListWidget::item, QListWidget::item:hover, QListWidget::item:selected"
                                        " { padding: 0; border: none; background: transparent; }")
                             .arg(c.text_primary));
    search_->apply_theme(theme_, alpha);
}

void ClipboardWindow::apply_scale()
{
    search_->apply_scale();
    setMinimumSize(ui_px(390), ui_px(400));
}

// The keys are tested independently, so one call may handle several. The settings panel also calls
// this directly after storing a new image size.
void ClipboardWindow::on_settings_changed(const QSet<QString>& keys)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    if (keys.contains(QStringLiteral("clipboard_show_metadata"))) {
        const bool show = settings->clipboard_show_metadata();
        settings->set_value(QStringLiteral("clipboard_show_metadata"), show);
        delegate_->show_metadata = show;
        // update() alone repaints rows at the sizes already laid out; doItemsLayout has them laid
        // out again.
        if (settings->clipboard_display_lines() > 1)
            list_->doItemsLayout();
        list_->viewport()->update();
    }
    if (keys.contains(QStringLiteral("clipboard_image_size"))) {
        const QString size = settings->clipboard_image_size();
        settings->set_value(QStringLiteral("clipboard_image_size"), size);
        delegate_->image_size_mode = image_size_mode(size);
        rebuild_list();
    }
    if (keys.contains(QStringLiteral("clipboard_display_lines")))
        apply_display_lines(settings->clipboard_display_lines());
    // No current group means the history itself is listed; with a group open this setting leaves
    // the list alone.
    if (keys.contains(QStringLiteral("clipboard_hide_grouped_in_history")) && !controller_->pages().current_group())
        controller_->pages().reload();
    parts_->on_settings_changed(keys);
}

} // namespace velqa::clipboard
