#pragma once
// One row of the settings search's result list: the title on the left, a rounded badge with
// where the setting sits (or "Page") on the right of the first line, the description on a
// second line. The path badge gives way before the title is cut and loses its leading parts
// first. Lengths are dialog pixels; colours come from the theme current at each paint. GUI
// thread only.

#include <QFont>
#include <QString>
#include <QStyledItemDelegate>

namespace velqa {

// The item data roles the search box fills from each result.
inline constexpr int kResultTitleRole = Qt::UserRole + 1;
inline constexpr int kResultBadgeRole = Qt::UserRole + 2;
inline constexpr int kResultDescriptionRole = Qt::UserRole + 3;

struct ResultRowLayout {
    int title_width = 0;
    int title_natural_width = 0;
    int badge_width = 0; // 0: no badge
    QString badge_text;
};

QFont result_title_font();
QFont result_small_font();
// How a row of the given width shares its first line between the title and the path badge.
ResultRowLayout layout_result_row(int row_width, const QString& title, const QString& badge_text);

// Without Q_OBJECT: it adds nothing to the meta-object system.
class ResultDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace velqa
