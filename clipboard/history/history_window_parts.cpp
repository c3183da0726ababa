/*
 * Builds the group bar and the selection bar at once and the emoji page on first need, and turns
 * their signals into calls on the host. Which page the stack shows is the sole record of emoji
 * mode, so entering and leaving switch the stack before they tell the host and clear the shared
 * search box. Theme, opacity and scale changes all end in apply_theme(), which restyles whatever
 * exists. Showing and hiding the window stop and start a timer that releases the emoji images
 * after a long idle time.
 */
#include "clipboard/history/history_window_parts.h"

#include "clipboard/emoji/emoji_images.h"
#include "clipboard/emoji/emoji_page.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/group_bar.h"
#include "clipboard/history/history_part_hosts.h"
#include "clipboard/history/preview_popup.h"
#include "clipboard/history/selection_bar.h"
#include "clipboard/theme/clipboard_style_sheets.h"
#include "clipboard/theme/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "ui/kit/inputs.h"
#include "ui/ui_scale_manager.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>

namespace velqa::clipboard {

namespace {

// Read from the settings on each call, so a restyle picks up a changed opacity without any copy to
// keep in step.
int window_opacity()
{
    return ToolSettingsManager::instance()->clipboard_window_opacity();
}

} // namespace

HistoryWindowParts::HistoryWindowParts(HistoryPartsHost& host, ClipboardController* controller, const Theme& theme,
                                       const HistoryPartsPlace& place, QObject* parent)
    : QObject(parent), host_(host), controller_(controller), theme_(theme), stack_(place.stack), list_(place.list),
      search_edit_(place.search_edit)
{
    group_bar_ = new GroupBar(controller_, theme_, ToolSettingsManager::instance()->clipboard_group_bar_position(),
                              place.content);
    // The emoji page is left first, so the list is back in the stack before the host is told to
    // show the group. Outside emoji mode that step does nothing.
    connect(group_bar_, &GroupBar::group_switched, this, [this](std::optional<qint64> group) {
        leave_emoji_page();
        group_bar_->set_current_group(group);
        host_.group_shown();
    });
    connect(group_bar_, &GroupBar::close_requested, this, [this] { host_.hide_window(); });
    connect(group_bar_, &GroupBar::manage_groups_requested, this, [this] { host_.open_manage_groups(); });
    group_bar_->set_host_layouts(place.row, place.content, place.column);

    // Between the filter row and the search row: the marks' actions sit right above the box
    // whose Enter pastes them.
    selection_bar_ = new SelectionBar(place.content);
    // The bar takes the search row's index and pushes the row down by one: a search row at index 2
    // moves to 3.
    place.column->insertWidget(place.column->indexOf(place.search_row), selection_bar_);
    connect(selection_bar_, &SelectionBar::paste_requested, this, [this] { host_.paste_marked(); });
    connect(selection_bar_, &SelectionBar::save_requested, this, [this] { host_.save_marked(); });
    connect(selection_bar_, &SelectionBar::more_requested, this, [this] {
        // The menu opens where the "···" button is.
        host_.show_marked_menu(selection_bar_->more_button()->mapToGlobal(QPoint(0, 0)));
    });
    connect(selection_bar_, &SelectionBar::exit_requested, this, [this] { host_.clear_marks(); });

    connect(ThemeManager::instance(), &ThemeManager::theme_changed, this, &HistoryWindowParts::apply_theme);
    // The theme itself is unchanged here; running it again rebuilds the sheets with the new
    // opacity.
    connect(ThemeManager::instance(), &ThemeManager::opacity_changed, this, [this] { apply_theme(theme_); });
    connect(UIScaleManager::instance(), &UIScaleManager::scale_changed, this, [this] {
        group_bar_->update_layout();
        if (emoji_page_)
            emoji_page_->rescale();
        apply_theme(theme_);
    });
    apply_theme(theme_);
    retranslate();
}

// Derived from the stack and not from a flag, so it flips exactly at setCurrentWidget(). Before
// the page is first made it is false.
bool HistoryWindowParts::emoji_mode() const
{
    return emoji_page_ && stack_->currentWidget() == emoji_page_;
}

// Creates the page once and returns the same one afterwards. It joins the stack without being
// shown, so the page can also be prepared ahead of time.
EmojiPage* HistoryWindowParts::ensure_emoji_page()
{
    if (emoji_page_)
        return emoji_page_;
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    emoji_page_ = new EmojiPage(theme_, stack_);
    emoji_page_->set_recent(settings->clipboard_emoji_recent());
    emoji_page_->apply_theme(theme_, window_opacity());
    emoji_page_->set_search_input(search_edit_);
    emoji_page_->set_strip_visible(settings->clipboard_emoji_strip_open());
    connect(emoji_page_, &EmojiPage::emoji_activated, this, &HistoryWindowParts::paste_emoji);
    connect(emoji_page_, &EmojiPage::clear_search_requested, search_edit_, &QLineEdit::clear);
    // Text typed on the page goes to the search box: the focus moves there and the text is
    // inserted at the box's cursor, so typing simply carries on.
    connect(emoji_page_, &EmojiPage::text_typed, this, [this](const QString& text) {
        search_edit_->setFocus(Qt::OtherFocusReason);
        search_edit_->insert(text);
    });
    connect(emoji_page_, &EmojiPage::switch_group_requested, group_bar_, &GroupBar::switch_group);
    emoji_idle_ = new QTimer(this);
    emoji_idle_->setSingleShot(true);
    // 1,800,000 ms is 30 minutes. on_hidden() starts the countdown and on_shown() stops it; when
    // it runs out only the images are released and the page itself stays.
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
        host_.clear_marks();
        // A row's preview would stay over the page, and a search typed just before would still
        // reach the history once the page took the box (the search row drops it when told).
        PreviewPopup::instance()->hide_preview();
        // Resets the history's search while the list is still the current page.
        controller_->pages().set_search_text(QString());
        page->warm_recent_images();
        stack_->setCurrentWidget(page);
        // The host is told before the box is cleared, so the text change that clearing causes
        // already counts as the page's and not as a history search.
        host_.emoji_page_shown(true);
        search_edit_->clear();
        // Clearing a box that is already empty signals no change, so the page's own search is
        // reset explicitly.
        page->set_search_text(QString());
    } else {
        // Already showing: the host is told again, and the search text and the page's state are
        // kept.
        host_.emoji_page_shown(true);
    }
    page->focus_grid();
}

