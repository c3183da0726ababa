/*
 * Fills a QListWidget with texts and draws each as one elided line of fixed height. The
 * constructor either adds every text at once or adds a first batch and connects the scroll bar,
 * after which on_scroll decides when append_page adds more. loaded_ ties them together: it is both
 * the number of rows present and the index of the next text to add.
 */
#include "bench/clipboard_window/plain_history_list.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace velqa::bench {

namespace {

// The history's rule for loading the next page: moving down, closer than this to the end and
// past this share of the way.
constexpr int kPlainHistoryLoadDistance = 50;
constexpr double kPlainHistoryLoadPercentage = 90.0;
constexpr int kPlainHistoryTextMargin = 12;

} // namespace

ElidedRowDelegate::ElidedRowDelegate(QObject* parent, const QFont& font, int row_height)
    : QStyledItemDelegate(parent), font_(font), metrics_(font), row_height_(row_height)
{
}

// Paints without calling the base class, so selection, hover and focus leave no mark on a row and
// its cost is eliding plus one drawText.
void ElidedRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QRect text = option.rect.adjusted(kPlainHistoryTextMargin, 0, -kPlainHistoryTextMargin, 0);
    painter->setFont(font_);
    painter->setPen(option.palette.color(QPalette::Text));
    painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics_.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
}

QSize ElidedRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), row_height_};
}

PlainHistoryList::PlainHistoryList(const Shape& shape, QStringList texts, int first_rows, int page_size)
    : texts_(std::move(texts)), page_size_(page_size)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    resize(shape.window_size);
    list_ = new QListWidget(this);
    list_->setGeometry(shape.list_geometry);
    if (!shape.framed)
        list_->setFrameShape(QFrame::NoFrame);
    list_->setSpacing(0);
    list_->setResizeMode(QListView::Adjust);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setUniformItemSizes(shape.uniform_item_sizes);
    // setItemDelegate does not take ownership; the delegate is freed because list_ is its parent.
    list_->setItemDelegate(new ElidedRowDelegate(list_, shape.font, shape.row_height));
    // With everything loaded here the scroll bar stays unconnected, so on_scroll never runs.
    if (first_rows >= texts_.size()) {
        list_->addItems(texts_);
        loaded_ = static_cast<int>(texts_.size());
        return;
    }
    list_->addItems(texts_.mid(0, first_rows));
    loaded_ = first_rows;
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &PlainHistoryList::on_scroll);
}

void PlainHistoryList::on_scroll(int value)
{
    const int maximum = list_->verticalScrollBar()->maximum();
    if (loaded_ >= texts_.size() || maximum <= 0)
        return;
    // Recorded before the checks below, so an upward move also lowers the reference and the next
    // downward move counts as down.
    const int previous = std::exchange(last_scroll_value_, value);
    // Both limits must be passed. With a maximum of 1000, value 960 loads (40 left, 96%); with
    // 300, value 260 does not (40 left, but 86.7%).
    if (value <= previous || maximum - value >= kPlainHistoryLoadDistance ||
        double(value) / double(maximum) * 100.0 <= kPlainHistoryLoadPercentage)
        return;
    append_page();
}

void PlainHistoryList::append_page()
{
    // The last page may be short: with 120 texts, 100 loaded and a page of 50, count is 20.
    const int count = std::min(page_size_, static_cast<int>(texts_.size()) - loaded_);
    list_->addItems(texts_.mid(loaded_, count));
    loaded_ += count;
}

} // namespace velqa::bench
