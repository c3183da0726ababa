#pragma once
// The history window's list: the list widget and its row painter, its rows kept in step with the
// controller's loaded items page by page (and up to three more pages while a fresh load does not
// fill the list), the cursor and the marks of the selection manager pushed to the painter, and the
// preview of the row under the pointer. Created by the window; the list is the window's child.
// GUI thread.

#include "clipboard/clipboard_item.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QList>
#include <QObject>
#include <QPoint>

#include <optional>

class QEvent;
class QListWidget;
class QListWidgetItem;
class QWidget;

namespace velqa::clipboard {

class ClipboardController;
class ClipboardItemDelegate;
class SelectionManager;

class HistoryListRows : public QObject {
    Q_OBJECT

  public:
    HistoryListRows(QWidget* parent, ClipboardController* controller, const Theme& theme, int font_size);

    QListWidget* list() const { return list_; }
    ClipboardItemDelegate* delegate() const { return delegate_; }
    // The list's cursor and marks; once, right after the manager is made over the list.
    void set_selection(SelectionManager* selection);

    void append(const QList<ClipboardItem>& items);
    static void set_item_data(QListWidgetItem* row, const ClipboardItem& item);
    // Every loaded row anew, painted with this theme and font size and the saved display settings.
    void rebuild(const Theme& theme, int font_size);
    // While the loaded rows do not fill the list, up to three more pages after each fresh load.
    void load_more_if_unfilled();
    int row_of(qint64 id) const;

    // Pointer moves, leaves and wheel turns over the list's viewport.
    void on_viewport_event(QEvent* event);
    // The row under the pointer becomes the cursor row and is previewed beside the pointer.
    void show_hover_preview(const QPoint& global_position, const QPoint& viewport_position);

  signals:
    // A fresh first page: the window rebuilds the rows in its look.
    void rebuild_requested();

  private:
    void on_data_loaded(const QList<ClipboardItem>& items, bool fresh);
    void on_item_inserted(const ClipboardItem& item, int row);
    void on_item_moved_to_top(qint64 id, int row);
    void on_item_removed(int row);
    void on_item_row_moved(int from, int to);
    void on_item_updated(int row, const ClipboardItem& item);
    void on_marks_changed();

    ClipboardController* controller_;
    SelectionManager* selection_ = nullptr;
    QListWidget* list_ = nullptr;
    ClipboardItemDelegate* delegate_ = nullptr;
    int fill_budget_ = 3;
    std::optional<QPoint> hover_position_;
    int hovered_row_ = -1;
};

} // namespace velqa::clipboard
