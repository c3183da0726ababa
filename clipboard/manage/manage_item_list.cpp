#include "clipboard/manage/manage_item_list.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/group_row_cache.h"
#include "clipboard/manage/hint_label.h"
#include "clipboard/manage/manage_context.h"
#include "clipboard/manage/manage_group_list.h"
#include "clipboard/manage/manage_item_list_model.h"
#include "clipboard/manage/manage_row_delegates.h"
#include "clipboard/manage/reorder_list_view.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_scale_manager.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

namespace velqa::clipboard {

namespace {

constexpr int kItemListFilterGroupType = 3;
constexpr qint64 kItemListGroupLimit = 100000;
const IconArg kItemListSearchIcon = FluentIcon::Search;

bool item_list_row_matches(const QModelIndex& entry, const QString& needle)
{
    const QString haystack =
        entry.data(Qt::DisplayRole).toString() + QLatin1Char(' ') + entry.data(kContentTextRole).toString();
    return haystack.indexOf(needle, 0, Qt::CaseInsensitive) >= 0;
}

QString item_count_text(qint64 count)
{
    return velqa::tr_n("%n item(s)", "ManageDialog", int(std::min<qint64>(count, std::numeric_limits<int>::max())));
}

} // namespace

ManageItemList::ManageItemList(ClipboardManager* store, QObject* parent) : QObject(parent), store_(store) {}

QWidget* ManageItemList::build(QWidget* parent)
{
    auto* column = new QWidget(parent);
    column->setObjectName(QStringLiteral("ManageListColumn"));
    column->setFixedWidth(dialog_px(340));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(dialog_px(16), dialog_px(18), dialog_px(16), dialog_px(12));
    layout->setSpacing(dialog_px(10));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(dialog_px(4), 0, 0, 0);
    header->setSpacing(dialog_px(6));
    auto* titles = new QVBoxLayout;
    titles->setSpacing(dialog_px(2));
    title_label_ =
        make_styled_label(column, 20, false, QStringLiteral("font-family: %1;").arg(ui_font_family_css), true);
    count_label_ = make_styled_label(column, 12, true);
    titles->addWidget(title_label_);
    titles->addWidget(count_label_);
    header->addLayout(titles, 1);
    edit_button_ = new TransparentPushButton(manage_tr("Edit"), column, FluentIcon::Edit);
    edit_button_->setToolTip(manage_tr("Edit Group"));
    edit_button_->setCursor(Qt::PointingHandCursor);
    header->addWidget(edit_button_, 0, Qt::AlignTop);
    layout->addLayout(header);

    auto* search = new LineEdit(column);
    search->setPlaceholderText(manage_tr("Search title or content"));
    search->setClearButtonEnabled(true);
    search_action_ = search->addAction(QIcon(), QLineEdit::LeadingPosition);
    search_edit_ = search;
    layout->addWidget(search_edit_);
    add_button_ = new QPushButton(QStringLiteral("+  ") + manage_tr("Add Content"), column);
    add_button_->setObjectName(QStringLiteral("ManageAddButton"));
    add_button_->setCursor(Qt::PointingHandCursor);
    layout->addWidget(add_button_);

    stack_ = new QStackedWidget(column);
    rows_ = new ManageItemListModel;
    list_ = new ReorderListView(rows_, stack_);
    list_->setObjectName(QStringLiteral("ManageItemList"));
    list_->setItemDelegate(new ContentRowDelegate(list_));
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Every row has the painter's one height, so a group of 100 000 items is laid out without
    // asking each row.
    list_->setUniformItemSizes(true);
    empty_label_ = make_styled_label(stack_, 12, true, QStringLiteral("padding: %1px;").arg(dialog_px(24)));
    empty_label_->setAlignment(Qt::AlignCenter);
    empty_label_->setWordWrap(true);
    stack_->addWidget(list_);
    stack_->addWidget(empty_label_);
    layout->addWidget(stack_, 1);

    reorder_hint_label_ = make_styled_label(column, 12, true);
    reorder_hint_label_->setText(manage_tr("Drag or press Alt+Up/Down to reorder"));
    reorder_hint_label_->setAlignment(Qt::AlignCenter);
    layout->addWidget(reorder_hint_label_, 0);
    connect(search_edit_, &QLineEdit::textChanged, this, &ManageItemList::apply_search_filter);
    return column;
}

QPushButton* ManageItemList::edit_button() const
{
    return edit_button_;
}

void ManageItemList::update_controls(const std::optional<ClipboardGroup>& group)
{
    const bool filter = group && group->group_type == kItemListFilterGroupType;
    edit_button_->setVisible(group.has_value());
    add_button_->setVisible(!filter);
    add_button_->setEnabled(group && !filter);
    search_edit_->setVisible(!filter);
    search_edit_->setEnabled(group && !filter);
}

void ManageItemList::clear_rows()
{
    const QSignalBlocker blocker(list_);
    rows_->clear();
    rows_hidden_ = false;
}

void ManageItemList::show_group(const std::optional<ClipboardGroup>& group)
{
    update_controls(group);
    clear_rows();
    shown_group_ = group ? std::optional<qint64>(group->id) : std::nullopt;
    if (!group) {
        title_label_->setText(manage_tr("No Group"));
        count_label_->clear();
        show_empty_state(manage_tr("Create a group on the left first"));
        return;
    }
    title_label_->setText(manage_group_label(*group));
    if (group->group_type == kItemListFilterGroupType) {
        count_label_->clear();
        show_empty_state(manage_tr("Filter groups store no content; they show the clipboard history that "
                                   "matches the chosen type and source app"));
        return;
    }
    {
        const QSignalBlocker blocker(list_);
        rows_->fill(store_, store_->group_item_ids(group->id, kItemListGroupLimit));
    }
    group_count_ = list_->row_count();
    store_counted_ = false;
    apply_search_filter(search_edit_->text());
    if (group_count_ >= kItemListGroupLimit)
        count_past_list(group->id);
}

void ManageItemList::count_past_list(qint64 group_id)
{
    // Counting a group of millions walks its index: a stretch of a second and more that the GUI
    // thread would stand still for, at every import's end among others.
    auto* counting = new QFutureWatcher<std::optional<qint64>>(this);
    connect(counting, &QFutureWatcherBase::finished, this, [this, counting, group_id] {
        counting->deleteLater();
        const std::optional<qint64> counted = counting->result();
        if (shown_group_ != group_id || !counted)
            return;
        group_count_ = std::max<qint64>(*counted, list_->row_count());
        store_counted_ = true;
        if (search_edit_->text().trimmed().isEmpty())
            count_label_->setText(item_count_text(group_count_));
    });
    ClipboardManager* store = store_;
    counting->setFuture(QtConcurrent::run([store, group_id] { return store->group_item_count(group_id); }));
}

void ManageItemList::show_new_group_hint()
{
    edit_button_->hide();
    add_button_->show();
    add_button_->setEnabled(false);
    search_edit_->show();
    search_edit_->setEnabled(false);
    clear_rows();
    shown_group_.reset();
    count_label_->clear();
    title_label_->setText(manage_tr("New Group"));
    show_empty_state(manage_tr("Save the new group first, then add content to it"));
}

void ManageItemList::release()
{
    clear_rows();
}

void ManageItemList::apply_search_filter(const QString& text)
{
    if (!shown_group_)
        return;
    const QString needle = text.trimmed();
    const int rows = list_->row_count();
    if (rows == 0) {
        show_empty_state(manage_tr("No content in this group yet"));
        return;
    }
    // A search matches every row's title and text: their records come in one read, not a
    // stretch at a time.
    if (!needle.isEmpty() && rows_->records())
        rows_->records()->load_all();
    // Without a needle every row shows; a list with no hidden row (one just filled) needs no pass.
    int visible = rows;
    if (!needle.isEmpty() || rows_hidden_) {
        visible = 0;
        for (int row = 0; row < rows; ++row) {
            // Without a needle a row's title and text are not worked out for it.
            const bool shown = needle.isEmpty() || item_list_row_matches(list_->row_index(row), needle);
            // Only rows whose state changes: setRowHidden relays the whole list out each time.
            if (list_->isRowHidden(row) == shown)
                list_->setRowHidden(row, !shown);
            visible += shown ? 1 : 0;
        }
        rows_hidden_ = visible < rows;
    }
    if (needle.isEmpty()) {
        // A group past what the list holds is counted by the store, on a worker: the label waits
        // for it rather than show the list's number.
        if (group_count_ >= kItemListGroupLimit && !store_counted_)
            count_label_->clear();
        else
            count_label_->setText(item_count_text(group_count_));
    } else {
        count_label_->setText(velqa::tr_n("{visible} of %n item(s)", "ManageDialog", rows)
                                  .replace(QLatin1String("{visible}"), QString::number(visible)));
    }
    list_->set_reorder_enabled(needle.isEmpty());
    reorder_hint_label_->setVisible(needle.isEmpty());
    if (visible > 0)
        stack_->setCurrentWidget(list_);
    else
        show_empty_state(manage_tr("No matching content"));
}

void ManageItemList::clear_search()
{
    if (search_edit_->text().isEmpty())
        return;
    const QSignalBlocker blocker(search_edit_);
    search_edit_->clear();
}

void ManageItemList::show_empty_state(const QString& text)
{
    empty_label_->setText(text);
    stack_->setCurrentWidget(empty_label_);
    reorder_hint_label_->hide();
}

void ManageItemList::apply_theme(const UIThemeTokens& tokens)
{
    search_action_->setIcon(tinted_fluent_icon(&kItemListSearchIcon, tokens.text_secondary));
}

const ClipboardItem* ManageItemList::record(qint64 item_id) const
{
    GroupRowCache* records = rows_->records();
    return records ? records->row(item_id) : nullptr;
}

void ManageItemList::mark_current(qint64 item_id)
{
    if (const int row = list_->row_of_id(item_id); row >= 0 && row != list_->current_row()) {
        const QSignalBlocker blocker(list_);
        list_->set_current_row(row);
    }
}

void ManageItemList::scroll_to(qint64 item_id)
{
    if (const int row = list_->row_of_id(item_id); row >= 0)
        list_->scrollTo(list_->row_index(row), QAbstractItemView::EnsureVisible);
}

} // namespace velqa::clipboard
