#include "clipboard/history_window_parts.h"

#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_style_sheets.h"
#include "clipboard/clipboard_window.h"
#include "clipboard/emoji_images.h"
#include "clipboard/emoji_page.h"
#include "clipboard/group_bar.h"
#include "clipboard/history_search_row.h"
#include "clipboard/preview_popup.h"
#include "clipboard/selection_bar.h"
#include "clipboard/selection_manager.h"
#include "clipboard/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QListWidget>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

constexpr const char* kHistoryPartsContext = "ClipboardWindow";

int window_opacity()
{
    return ToolSettingsManager::instance()->clipboard_window_opacity();
}

} // namespace

HistoryWindowParts::HistoryWindowParts(ClipboardWindow* window, QStackedWidget* stack, QBoxLayout* row,
                                       QWidget* content, QBoxLayout* column, QHBoxLayout* search_row)
    : QObject(window), window_(window), stack_(stack)
{
    const Theme& theme = window->theme();
    group_bar_ = new GroupBar(window->controller(), theme,
                              ToolSettingsManager::instance()->clipboard_group_bar_position(), content);
    connect(group_bar_, &GroupBar::group_switched, this, [this](std::optional<qint64> group) {
        leave_emoji_page();
        group_bar_->set_current_group(group);
        window_->search()->update_filter_type_button();
        window_->list()->viewport()->update();
    });
    connect(group_bar_, &GroupBar::close_requested, window, &QWidget::hide);
    connect(group_bar_, &GroupBar::manage_groups_requested, window, &ClipboardWindow::open_manage_groups);
    connect(group_bar_, &GroupBar::edit_group_requested, window, &ClipboardWindow::open_manage_group);
    group_bar_->set_host_layouts(row, content, column);

    // Between the filter row and the search row: the marks' actions sit right above the box
    // whose Enter pastes them.
    selection_bar_ = new SelectionBar(content);
    column->insertWidget(column->indexOf(search_row->parentWidget()), selection_bar_);
    connect(selection_bar_, &SelectionBar::paste_requested, window, [window] { window->paste_selection(); });
    connect(selection_bar_, &SelectionBar::save_requested, window, &ClipboardWindow::save_marked_items);
    connect(selection_bar_, &SelectionBar::more_requested, this, &HistoryWindowParts::show_marked_menu);
    connect(selection_bar_, &SelectionBar::exit_requested, window, [window] { window->selection()->clear_marks(); });
    connect(window->selection(), &SelectionManager::marks_changed, selection_bar_, &SelectionBar::set_count);
    connect(window->selection(), &SelectionManager::request_group_switch, group_bar_, &GroupBar::switch_group);

    emoji_toggle_ = new QToolButton(search_row->parentWidget());
    emoji_toggle_->setCheckable(true);
    emoji_toggle_->setFocusPolicy(Qt::NoFocus);
    emoji_toggle_->setCursor(Qt::PointingHandCursor);
    // Beside the filter toggle it shares its look with; the settings button closes the row.
    search_row->insertWidget(search_row->indexOf(window->search()->menu_button()), emoji_toggle_);
    connect(emoji_toggle_, &QToolButton::clicked, this, [this](bool on) {
        if (on)
            enter_emoji_page();
        else
            leave_emoji_page();
    });

    connect(ThemeManager::instance(), &ThemeManager::theme_changed, this, [this](const Theme& chosen) {
        window_->set_theme(chosen);
        apply_theme(chosen);
    });
    connect(ThemeManager::instance(), &ThemeManager::opacity_changed, this, [this] { apply_theme(window_->theme()); });
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, [this] {
        group_bar_->update_layout();
        if (emoji_page_)
            emoji_page_->rescale();
        apply_theme(window_->theme());
    });
    apply_theme(theme);
    retranslate();
}

bool HistoryWindowParts::emoji_mode() const
{
    return emoji_page_ && stack_->currentWidget() == emoji_page_;
}

EmojiPage* HistoryWindowParts::ensure_emoji_page()
{
    if (emoji_page_)
        return emoji_page_;
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    emoji_page_ = new EmojiPage(window_->theme(), stack_);
    emoji_page_->set_recent(settings->clipboard_emoji_recent());
    emoji_page_->apply_theme(window_->theme(), window_opacity());
    emoji_page_->set_search_input(window_->search()->edit());
    emoji_page_->set_strip_visible(settings->clipboard_emoji_strip_open());
    connect(emoji_page_, &EmojiPage::emoji_activated, this, &HistoryWindowParts::paste_emoji);
    connect(emoji_page_, &EmojiPage::clear_search_requested, window_->search()->edit(), &QLineEdit::clear);
    connect(emoji_page_, &EmojiPage::text_typed, this, [this](const QString& text) {
        window_->search()->edit()->setFocus(Qt::OtherFocusReason);
        window_->search()->edit()->insert(text);
    });
    connect(emoji_page_, &EmojiPage::switch_group_requested, group_bar_, &GroupBar::switch_group);
    emoji_idle_ = new QTimer(this);
    emoji_idle_->setSingleShot(true);
    emoji_idle_->setInterval(kEmojiIdleReleaseMs);
    connect(emoji_idle_, &QTimer::timeout, this, [this] {
        if (emoji_page_)
            emoji_page_->images()->release();
    });
    stack_->addWidget(emoji_page_);
    return emoji_page_;
}

