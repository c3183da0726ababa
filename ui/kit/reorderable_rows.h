#pragma once
// Two small interactive widgets: a scrolling list of rows that the user reorders by dragging
// each row's grip while the other rows slide out of the way, and a compact pill-shaped toggle
// between a few text options with a fixed look. GUI thread only.

#include <QList>
#include <QScrollArea>
#include <QStringList>
#include <QWidget>

class QVBoxLayout;

namespace velqa {

class DragGrip : public QWidget {
    Q_OBJECT
  public:
    explicit DragGrip(QWidget* parent = nullptr);

  signals:
    void pressed();
    void dragged(int global_y);
    void released();

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

class DraggableRow : public QWidget {
    Q_OBJECT
  public:
    explicit DraggableRow(QWidget* parent = nullptr);
    DragGrip* grip = nullptr;
    bool dragging = false;

  protected:
    void paintEvent(QPaintEvent* event) override;
};

class ReorderableRowList : public QScrollArea {
    Q_OBJECT
  public:
    static constexpr const char* kSlideName = "RowSlide";

    explicit ReorderableRowList(QWidget* parent = nullptr);
    void addRow(DraggableRow* row, int index = -1);
    QList<DraggableRow*> rows() const;
    void clearRows();
    void moveRow(DraggableRow* row, int index);
    // Where a row dragged to global y lands among the other rows.
    int drop_index(DraggableRow* row, int global_y) const;

    QWidget* content = nullptr;
    QVBoxLayout* rows_layout = nullptr;

  private:
    void drag_step(DraggableRow* row, int global_y);
};

class SegmentedToggle : public QWidget {
    Q_OBJECT
  public:
    explicit SegmentedToggle(QWidget* parent = nullptr);

    void set_items(const QStringList& items);
    void update_font();
    QRect segment_rect(int index) const;
    int index_at(const QPoint& point) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QStringList items;
    int current = 0;
    int hovered = -1;

  signals:
    void current_changed(int index);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QFont measuring_font() const;
};

} // namespace velqa
