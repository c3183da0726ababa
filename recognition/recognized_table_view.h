#pragma once
// The editable grid of a table rebuilt from recognised text: merged cells as spans, a thin
// grid of its own, columns sized to their content and then to the width, in-place edits, copy,
// cut and paste, inserting and deleting rows and columns, merging and splitting, each one
// undoable step, a zoom, a statistics line and the source boxes of the selected cells. The
// Table it holds is the model of record; the items only mirror it. GUI thread only.

#include "recognition/text_table/table.h"

#include <QColor>
#include <QList>
#include <QRectF>
#include <QTableWidget>
#include <QUndoCommand>
#include <QUndoStack>

namespace velqa {

class ResultZoom;

class RecognizedTableView : public QTableWidget {
    Q_OBJECT
  public:
    // Top row, left column, bottom row, right column; all -1 without a selection.
    struct Bounds {
        int top = -1;
        int left = -1;
        int bottom = -1;
        int right = -1;
        bool empty() const { return top < 0; }
    };

    explicit RecognizedTableView(QWidget* parent = nullptr);
    ~RecognizedTableView() override;

    // undoable false starts a fresh history and automatic widths.
    void set_table(const text_table::Table& table, bool undoable);
    const text_table::Table& table() const { return table_; }
    void apply_style();
    void copy_selection();
    QString selection_summary() const;
    QList<QRectF> selected_cell_boxes() const;
    void set_headers_visible(bool visible);
    bool headers_visible() const;
    int natural_width() const;
    int zoom_percent() const;
    void show_menu(const QPoint& global_pos);

    QUndoStack* undo_stack() { return &undo_stack_; }
    const QList<double>& manual_widths() const { return manual_widths_; }
    // Grown to whole merged areas.
    Bounds selection_bounds() const;

    // Applies a table to the widget; the undo commands and set_table come through here.
    void apply_table(const text_table::Table& table);

  signals:
    void table_changed();
    void zoom_changed();
    void headers_visibility_chosen(bool visible);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    int sizeHintForColumn(int column) const override;

  private:
    int zoomed_px(double length) const;
    int text_width(const QString& text) const;
    void compute_natural_widths();
    void fit_columns();
    void record_manual_width(int section, int old_size, int new_size);
    void show_header_menu(QHeaderView* header, const QPoint& pos);
    void push_change(const text_table::Table& after);
    void clear_selected_cells();
    void paste();
    void cut();
    void on_item_changed(QTableWidgetItem* item);
    void fill_from_table();

    text_table::Table table_;
    QUndoStack undo_stack_;
    QList<int> natural_widths_;
    QList<double> manual_widths_;
    ResultZoom* zoom_ = nullptr;
    QColor grid_color_;
    bool populating_ = false;
    bool fitting_ = false;
};

// One edit of the table: redo applies the table after it, undo the one before.
class TableChange : public QUndoCommand {
  public:
    TableChange(RecognizedTableView* view, text_table::Table before, text_table::Table after);
    void redo() override;
    void undo() override;

  private:
    RecognizedTableView* view_;
    text_table::Table before_;
    text_table::Table after_;
};

} // namespace velqa
