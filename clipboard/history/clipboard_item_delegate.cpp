#include "clipboard/history/clipboard_item_delegate.h"

#include "clipboard/emoji/emoji_images.h"
#include "clipboard/item_display.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/kind_info.h"
#include "settings/enumerated_settings.h"
#include "ui/kit/fluent_icon.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"

#include <QDate>
#include <QDateTime>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velqa::clipboard {

namespace {

constexpr int kMinFontSize = 10;
constexpr int kFallbackFontSize = 15;
constexpr int kFallbackWidth = 300;
constexpr qint64 kDelegateTodayRefreshMs = 1000;

int nearest(double value)
{
    return static_cast<int>(std::lround(value));
}

int thumbnail_height(int row_height)
{
    return std::max(row_height - 2 * ui_px(3) - ui_px(4), 1);
}

// The margin above and below the first text line; a multi-line row leaves more room.
int band_margin(int display_lines)
{
    return ui_px(display_lines > 1 ? 24 : 16);
}

// A path whose last name has no extension (or ends in a separator) reads as a folder's.
bool reads_as_folder(const QString& path)
{
    if (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\')))
        return true;
    const QString name =
        path.mid(std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\'))) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 || dot + 1 == name.size();
}

// A text naming paths shows a folder only when every path reads as one; a file's path shows the
// file icon.
QString path_text_icon(const ClipboardItem& item)
{
    const QStringList paths = item_file_paths(item);
    const bool folders = std::all_of(paths.begin(), paths.end(), reads_as_folder);
    return folders ? item_type_icon(item.content_type, item.sub_kind) : item_type_icon(ContentKind::File, QString());
}

// The row's item read in place. The list asks every row for its size on each relayout (every
// page appended to a long history is one); a copy of each item per ask cost several frames.
class RowItem {
  public:
    explicit RowItem(const QModelIndex& index) : value_(index.data(Qt::UserRole + 1)) {}
    const ClipboardItem* get() const
    {
        return value_.metaType() == QMetaType::fromType<ClipboardItem>()
                   ? static_cast<const ClipboardItem*>(value_.constData())
                   : nullptr;
    }

  private:
    QVariant value_;
};

// Whether a grapheme is an emoji the emoji font is to draw whole: one that asks for the emoji
// presentation (U+FE0F), a keycap (U+20E3), or a code point of the emoji planes.
bool is_emoji_grapheme(QStringView grapheme)
{
    for (const char32_t c : grapheme.toUcs4())
        if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F000 && c <= 0x1FAFF))
            return true;
    return false;
}

// Every row line is shaped on each paint: one without a character an emoji needs (a selector,
// a keycap, a code point past the basic plane) is the line as it stands.
bool may_hold_emoji(QStringView line)
{
    return std::any_of(line.begin(), line.end(),
                       [](QChar c) { return c.isSurrogate() || c.unicode() == 0xFE0F || c.unicode() == 0x20E3; });
}

// One line laid out as the row draws it.
class ShapedLayout {
  public:
    ShapedLayout(const ShapedRowLine& shaped, const QFont& font, qreal width) : layout_(shaped.text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout_.setTextOption(option);
        layout_.setFormats(shaped.formats);
        layout_.beginLayout();
        line_ = layout_.createLine();
        if (line_.isValid())
            line_.setLineWidth(width);
        layout_.endLayout();
    }
    bool valid() const { return line_.isValid(); }
    qreal width() const { return line_.naturalTextWidth(); }
    qreal height() const { return line_.height(); }
    qreal x_at(int position) const { return line_.cursorToX(position); }
    void draw(QPainter* painter, QPointF at) const { layout_.draw(painter, at); }

