#pragma once
// The history list's rows in a plain QListWidget: no velqa code on the frame, only the toolkit's
// list, a delegate that elides each row's first line into a row as high as the history's text rows,
// and the same rule for appending a page as the history's scroll. What it costs to scroll is what
// the toolkit itself costs for the history's work.

#include <QFont>
#include <QFontMetrics>
#include <QListWidget>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QWidget>

namespace velqa::bench {

// One line of text cut with QFontMetrics::elidedText, in rows of one fixed height.
class ElidedRowDelegate : public QStyledItemDelegate {
  public:
    ElidedRowDelegate(QObject* parent, const QFont& font, int row_height);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  private:
    QFont font_;
    QFontMetrics metrics_;
    int row_height_;
};

// A top-level window of the history window's size holding the plain list where the history list
// sits. With pages, it starts with first_rows of texts and appends the next page_size of them
// whenever the scroll nears the end as the history's does; without, it holds every text from the
// start.
class PlainHistoryList : public QWidget {
  public:
    struct Shape {
        QSize window_size;
        QRect list_geometry;
        QFont font;
        int row_height = 0;
        bool uniform_item_sizes = false;
        // The history list draws no frame: the same viewport then means the same list size.
        bool framed = true;
    };

    PlainHistoryList(const Shape& shape, QStringList texts, int first_rows, int page_size);
    QListWidget& list() { return *list_; }

  private:
    void on_scroll(int value);
    void append_page();

    QListWidget* list_;
    QStringList texts_;
    int page_size_;
    int loaded_ = 0;
    int last_scroll_value_ = 0;
};

} // namespace velqa::bench