void HistoryWindowParts::set_strip_open(bool open)
{
    // Saved even when no page exists yet; ensure_emoji_page() reads the setting when it makes one.
    ToolSettingsManager::instance()->set_value(QStringLiteral("clipboard_emoji_strip_open"), open);
    if (emoji_page_)
        emoji_page_->set_strip_visible(open);
}

// Does nothing outside emoji mode, so callers need not check. The order mirrors entering: the
// stack switches, the host hears of it, and only then is the box cleared, so that change belongs
// to the list again.
void HistoryWindowParts::leave_emoji_page()
{
    if (!emoji_mode())
        return;
    stack_->setCurrentWidget(list_);
    host_.emoji_page_shown(false);
    search_edit_->clear();
    list_->setFocus(Qt::OtherFocusReason);
}

// Needs the page to exist. With search_key set, key is ignored and the call is always consumed.
bool HistoryWindowParts::handle_emoji_key(int key, bool search_key)
{
    if (search_key) {
        if (search_edit_->hasFocus())
            emoji_page_->focus_grid();
        else
            search_edit_->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (key == Qt::Key_Escape) {
        // With a cursor on the grid, the first Escape only clears it and the second one leaves the
        // page.
        if (!emoji_page_->clear_cursor())
            leave_emoji_page();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        return emoji_page_->handle_navigation_key(key, false);
    return false;
}

void HistoryWindowParts::set_emoji_search(const QString& text)
{
    if (emoji_mode())
        emoji_page_->set_search_text(text);
}

// By value: recording the emoji rebuilds the page's grid, whose cells a caller may hand in.
void HistoryWindowParts::paste_emoji(QString emoji)
{
    // Recorded before recent() is read, so the list that gets stored already includes this emoji.
    emoji_page_->record_recent(emoji);
    ToolSettingsManager::instance()->store_value(QStringLiteral("clipboard/emoji_recent"), emoji_page_->recent());
    controller_->paste().paste_text_unrecorded(emoji);
}

QString HistoryWindowParts::group_bar_style(const Theme& theme) const
{
    // The line faces the content: below the bar at the top, beside it at a side.
    QString side = QStringLiteral("border-bottom:");
    if (group_bar_->position() == QLatin1String("left"))
        side = QStringLiteral("border-right:");
    else if (group_bar_->position() == QLatin1String("right"))
        side = QStringLiteral("border-left:");
    // Relies on bar_style() writing its line as "border-top:"; that text is swapped for the chosen
    // side. A bar at "left" gets "border-right:", and a position that is neither left nor right
    // keeps "border-bottom:".
    return bar_style(theme, window_opacity()).replace(QLatin1String("border-top:"), side);
}

// Also called with theme_ itself to restyle after an opacity, scale or position change; the
// assignment then changes nothing.
void HistoryWindowParts::apply_theme(const Theme& theme)
{
    theme_ = theme;
    group_bar_->set_theme(theme_);
    group_bar_->setStyleSheet(group_bar_style(theme_));
    selection_bar_->apply_theme(theme_);
    if (emoji_page_)
        emoji_page_->apply_theme(theme_, window_opacity());
}

void HistoryWindowParts::retranslate()
{
    selection_bar_->retranslate();
    if (emoji_page_)
        emoji_page_->retranslate();
}

void HistoryWindowParts::on_shown()
{
    // Stopped so that the images are not released while the window is in use.
    if (emoji_idle_)
        emoji_idle_->stop();
    group_bar_->refresh();
    if (ToolSettingsManager::instance()->clipboard_emoji_recent().isEmpty())
        return;
    // By the time this fires the window may have been hidden or the page opened, so both are
    // checked again. It may create the page, but does not switch to it.
    QTimer::singleShot(400, this, [this] {
        if (stack_->window()->isVisible() && !emoji_mode())
            ensure_emoji_page()->warm_recent_images();
    });
}

void HistoryWindowParts::on_settings_changed(const QSet<QString>& keys)
{
    // The position is set before the restyle below, because the sheet chooses its border side from
    // the bar's current position.
    if (keys.contains(QStringLiteral("clipboard_group_bar_position")))
        group_bar_->set_position(ToolSettingsManager::instance()->clipboard_group_bar_position());
    if (keys.contains(QStringLiteral("clipboard_group_bar_position")) ||
        keys.contains(QStringLiteral("clipboard_window_opacity")))
        apply_theme(theme_);
}

void HistoryWindowParts::on_hidden()
{
    // The timer exists only once the page has been made. Starting it again restarts the full
    // interval.
    if (emoji_idle_)
        emoji_idle_->start();
    leave_emoji_page();
}

} // namespace velqa::clipboard