  private:
    QTextLayout layout_;
    QTextLine line_;
};

// A line with emoji cut to width as it is drawn: the row font's metrics measure a keycap as a
// digit and two marks, far narrower than the emoji the line shows, so they let it run past the
// row's end and lose the ellipsis. The cut falls between whole graphemes, never inside a sequence.
QString elided_emoji_line(const QString& line, const QFont& font, int width, bool cut)
{
    const ShapedLayout whole(shaped_row_line(line), font, width);
    const qreal ellipsis = QFontMetricsF(font).horizontalAdvance(QStringLiteral("…"));
    if (!whole.valid() || (!cut && whole.width() <= width))
        return line;
    if (whole.width() + ellipsis <= width)
        return line + QStringLiteral("…");
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    qsizetype kept = 0;
    int shaped_at = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; start = end, end = graphemes.toNextBoundary()) {
        const QStringView grapheme = QStringView(line).mid(start, end - start);
        shaped_at += int(grapheme.size() - (is_emoji_grapheme(grapheme) ? grapheme.count(QChar(0xFE0F)) : 0));
        if (whole.x_at(shaped_at) + ellipsis > width)
            break;
        kept = end;
    }
    return line.left(kept) + QStringLiteral("…");
}

// A line with emoji laid out with them in the emoji font: the row's font would draw a keycap's
// digit itself and leave the keycap to a font that has only a box for it.
void draw_row_line(QPainter* painter, const QRectF& rect, const QString& line, const QFont& font)
{
    const ShapedRowLine shaped = shaped_row_line(line);
    if (shaped.formats.isEmpty()) {
        painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, line);
        return;
    }
    const ShapedLayout layout(shaped, font, rect.width());
    if (!layout.valid())
        return;
    painter->save();
    painter->setClipRect(rect, Qt::IntersectClip);
    layout.draw(painter, QPointF(rect.left(), rect.top() + (rect.height() - layout.height()) / 2));
    painter->restore();
}

} // namespace

QList<QTextLayout::FormatRange> emoji_ranges(const QString& line)
{
    QList<QTextLayout::FormatRange> ranges;
    if (!may_hold_emoji(line))
        return ranges;
    QTextCharFormat emoji;
    emoji.setFontFamilies(emoji_font_families());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; start = end, end = graphemes.toNextBoundary()) {
        if (!is_emoji_grapheme(QStringView(line).mid(start, end - start)))
            continue;
        if (!ranges.isEmpty() && ranges.last().start + ranges.last().length == start)
            ranges.last().length += int(end - start);
        else
            ranges.append({int(start), int(end - start), emoji});
    }
    return ranges;
}

QString elided_row_line(const QString& line, const QFont& font, int width, bool cut)
{
    if (!may_hold_emoji(line)) {
        const QFontMetrics metrics(font);
        return cut ? metrics.elidedText(line + QStringLiteral("…"), Qt::ElideRight, width)
                   : elided_line(metrics, line, width);
    }
    // Half as many units again as average characters fill the width hold more than fits, unless
    // the characters are narrow: then the whole line is measured.
    const qsizetype bound =
        std::max<qsizetype>(16, qsizetype(3) * width / (2 * std::max(QFontMetrics(font).averageCharWidth(), 1)));
    if (line.size() > bound) {
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
        graphemes.setPosition(bound);
        if (!graphemes.isAtBoundary())
            graphemes.toNextBoundary();
        const QString prefix = line.left(graphemes.position());
        if (const QString elided = elided_emoji_line(prefix, font, width, false); elided != prefix)
            return elided;
    }
    return elided_emoji_line(line, font, width, cut);
}

ShapedRowLine shaped_row_line(const QString& line)
{
    ShapedRowLine shaped;
    if (!may_hold_emoji(line)) {
        shaped.text = line;
        return shaped;
    }
    QTextCharFormat emoji;
    emoji.setFontFamilies(emoji_font_families());
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, line);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end > 0; start = end, end = graphemes.toNextBoundary()) {
        QString grapheme = line.mid(start, end - start);
        if (!is_emoji_grapheme(grapheme)) {
            shaped.text += grapheme;
            continue;
        }
        // The font decides the presentation here; the shaper would hand the selector to
        // another font and split the sequence there.
        grapheme.remove(QChar(0xFE0F));
        const int at = int(shaped.text.size());
        shaped.text += grapheme;
        if (!shaped.formats.isEmpty() && shaped.formats.last().start + shaped.formats.last().length == at)
            shaped.formats.last().length += int(grapheme.size());
        else
            shaped.formats.append({at, int(grapheme.size()), emoji});
    }
    return shaped;
}

