/*
 * Turns typing in the field into a ranked popup and a chosen row into a callback. Text changes,
 * clicks, focus and keys lead to show_results, which refills the list, sizes the popup and shows
 * it; results_ stays parallel to the list rows, so a row number is enough to find its entry.
 * Meanwhile load_index_step builds the index a page at a time and calls show_results again while
 * the popup is up or waiting in show_pending_. Keyboard focus stays in the line edit throughout,
 * because losing it hides the popup.
 */
#include "settings_dialog/search/settings_search_box.h"

#include "settings_dialog/search/result_delegate.h"
#include "settings_dialog/search/settings_search_popup.h"
#include "ui/i18n.h"
#include "ui/kit/fluent_icon.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/plain_label.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>

#include <algorithm>

namespace velqa {

namespace {

constexpr const char* kContext = "SettingsDialog";
constexpr int kFieldHeight = 32;
constexpr int kIconLeft = 10;
constexpr int kIconSize = 16;
constexpr int kClearSize = 22;
constexpr int kClearRight = 6;
constexpr int kClearIconSize = 12;
constexpr int kIconTextGap = 6;
constexpr int kPopupGap = 4;
constexpr int kPopupWidth = 480;
constexpr int kPopupMaxHeight = 440;
constexpr int kWindowSpare = 10;
// The tallest result row, by which PageUp and PageDown count a page.
constexpr int kPageRowHeight = 56;
// The line edit's unfocused bottom border, darker than the token border so the field reads.
constexpr auto kLightBottomBorder = "rgba(0, 0, 0, 0.4458)";
constexpr auto kDarkBottomBorder = "rgba(255, 255, 255, 0.5442)";

// %1 to %4 are colours, %5 to %7 pixel sizes, %8 and %9 the accent pair; apply_theme fills them in
// that order, and %8 serves both the selection and the focus border.
const QString kLineEditSheet = QStringLiteral(
    "\n            QLineEdit#SettingsSearchEdit { background: %1; color: %2; border: 1px solid %3; border-bottom: 1px "
    "solid %4;\n                border-radius: %5px; padding: 0 %6px; font-size: %7px; selection-background-color: "
    "%8; selection-color: %9; }\n            QLineEdit#SettingsSearchEdit:focus { border-bottom: 2px solid %8; "
    "padding-bottom: 0; }\n        ");

// isAncestorOf is false for the widget itself, hence the separate comparison. A null container
// holds nothing.
bool is_inside(const QWidget* widget, const QWidget* container)
{
    return container && (widget == container || container->isAncestorOf(widget));
}

QString badge_text(const SettingsSearchEntry& entry)
{
    return entry.kind == SettingsSearchEntry::page ? tr("Page", kContext) : entry.path;
}

} // namespace

SettingsSearchBox::SettingsSearchBox(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(dialog_px(4), 0, dialog_px(4), 0);

    line_edit_ = new LineEdit(this, false);
    line_edit_->setObjectName(QStringLiteral("SettingsSearchEdit"));
    line_edit_->setFixedHeight(dialog_px(kFieldHeight));
    line_edit_->setPlaceholderText(velqa::tr("Search settings", kContext));

    icon_label_ = new PlainLabel(line_edit_);
    // Clicks on the icon fall through to the line edit beneath it.
    icon_label_->setAttribute(Qt::WA_TransparentForMouseEvents);

    clear_button_ = new QToolButton(line_edit_);
    clear_button_->setObjectName(QStringLiteral("SettingsSearchClear"));
    // Were the button to take focus, the line edit's FocusOut would hide the popup on the click.
    clear_button_->setFocusPolicy(Qt::NoFocus);
    clear_button_->setCursor(Qt::ArrowCursor);
    clear_button_->hide();
    connect(clear_button_, &QToolButton::clicked, line_edit_, &QLineEdit::clear);

    layout->addWidget(line_edit_);
    setFocusProxy(line_edit_);
    line_edit_->installEventFilter(this);
    place_decorations();

    connect(line_edit_, &QLineEdit::textChanged, this, &SettingsSearchBox::on_text_changed);
    apply_theme();
    follow_theme(this, [this] { apply_theme(); });
}

SettingsSearchBox::~SettingsSearchBox()
{
    remove_application_filter();
}

void SettingsSearchBox::apply_theme()
{
    const UIThemeTokens& tokens = theme_tokens();
    const IconArg search_icon = FluentIcon::Search;
    const IconArg close_icon = FluentIcon::Close;
    const int icon = dialog_px(kIconSize);
    // Rendered for the label's device pixel ratio, so the icon stays sharp on a high-density
    // screen.
    icon_label_->setPixmap(tinted_fluent_icon(&search_icon, tokens.text_secondary)
                               .pixmap(QSize(icon, icon), icon_label_->devicePixelRatioF()));
    clear_button_->setIcon(tinted_fluent_icon(&close_icon, tokens.text_secondary));
    clear_button_->setIconSize(QSize(dialog_px(kClearIconSize), dialog_px(kClearIconSize)));
    clear_button_->setStyleSheet(
        QStringLiteral("QToolButton#SettingsSearchClear { border: none; background: transparent; border-radius: "
                       "%1px; }QToolButton#SettingsSearchClear:hover { background: %2; }")
            .arg(dialog_px(6))
            .arg(tokens.subtle_fill_hover));
    line_edit_->setStyleSheet(kLineEditSheet
                                  .arg(tokens.control_fill, tokens.text_primary, tokens.control_stroke,
                                       QString::fromLatin1(tokens.mode == 2 ? kDarkBottomBorder : kLightBottomBorder))
                                  .arg(dialog_px(4))
                                  .arg(dialog_px(8))
                                  .arg(dialog_px(14))
                                  .arg(tokens.accent_fill, tokens.text_on_accent));
    // The popup is made on the first search, so there is none yet when the constructor calls this;
    // a popup made later themes itself.
    if (popup_)
        popup_->apply_theme();
}

// The icon and clear button are children of the line edit outside any layout, so this runs again
// at each resize of the field. Before scaling, the icon covers x 10 to 26, while the text margin
// of 16 + 6 = 22 plus the sheet's padding of 8 starts the text near 30, clear of it.
void SettingsSearchBox::place_decorations()
{
    const int w = line_edit_->width();
    const int h = line_edit_->height();
    const int icon = dialog_px(kIconSize);
    const int clear = dialog_px(kClearSize);
    icon_label_->setGeometry(dialog_px(kIconLeft), (h - icon) / 2, icon, icon);
    clear_button_->setGeometry(w - clear - dialog_px(kClearRight), (h - clear) / 2, clear, clear);
    line_edit_->setTextMargins(icon + dialog_px(kIconTextGap), 0, clear, 0);
}

void SettingsSearchBox::on_text_changed(const QString& text)
{
    // Blank text counts here but not below: three spaces show the clear button yet open no popup.
    clear_button_->setVisible(!text.isEmpty());
    if (!text.trimmed().isEmpty()) {
        // Goes first because it sets loading_ at once; otherwise show_results would announce an
        // empty result before any page had been built.
        ensure_index_loading();
        show_results();
    } else {
        hide_popup();
    }
}

void SettingsSearchBox::show_results()
{
    // Also true when the window has destroyed an earlier popup, since popup_ then reads null.
    if (!popup_) {
        popup_ = new SettingsSearchPopup(window());
        popup_->hide();
        connect(popup_->list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem* item) { choose_result(popup_->list->row(item)); });
    }
    refresh_results();
    if (results_.empty() && loading_) {
        // The pages still being built may yet match; the popup waits for the next step.
        show_pending_ = true;
        popup_->hide();
        return;
    }
    show_pending_ = false;
    // Comes after refresh_results, because the height is measured from the rows just filled in.
    position_popup();
    popup_->show();
    popup_->raise();
    install_application_filter();
}

