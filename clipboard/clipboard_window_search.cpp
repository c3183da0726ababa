// The history window's search row and filter row: the paused search, the content-type menu, the
// date range, opening and closing the filters, and the focus switch between search and list.
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/history_filters.h"
#include "clipboard/history_window_parts.h"
#include "clipboard/selection_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"

#include <QAction>
#include <QDateEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

const char* const kSearchContext = "ClipboardWindow";

void mark_error(QDateEdit* edit, bool error)
{
    edit->setProperty("hasError", error);
    edit->style()->unpolish(edit);
    edit->style()->polish(edit);
}

} // namespace

void ClipboardWindow::on_search_text_changed(const QString& text)
{
    update_search_box_style(!text.isEmpty());
    clear_button_->setVisible(!text.isEmpty());
    // The emoji page filters at once; its search never reaches the history.
    if (!parts_->take_search_text(text))
        search_delay_->restart();
}

void ClipboardWindow::set_filter_type(int index)
{
    chosen_filter_type_ = index;
    for (int i = 0; i < filter_type_actions_.size(); ++i)
        filter_type_actions_[i]->setChecked(i == index);
    update_filter_type_button();
}

void ClipboardWindow::apply_filter_type(int index)
{
    set_filter_type(index);
    controller_->set_kind_filter(filter_type_id(index));
}

void ClipboardWindow::update_filter_type_button()
{
    if (!filter_type_button_)
        return;
    const EffectiveFilterType shown = effective_filter_type(controller_->current_filter_rule(), chosen_filter_type_);
    filter_type_button_->setText(filter_type_label(shown.index));
    filter_type_button_->setEnabled(!shown.fixed);
    filter_type_button_->setToolTip(filter_type_tool_tip(shown.fixed));
}

void ClipboardWindow::validate_date_range()
{
    const bool accepted = controller_->set_date_range_text(date_range_text(start_date_->date(), end_date_->date()));
    mark_error(start_date_, !accepted);
    mark_error(end_date_, !accepted);
}

void ClipboardWindow::reset_filter_dates()
{
    const auto [start, end] = default_filter_dates(QDate::currentDate());
    start_date_->setDate(start);
    end_date_->setDate(end);
    mark_error(start_date_, false);
    mark_error(end_date_, false);
}

void ClipboardWindow::set_filters_open(bool open)
{
    if (!open) {
        reset_filter_dates();
        set_filter_type(0);
        controller_->clear_filters();
    }
    filters_open_ = open;
    update_search_mode();
}

void ClipboardWindow::update_search_mode()
{
    // On the emoji page the search box serves the page (no filters, its arrows are not the
    // list's) and the filter toggle shows or hides the page's category strip instead.
    const bool emoji = parts_ && parts_->emoji_mode();
    filter_row_->setVisible(!emoji && filters_open_);
    search_edit_->setPlaceholderText(tr(emoji ? "Search emoji" : "Search", kSearchContext));
    selection_->search_keys_enabled = !emoji;
    if (parts_)
        parts_->emoji_toggle()->setChecked(emoji);
    if (emoji) {
        const bool strip_open = ToolSettingsManager::instance()->clipboard_emoji_strip_open();
        filter_toggle_->setChecked(strip_open);
        filter_toggle_->setToolTip(tr(strip_open ? "Hide categories" : "Show categories", kSearchContext));
    } else {
        filter_toggle_->setChecked(filters_open_);
        filter_toggle_->setToolTip(tr(filters_open_ ? "Close filters" : "Open filters", kSearchContext));
    }
    apply_toggle_icons();
}

void ClipboardWindow::on_filter_toggle_clicked(bool on)
{
    if (!parts_->emoji_mode()) {
        set_filters_open(on);
        return;
    }
    parts_->set_strip_open(on);
    update_search_mode();
}

void ClipboardWindow::toggle_focus()
{
    if (!search_edit_->hasFocus()) {
        search_edit_->setFocus(Qt::ShortcutFocusReason);
        return;
    }
    list_->setFocus(Qt::ShortcutFocusReason);
    if (selection_->cursor_row() < 0)
        selection_->set_cursor_row(0);
}

} // namespace velqa::clipboard