QString row_type_icon(const ClipboardItem& item)
{
    if (item.content_type == ContentKind::Text && item.sub_kind == QStringView(kSubKindPath))
        return path_text_icon(item);
    return item_type_icon(item.content_type, item.sub_kind);
}

ClipboardItemDelegate::ClipboardItemDelegate(QObject* parent, const Theme& theme, int font_size, bool show_metadata,
                                             bool show_labels, const QString& image_size_name, int display_lines)
    : QStyledItemDelegate(parent), display_lines(std::clamp(display_lines, 1, 5)), font_size(font_size),
      show_metadata(show_metadata), show_labels(show_labels),
      image_size_mode(clipboard::image_size_mode(image_size_name)), theme_(theme),
      labels_(split_characters(clipboard_pick_key_alphabet(QString()))), small_metrics_(QFont())
{
    apply_colors();
    apply_fonts();
}

ClipboardItemDelegate::~ClipboardItemDelegate() = default;

void ClipboardItemDelegate::set_font_size(int size)
{
    font_size = size;
    apply_fonts();
}

void ClipboardItemDelegate::set_theme(const Theme& theme)
{
    theme_ = theme;
    apply_colors();
}

void ClipboardItemDelegate::set_labels(const QString& pick_keys)
{
    labels_ = split_characters(pick_keys);
}

void ClipboardItemDelegate::set_marked_ids(const QList<qint64>& ids)
{
    marked_ = QSet<qint64>(ids.begin(), ids.end());
}

void ClipboardItemDelegate::apply_colors()
{
    const ThemeColors& c = theme_.colors;
    card_color_ = color_from_hex(c.text_primary, 8);
    cursor_card_color_ = color_from_hex(c.accent, 60);
    marked_card_color_ = color_from_rgba(c.selection);
    cursor_bar_color_ = color_from_hex(c.accent, 255);
    mark_color_ = color_from_hex(c.mark, 255);
    text_color_ = color_from_hex(c.text_primary, 255);
    icon_color_ = color_from_hex(c.text_secondary, 255);
    meta_color_ = color_from_hex(c.text_tertiary, 255);
    icon_cache_.clear();
}

void ClipboardItemDelegate::apply_fonts()
{
    const int px = font_px();
    main_font_ = QFont();
    main_font_.setPixelSize(px);
    small_font_ = QFont();
    small_font_.setPixelSize(std::max(ui_px(11), nearest(px * 0.78)));
    small_metrics_ = QFontMetrics(small_font_);
    icon_size_ = std::max(ui_px(16), nearest(px * 0.95));
    pin_size_ = std::max(ui_px(13), nearest(px * 0.8));
    label_width_ = std::max(small_metrics_.horizontalAdvance(QStringLiteral("W")),
                            small_metrics_.horizontalAdvance(QStringLiteral("M")));
    icon_cache_.clear();
}

int ClipboardItemDelegate::font_px() const
{
    return ui_px(font_size < kMinFontSize ? kFallbackFontSize : font_size);
}

int ClipboardItemDelegate::line_height() const
{
    return static_cast<int>(font_px() * 1.4);
}

QDate ClipboardItemDelegate::today() const
{
    // The local date reads the time zone each time; a screenful of rows asks for it once a row.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (!today_ || now - today_read_at_ms_ >= kDelegateTodayRefreshMs || now < today_read_at_ms_) {
        today_ = QDate::currentDate();
        today_read_at_ms_ = now;
    }
    return *today_;
}

QString ClipboardItemDelegate::time_text(const ClipboardItem& item) const
{
    if (!show_metadata || !item.created_at.isValid())
        return {};
    if (item.created_at.date() == today())
        return item.created_at.toString(QStringLiteral("HH:mm"));
    return item.created_at.date().toString(QStringLiteral("MM-dd"));
}