void HistoryWindowParts::enter_emoji_page()
{
    EmojiPage* page = ensure_emoji_page();
    if (!emoji_mode()) {
        window_->selection()->clear_marks();
        // A row's preview would stay over the page, and a search typed just before would
        // still reach the history once the page took the box.
        PreviewPopup::instance()->hide_preview();
        window_->search()->stop_search_delay();
        window_->controller()->set_search_text(QString());
        page->warm_recent_images();
        stack_->setCurrentWidget(page);
        window_->search()->edit()->clear();
        page->set_search_text(QString());
    }
    window_->search()->update_search_mode();
    page->focus_grid();
}

void HistoryWindowParts::show_marked_menu()
{
    // The menu opens where the "···" button is, in the list's coordinates like every item menu.
    const QToolButton* more = selection_bar_->more_button();
    window_->show_marked_context_menu(window_->selection()->marked_ids(),
                                      window_->list()->mapFromGlobal(more->mapToGlobal(QPoint(0, 0))));
}

void HistoryWindowParts::set_strip_open(bool open)
{
    ToolSettingsManager::instance()->set_value(QStringLiteral("clipboard_emoji_strip_open"), open);
    if (emoji_page_)
        emoji_page_->set_strip_visible(open);
}

void HistoryWindowParts::leave_emoji_page()
{
    if (!emoji_mode()) {
        emoji_toggle_->setChecked(false);
        return;
    }
    stack_->setCurrentWidget(window_->list());
    window_->search()->edit()->clear();
    window_->search()->update_search_mode();
    window_->list()->setFocus(Qt::OtherFocusReason);
}

bool HistoryWindowParts::handle_emoji_key(int key, bool search_key)
{
    if (search_key) {
        if (window_->search()->edit()->hasFocus())
            emoji_page_->focus_grid();
        else
            window_->search()->edit()->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Escape) {
        if (!emoji_page_->clear_cursor())
            leave_emoji_page();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return emoji_page_->handle_navigation_key(key, false);
    return false;
}

bool HistoryWindowParts::take_search_text(const QString& text)
{
    if (!emoji_mode())
        return false;
    emoji_page_->set_search_text(text);
    return true;
}

void HistoryWindowParts::paste_emoji(const QString& emoji)
{
    emoji_page_->record_recent(emoji);
    ToolSettingsManager::instance()->store_value(QStringLiteral("clipboard/emoji_recent"), emoji_page_->recent());
    window_->controller()->paste_text_unrecorded(emoji);
}

QString HistoryWindowParts::group_bar_style(const Theme& theme) const
{
    // The line faces the content: below the bar at the top, beside it at a side.
    QString side = QStringLiteral("border-bottom:");
    if (group_bar_->position() == QLatin1String("left"))
        side = QStringLiteral("border-right:");
    else if (group_bar_->position() == QLatin1String("right"))
        side = QStringLiteral("border-left:");
    return bar_style(theme, window_opacity()).replace(QLatin1String("border-top:"), side);
}

void HistoryWindowParts::apply_theme(const Theme& theme)
{
    group_bar_->set_theme(theme);
    group_bar_->setStyleSheet(group_bar_style(theme));
    selection_bar_->apply_theme(theme);
    if (emoji_page_)
        emoji_page_->apply_theme(theme, window_opacity());
    // The icon's colour follows the checked state: the window tints it with the filter toggle.
    emoji_toggle_->setStyleSheet(toggle_tool_button_style(theme));
    emoji_toggle_->setFixedSize(ui_px(32), ui_px(32));
    emoji_toggle_->setIconSize(QSize(ui_px(16), ui_px(16)));
}

void HistoryWindowParts::retranslate()
{
    emoji_toggle_->setToolTip(velqa::tr("Emoji", kHistoryPartsContext));
    selection_bar_->retranslate();
    if (emoji_page_)
        emoji_page_->retranslate();
}

void HistoryWindowParts::on_shown()
{
    if (emoji_idle_)
        emoji_idle_->stop();
    group_bar_->refresh();
    if (ToolSettingsManager::instance()->clipboard_emoji_recent().isEmpty())
        return;
    QTimer::singleShot(400, this, [this] {
        if (window_->isVisible() && !emoji_mode())
            ensure_emoji_page()->warm_recent_images();
    });
}

void HistoryWindowParts::on_settings_changed(const QSet<QString>& keys)
{
    if (keys.contains(QStringLiteral("clipboard_group_bar_position")))
        group_bar_->set_position(ToolSettingsManager::instance()->clipboard_group_bar_position());
    if (keys.contains(QStringLiteral("clipboard_group_bar_position")) ||
        keys.contains(QStringLiteral("clipboard_window_opacity")))
        apply_theme(window_->theme());
}

void HistoryWindowParts::on_hidden()
{
    if (emoji_idle_)
        emoji_idle_->start();
    leave_emoji_page();
}

} // namespace velqa::clipboard