// Ranks the index again and refills the list. When only the index has grown, the user's selection
// follows its entry: if row 2 was selected and a new page puts a better match above it, row 3 is
// selected afterwards. A changed query starts again at row 0.
void SettingsSearchBox::refresh_results()
{
    QListWidget* list = popup_->list;
    // Read before list->clear(), which drops the current row, and before results_ is replaced.
    const int current = list->currentRow();
    bool remembered = false;
    QPointer<QWidget> kept_target;
    QString kept_key;
    if (line_edit_->text() == last_query_ && current >= 0 && current < static_cast<int>(results_.size())) {
        remembered = true;
        kept_target = results_[current].target;
        kept_key = results_[current].page_key;
    }
    last_query_ = line_edit_->text();
    results_ = entry_source ? rank_search_entries(entry_source(), last_query_) : std::vector<SettingsSearchEntry>{};

    list->clear();
    for (const SettingsSearchEntry& entry : results_) {
        auto* item = new QListWidgetItem(list);
        item->setData(kResultTitleRole, entry.title);
        item->setData(kResultBadgeRole, badge_text(entry));
        item->setData(kResultDescriptionRole, entry.description);
        item->setData(Qt::ToolTipRole, entry.description);
    }
    if (!results_.empty()) {
        int row = 0;
        if (remembered) {
            for (int i = 0; i < static_cast<int>(results_.size()); ++i) {
                if (results_[i].target == kept_target && results_[i].page_key == kept_key)
                    row = i;
            }
        }
        list->setCurrentRow(row);
    }
    list->setVisible(!results_.empty());
    popup_->empty_area->setVisible(results_.empty());
}