ClipboardItemDelegate::RowLayout ClipboardItemDelegate::compute_layout(const ClipboardItem& item, int row, int width,
                                                                       int height) const
{
    RowLayout layout;
    const int gap = ui_px(8);
    int x = ui_px(6) + ui_px(10);
    const int right = width - ui_px(6) - ui_px(8);

    if (!marked_.isEmpty()) {
        layout.mark_x = x;
        x += gap + 2 * ui_px(7);
    } else if (show_labels && row >= 0 && row < labels_.size()) {
        layout.label_text = labels_[row];
        if (!layout.label_text.isEmpty()) {
            layout.label_x = x;
            layout.label_width = label_width_;
            x += label_width_ + gap;
        }
    }

    int icon_width = 0;
    if (item_has_thumbnail(item))
        icon_width = nearest(thumbnail_height(height) * 1.6);
    else if (item.color || item.content_type == ContentKind::File)
        icon_width = icon_size_;
    else if (row_type_icon(item) != u"clipboard_text.svg")
        icon_width = icon_size_;
    layout.icon_x = x;
    layout.icon_width = icon_width;
    if (icon_width > 0)
        x += gap + icon_width;
    layout.text_x = x;

    layout.time_text = time_text(item);
    int limit = right;
    if (!layout.time_text.isEmpty()) {
        layout.time_width = small_metrics_.horizontalAdvance(layout.time_text);
        layout.time_x = right - layout.time_width;
        limit = layout.time_x - ui_px(10);
    }
    if (item.is_pinned) {
        layout.pin_size = pin_size_;
        layout.pin_x = limit - pin_size_;
        limit = layout.pin_x - gap;
    }
    layout.first_line_width = std::max(limit - x, 1);
    layout.other_line_width = std::max(right - x, 1);
    return layout;
}

QStringList ClipboardItemDelegate::text_lines(const ClipboardItem& item, int first_width, int other_width) const
{
    if (display_lines == 1 || item.content_type == ContentKind::Image)
        return {elided_row_line(visible_control_characters(item_display_title(item)), main_font_, first_width, false)};

    QString text;
    if (item.title && !item.title->isEmpty())
        text = *item.title;
    else if (item.content_type == ContentKind::Text)
        text = item.content;
    else
        text = item_display_title(item);
    const bool cut = text.size() > kShownTextUnits;
    if (cut)
        text.truncate(kShownTextUnits);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList paragraphs = visible_control_characters(text, true).split(QLatin1Char('\n'));

    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QStringList lines;
    bool remains = false;
    for (qsizetype p = 0; p < paragraphs.size() && lines.size() < display_lines; ++p) {
        const QString& paragraph = paragraphs[p];
        QTextLayout layout(paragraph, main_font_);
        layout.setTextOption(option);
        layout.setFormats(emoji_ranges(paragraph));
        layout.beginLayout();
        int consumed = 0;
        do {
            QTextLine line = layout.createLine();
            if (!line.isValid()) {
                lines << QString();
                break;
            }
            line.setLineWidth(lines.isEmpty() ? first_width : other_width);
            lines << paragraph.mid(line.textStart(), line.textLength());
            consumed = line.textStart() + line.textLength();
            if (line.textLength() == 0)
                break;
        } while (lines.size() < display_lines && consumed < paragraph.size());
        layout.endLayout();
        if (lines.size() == display_lines)
            remains = consumed < paragraph.size() || p + 1 < paragraphs.size() || cut;
    }
    if (remains) {
        const int width = lines.size() == 1 ? first_width : other_width;
        lines.last() = elided_row_line(lines.last(), main_font_, width, true);
    }
    return lines;
}

QPixmap ClipboardItemDelegate::tinted_icon(const QString& path, int size, qreal dpr) const
{
    const QString key = QStringLiteral("%1|%2|%3").arg(path).arg(size).arg(dpr, 0, 'g', -1);
    if (const auto found = icon_cache_.constFind(key); found != icon_cache_.constEnd())
        return *found;
    const int n = nearest(size * dpr);
    QPixmap pixmap = load_svg_icon(path, n).pixmap(QSize(n, n), 1.0, QIcon::Normal, QIcon::Off);
    if (!pixmap.isNull()) {
        QPainter tint(&pixmap);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pixmap.rect(), icon_color_);
    }
    pixmap.setDevicePixelRatio(dpr);
    icon_cache_.insert(key, pixmap);
    return pixmap;
}

