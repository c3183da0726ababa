#pragma once
// The painters of the manage dialog's two lists: group rows (icon, name, type badge) and content
// rows (thumbnail or type icon, title, time). They keep no state and read the theme at each
// paint; a group row is dimmed while a dragged content row cannot be dropped on it. GUI thread.

#include <QStyledItemDelegate>

#include <optional>

namespace velqa::clipboard {

enum GroupListRole : int {
    kGroupIdRole = 256, // Qt::UserRole
    kGroupIconRole = 257,
    kGroupMarkerRole = 258,
};

// A decoded thumbnail for a content row, from the cache the history rows share: empty when the
// text is no usable image data URL (remembered, so it is not decoded again).
std::optional<QPixmap> cached_thumbnail(const QString& source);

// Where a content row draws its thumbnail: the picture scaled into 2s × s and fitted into s × s,
// s being the row's inner height less 8 design pixels.
QRect content_thumbnail_rect(const QRect& row, const QSize& picture, int left);

class GroupRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class ContentRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velqa::clipboard