// Hangs the popup under the box, in window coordinates. Before scaling, a box 260 wide at x 12 in
// a window 700 wide gets min(480, 700 - 12 - 10) = 480; in a window 450 wide it gets 428. The
// outer max keeps a size from going negative when the window is too small.
void SettingsSearchBox::position_popup()
{
    if (!popup_)
        return;
    QWidget* top = window();
    const QPoint origin = mapTo(top, QPoint(0, height() + dialog_px(kPopupGap)));
    const int spare = dialog_px(kWindowSpare);
    const int width =
        std::max(0, std::min(std::max(this->width(), dialog_px(kPopupWidth)), top->width() - origin.x() - spare));
    // Needs the final width, since the wrapped empty-state text grows taller as it narrows.
    const int height = std::max(
        0, std::min({popup_->content_height(width), dialog_px(kPopupMaxHeight), top->height() - origin.y() - spare}));
    popup_->setGeometry(origin.x(), origin.y(), width, height);
}

void SettingsSearchBox::choose_result(int row)
{
    if (row < 0 || row >= static_cast<int>(results_.size()))
        return;
    // A copy, so the callback may cause results_ to be rebuilt without losing the entry it is
    // working on.
    const SettingsSearchEntry chosen = results_[row];
    // Without this, a later loading step could bring the popup back.
    show_pending_ = false;
    popup_->hide();
    remove_application_filter();
    if (on_entry_chosen)
        on_entry_chosen(chosen);
}

void SettingsSearchBox::hide_popup()
{
    show_pending_ = false;
    if (popup_)
        popup_->hide();
    remove_application_filter();
}

void SettingsSearchBox::ensure_index_loading()
{
    // Runs once per box. While load_step is unset neither flag changes, so a later focus or
    // keystroke tries again.
    if (loading_ || loaded_ || !load_step)
        return;
    loading_ = true;
    // Going through the event loop lets typing and painting happen between pages, and the timer is
    // dropped if the box is destroyed first.
    QTimer::singleShot(0, this, &SettingsSearchBox::load_index_step);
}

void SettingsSearchBox::load_index_step()
{
    const bool built = load_step && load_step();
    if (!built) {
        // The flags change before show_results below, so a search still without matches stops
        // waiting and shows the empty state. With three pages left, steps one to three return true
        // and the fourth ends the loading.
        loading_ = false;
        loaded_ = true;
    }
    // A popup the user has dismissed is neither visible nor pending, so loading does not reopen
    // it.
    if ((popup_ && popup_->isVisible()) || show_pending_)
        show_results();
    if (built)
        QTimer::singleShot(0, this, &SettingsSearchBox::load_index_step);
}