void ClipboardItemDelegate::paint_card(QPainter* painter, const QRectF& card, bool cursor, bool marked) const
{
    const qreal radius = ui_px(6);
    painter->setPen(Qt::NoPen);
    painter->setBrush(marked ? marked_card_color_ : cursor ? cursor_card_color_ : card_color_);
    painter->drawRoundedRect(card, radius, radius);
    if (!cursor)
        return;
    if (marked) {
        painter->setPen(QPen(mark_color_, 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        return;
    }
    const qreal bar = std::min(ui_pxf(18), card.height() - ui_px(10));
    painter->setPen(Qt::NoPen);
    painter->setBrush(cursor_bar_color_);
    painter->drawRoundedRect(QRectF(card.x() + ui_pxf(1), card.center().y() - bar / 2, ui_pxf(3), bar), ui_pxf(1.5),
                             ui_pxf(1.5));
}

void ClipboardItemDelegate::paint_mark(QPainter* painter, const QRectF& square, bool marked) const
{
    if (!marked) {
        painter->setPen(QPen(meta_color_, ui_pxf(1.4)));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(square.adjusted(0.7, 0.7, -0.7, -0.7));
        return;
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(mark_color_);
    painter->drawEllipse(square);
    const QPointF c = square.center();
    const qreal s = square.width() / 2;
    QPainterPath check;
    check.moveTo(c.x() - 0.45 * s, c.y() + 0.02 * s);
    check.lineTo(c.x() - 0.1 * s, c.y() + 0.35 * s);
    check.lineTo(c.x() + 0.48 * s, c.y() - 0.33 * s);
    painter->setPen(QPen(Qt::white, s / 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(check);
}

void ClipboardItemDelegate::paint_icon_column(QPainter* painter, const ClipboardItem& item, const RowLayout& layout,
                                              const QRect& rect, qreal cy, qreal dpr) const
{
    const int left = rect.left();
    if (item_has_thumbnail(item)) {
        const std::optional<QPixmap> pixmap = thumbnail_pixmap(*item.thumbnail);
        if (pixmap && !pixmap->isNull()) {
            const QSizeF fitted =
                QSizeF(pixmap->size())
                    .scaled(QSizeF(layout.icon_width, thumbnail_height(rect.height())), Qt::KeepAspectRatio);
            const QRectF target(left + layout.icon_x, cy - fitted.height() / 2, fitted.width(), fitted.height());
            QPainterPath clip;
            clip.addRoundedRect(target, ui_pxf(2), ui_pxf(2));
            painter->save();
            painter->setClipPath(clip);
            painter->drawPixmap(target, *pixmap, QRectF(pixmap->rect()));
            painter->restore();
            QColor border = text_color_;
            border.setAlpha(40);
            painter->setPen(QPen(border, 1));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(target.adjusted(0.5, 0.5, -0.5, -0.5), ui_pxf(2), ui_pxf(2));
            return;
        }
    }
    if (item.color) {
        const int s = ui_px(14);
        QColor border = text_color_;
        border.setAlpha(70);
        painter->setPen(QPen(border, 1));
        painter->setBrush(*item.color);
        painter->drawRoundedRect(
            QRectF(left + layout.icon_x + (layout.icon_width - s) / 2.0 + 0.5, cy - s / 2.0 + 0.5, s - 1, s - 1),
            ui_pxf(3), ui_pxf(3));
        return;
    }
    const QPixmap icon = tinted_icon(svg_path(row_type_icon(item)), icon_size_, dpr);
    const qreal x = nearest(dpr * (left + layout.icon_x + (layout.icon_width - icon_size_) / 2.0)) / dpr;
    const qreal y = nearest(dpr * (cy - icon_size_ / 2.0)) / dpr;
    painter->drawPixmap(QRectF(x, y, icon_size_, icon_size_), icon, QRectF(icon.rect()));
}

void ClipboardItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const RowItem row_item(index);
    const ClipboardItem* item = row_item.get();
    if (!item)
        return;
    const qint64 id = index.data(Qt::UserRole).toLongLong();
    const bool cursor = cursor_id && *cursor_id == id;
    const bool marked = marked_.contains(id);
    const QRect rect = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const RowLayout layout = compute_layout(*item, index.row(), rect.width(), rect.height());
    const QStringList lines = text_lines(*item, layout.first_line_width, layout.other_line_width);
    const int line_h = line_height();
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const bool image = item->content_type == ContentKind::Image;
    const qreal band = image ? rect.height() : band_margin(display_lines) + line_h;
    const qreal cy = rect.top() + band / 2;

    const QRectF card(rect.left() + ui_px(6), rect.top() + ui_px(4) / 2.0, rect.width() - 2 * ui_px(6),
                      rect.height() - ui_px(4));
    paint_card(painter, card, cursor, marked);

    if (!marked_.isEmpty()) {
        const qreal r = ui_pxf(7);
        paint_mark(painter, QRectF(rect.left() + layout.mark_x, cy - r, 2 * r, 2 * r), marked);
    }
    if (layout.icon_width > 0)
        paint_icon_column(painter, *item, layout, rect, cy, dpr);

    painter->setFont(main_font_);
    painter->setPen(text_color_);
    const qreal y0 = image ? cy - line_h / 2.0 : rect.top() + band_margin(display_lines) / 2.0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int width = i == 0 ? layout.first_line_width : layout.other_line_width;
        draw_row_line(painter, QRectF(rect.left() + layout.text_x, y0 + i * line_h, width, line_h), lines[i],
                      main_font_);
    }

    if (layout.pin_size > 0) {
        const QPixmap pin = tinted_icon(fluent_icon_path(FluentIcon::Pin), layout.pin_size, dpr);
        const qreal x = nearest((rect.left() + layout.pin_x) * dpr) / dpr;
        const qreal y = nearest((cy - layout.pin_size / 2.0) * dpr) / dpr;
        painter->drawPixmap(QRectF(x, y, layout.pin_size, layout.pin_size), pin, QRectF(pin.rect()));
    }

    const qreal small_h = small_metrics_.height();
    painter->setFont(small_font_);
    if (!layout.time_text.isEmpty()) {
        painter->setPen(meta_color_);
        painter->drawText(QRectF(rect.left() + layout.time_x, cy - small_h / 2, layout.time_width + 2, small_h),
                          Qt::AlignLeft | Qt::AlignVCenter, layout.time_text);
    }
    if (!layout.label_text.isEmpty()) {
        painter->setPen(cursor ? text_color_ : meta_color_);
        painter->drawText(QRectF(rect.left() + layout.label_x, cy - small_h / 2, layout.label_width, small_h),
                          Qt::AlignCenter, layout.label_text);
    }
    painter->restore();
}

QSize ClipboardItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int width = option.rect.width() > 0 ? option.rect.width() : kFallbackWidth;
    const int line_h = line_height();
    const int margin = band_margin(display_lines);
    const RowItem row_item(index);
    const ClipboardItem* item = row_item.get();
    if (!item)
        return {width, line_h + margin};
    if (item_has_thumbnail(*item))
        return {width, margin + line_h * image_size_mode};
    if (item->content_type != ContentKind::Image && display_lines > 1) {
        int text_width = option.rect.width();
        if (const auto* list = qobject_cast<const QListWidget*>(parent()))
            text_width = list->viewport()->width();
        if (text_width <= 0)
            text_width = kFallbackWidth;
        const RowLayout layout = compute_layout(*item, index.row(), text_width, 0);
        const auto n = static_cast<int>(text_lines(*item, layout.first_line_width, layout.other_line_width).size());
        return {width, margin + line_h * n};
    }
    return {width, line_h + margin};
}

} // namespace velqa::clipboard
