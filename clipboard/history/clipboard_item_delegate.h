#pragma once
// Paints the history list's rows as cards in the window's theme: the mark circle or quick-pick
// label, the icon column (thumbnail, colour swatch or type icon), the text lines, the pin and the
// time. It draws from the item record and the state the window pushes to it (cursor, marks,
// theme, font size, display settings), never from the view's own selection or hover, and never
// repaints on its own.

#include "clipboard/clipboard_item.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QColor>
#include <QDate>
#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QTextLayout>

#include <optional>

namespace velqa::clipboard {

// A row's line as it is drawn: each emoji grapheme whole in the emoji font (its ranges, joined
// where they touch), its presentation selectors (U+FE0F) left out, as the font's own sequences
// have none: a keycap (digit, U+FE0F, U+20E3) is one emoji, not a digit beside a box.
struct ShapedRowLine {
    QString text;
    QList<QTextLayout::FormatRange> formats;
};
ShapedRowLine shaped_row_line(const QString& line);

// The ranges of a line's emoji graphemes (selectors and all) in the emoji font: a paragraph is
// wrapped with them, so that its lines are as wide as they are drawn.
QList<QTextLayout::FormatRange> emoji_ranges(const QString& line);

// The line cut to width as the row draws it, with "…" where it is cut (always when cut is true:
// the text goes on past it), between whole graphemes.
QString elided_row_line(const QString& line, const QFont& font, int width, bool cut);

// The icon file a row shows for the item's kind; a text naming paths shows a folder only when
// every path reads as a folder's, else a file's icon.
QString row_type_icon(const ClipboardItem& item);

class ClipboardItemDelegate : public QStyledItemDelegate {
  public:
    struct RowLayout {
        int mark_x = 0;
        int icon_x = 0;
        int icon_width = 0;
        int label_x = 0;
        int label_width = 0;
        int text_x = 0;
        int first_line_width = 1;
        int other_line_width = 1;
        int pin_x = 0;
        int pin_size = 0;
        int time_x = 0;
        int time_width = 0;
        QString time_text;
        QString label_text;
    };

    ClipboardItemDelegate(QObject* parent, const Theme& theme, int font_size, bool show_metadata, bool show_labels,
                          const QString& image_size_name, int display_lines);
    ~ClipboardItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    void set_font_size(int size);
    void set_theme(const Theme& theme);
    // The rows' labels: the pick keys in their order, the first row's first.
    void set_labels(const QString& pick_keys);
    void set_marked_ids(const QList<qint64>& ids);
    void apply_colors();
    void apply_fonts();

    RowLayout compute_layout(const ClipboardItem& item, int row, int width, int height) const;
    QStringList text_lines(const ClipboardItem& item, int first_width, int other_width) const;

    // Written by the window, which then relays out or repaints the list.
    int display_lines = 1;
    int font_size = 15;
    bool show_metadata = true;
    bool show_labels = true;
    int image_size_mode = 1;
    std::optional<qint64> cursor_id;

    const QSet<qint64>& marked_ids() const { return marked_; }
    const QStringList& labels() const { return labels_; }

  private:
    int font_px() const;
    int line_height() const;
    QString time_text(const ClipboardItem& item) const;
    QDate today() const;
    QPixmap tinted_icon(const QString& path, int size, qreal dpr) const;
    void paint_card(QPainter* painter, const QRectF& card, bool cursor, bool marked) const;
    void paint_mark(QPainter* painter, const QRectF& square, bool marked) const;
    void paint_icon_column(QPainter* painter, const ClipboardItem& item, const RowLayout& layout, const QRect& rect,
                           qreal cy, qreal dpr) const;

    Theme theme_;
    QStringList labels_;
    QSet<qint64> marked_;

    QColor card_color_;
    QColor cursor_card_color_;
    QColor marked_card_color_;
    QColor cursor_bar_color_;
    QColor mark_color_;
    QColor text_color_;
    QColor icon_color_;
    QColor meta_color_;

    QFont main_font_;
    QFont small_font_;
    QFontMetrics small_metrics_;
    int icon_size_ = 16;
    int label_width_ = 0;
    int pin_size_ = 13;
    mutable QHash<QString, QPixmap> icon_cache_;
    mutable std::optional<QDate> today_;
    mutable qint64 today_read_at_ms_ = 0;
};

} // namespace velqa::clipboard
