#pragma once
// The manage dialog's middle column: the current group's title and item count, the search, the
// Add Content button, and the list of the group's items (or a note when there is none to show)
// with the reorder hint under it. It owns the list's rows and the records read for them; the
// dialog wires the list's clicks, moves and menus. GUI thread.

#include "ui/ui_theme_tokens.h"

#include <QObject>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;

namespace velqa {
class TransparentPushButton;
} // namespace velqa

namespace velqa::clipboard {

class ClipboardManager;
class ManageItemListModel;
class ReorderListView;
struct ClipboardGroup;
struct ClipboardItem;

class ManageItemList : public QObject {
    Q_OBJECT
  public:
    ManageItemList(ClipboardManager* store, QObject* parent);

    QWidget* build(QWidget* parent);
    // The group's items (ids only: each row reads its record when first shown), else the note of
    // a filter group or of no group; the search text then applies again.
    void show_group(const std::optional<ClipboardGroup>& group);
    // While a new group is unsaved: no rows, and the note that it must be saved first.
    void show_new_group_hint();
    // Drops the rows and the records read for them.
    void release();
    void apply_search_filter(const QString& text);
    // The search emptied without filtering again: the next fill shows every row.
    void clear_search();
    void show_empty_state(const QString& text);
    void apply_theme(const UIThemeTokens& tokens);
    // The record of one of the rows; null when the list holds no such row.
    const ClipboardItem* record(qint64 item_id) const;
    // The item's row becomes current without the list reporting it.
    void mark_current(qint64 item_id);
    void scroll_to(qint64 item_id);

    ReorderListView* list() const { return list_; }
    QLineEdit* search_edit() const { return search_edit_; }
    QLabel* title_label() const { return title_label_; }
    QLabel* count_label() const { return count_label_; }
    QLabel* empty_label() const { return empty_label_; }
    QLabel* reorder_hint_label() const { return reorder_hint_label_; }
    QStackedWidget* stack() const { return stack_; }
    QPushButton* edit_button() const;
    QPushButton* add_button() const { return add_button_; }

  private:
    void update_controls(const std::optional<ClipboardGroup>& group);
    void clear_rows();
    // The label then tells the store's count of the group, once a worker has it.
    void count_past_list(qint64 group_id);

    ClipboardManager* store_;
    QLabel* title_label_ = nullptr;
    QLabel* count_label_ = nullptr;
    TransparentPushButton* edit_button_ = nullptr;
    QLineEdit* search_edit_ = nullptr;
    QAction* search_action_ = nullptr;
    QPushButton* add_button_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    ManageItemListModel* rows_ = nullptr;
    ReorderListView* list_ = nullptr;
    QLabel* empty_label_ = nullptr;
    QLabel* reorder_hint_label_ = nullptr;
    // The group whose rows are shown; none for the no-group and new-group states.
    std::optional<qint64> shown_group_;
    // Some row is hidden by the search (a list refilled has none).
    bool rows_hidden_ = false;
    // The shown group's items as the store counts them: the list holds at most its first
    // stretch of them.
    qint64 group_count_ = 0;
    // group_count_ is the store's, not the list's.
    bool store_counted_ = false;
};

} // namespace velqa::clipboard