bool SettingsSearchBox::eventFilter(QObject* watched, QEvent* event)
{
    // While the application filter is installed, an event for the line edit comes here twice,
    // first through the application and then through the object's own filter, unless the first
    // pass returns true. The arrow and page keys therefore must be consumed, or one press would
    // move two rows.
    if (watched == line_edit_)
        return line_edit_event(event);
    return application_event(watched, event);
}

bool SettingsSearchBox::line_edit_event(QEvent* event)
{
    const bool shown = popup_ && popup_->isVisible();
    const bool has_query = !line_edit_->text().trimmed().isEmpty();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        // A click in a field that already has focus brings no FocusIn, so a dismissed popup is
        // reopened here.
        if (!shown && line_edit_->hasFocus() && has_query)
            show_results();
        return false;
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Escape undoes one thing per press: it hides the popup, then clears the text, and on an
        // empty field passes on to whoever handles it next.
        if (key == Qt::Key_Escape) {
            if (shown) {
                hide_popup();
                return true;
            }
            if (line_edit_->text().isEmpty())
                return false;
            line_edit_->clear();
            return true;
        }
        const bool navigation = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up ||
                                key == Qt::Key_Down || key == Qt::Key_PageUp || key == Qt::Key_PageDown;
        if (!navigation)
            return false;
        // With the popup hidden, these keys only reopen it. They are consumed even without a
        // query, so Return does not travel on to the dialog.
        if (!shown) {
            if (has_query)
                show_results();
            return true;
        }
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            choose_result(popup_->list->currentRow());
        else if (key == Qt::Key_Up || key == Qt::Key_Down)
            move_current_row(key == Qt::Key_Up ? -1 : 1);
        else
            move_current_row(key == Qt::Key_PageUp ? -page_step() : page_step());
        return true;
    }
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Returning from another window or from a closed menu is not a wish to search, so the
        // popup stays down.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            ensure_index_loading();
            if (has_query)
                show_results();
        }
        return false;
    }
    case QEvent::FocusOut:
        hide_popup();
        return false;
    case QEvent::Resize:
        place_decorations();
        return false;
    default:
        return false;
    }
}

bool SettingsSearchBox::application_event(QObject* watched, QEvent* event)
{
    // The application filter sees the events of all objects in the GUI thread, so this test comes
    // first.
    if (!popup_ || !popup_->isVisible())
        return false;
    // A press may also be delivered to a QWindow, which the cast below must not touch.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (!is_inside(widget, popup_) && !is_inside(widget, line_edit_))
            hide_popup();
    } else if (event->type() == QEvent::Resize && watched == window()) {
        position_popup();
    }
    // Nothing is consumed: an outside click hides the popup and still reaches the widget under it.
    return false;
}

void SettingsSearchBox::move_current_row(int step)
{
    QListWidget* list = popup_->list;
    if (list->count() == 0)
        return;
    // The selection stops at the ends instead of wrapping: in a list of five, Down on row 4 stays
    // there, and PageUp from row 3 lands on 0.
    const int row = std::clamp(list->currentRow() + step, 0, list->count() - 1);
    list->setCurrentRow(row);
    list->scrollToItem(list->item(row), QAbstractItemView::EnsureVisible);
}

int SettingsSearchBox::page_step() const
{
    // At full height, before scaling, 440 less two margins of 6 leaves 428, and 428 / 56 gives 7
    // rows. A very low popup still moves by one.
    return std::max(1, popup_->list->viewport()->height() / dialog_px(kPageRowHeight));
}

void SettingsSearchBox::install_application_filter()
{
    if (filter_installed_ || !qApp)
        return;
    qApp->installEventFilter(this);
    filter_installed_ = true;
}

void SettingsSearchBox::remove_application_filter()
{
    if (!filter_installed_)
        return;
    if (qApp)
        qApp->removeEventFilter(this);
    filter_installed_ = false;
}

} // namespace velqa
