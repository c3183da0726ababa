/*
 * Paints the rows of the group list and the content list from the roles their models supply. Both
 * painters lay down the shared background first, then place the parts at the left and right edges,
 * and give the title or name whatever width remains between them, cut with an ellipsis. Sizes are
 * design pixels passed through dialog_px, and fonts and colours are fetched at each paint, so a
 * repaint is enough after a theme change.
 */
#include "clipboard/manage/manage_row_delegates.h"

#include "clipboard/item_display.h"
#include "clipboard/item_row_assets.h"
#include "clipboard/manage/content_list_item.h"
#include "clipboard/manage/reorder_list_view.h"
#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QPainter>

namespace velqa::clipboard {

namespace {

// Starts from the view's font but fixes family, size and weight, so the same font can be used for
// measuring and drawing.
QFont row_font(const QStyleOptionViewItem& option, int pixel_size)
{
    QFont font = option.font;
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(dialog_px(pixel_size));
    font.setWeight(QFont::Normal);
    return font;
}

// Hovered and selected rows share one fill; only the selected one gets the accent bar.
void paint_row_background(QPainter* painter, const QStyleOptionViewItem& option, const QRect& row)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (!selected && !option.state.testFlag(QStyle::State_MouseOver))
        return;
    painter->setPen(Qt::NoPen);
    painter->setBrush(parse_color(theme_tokens().subtle_fill_hover));
    painter->drawRoundedRect(row, dialog_px(4), dialog_px(4));
    if (!selected)
        return;
    const int width = dialog_px(3);
    // The bar is 16 high at most and shrinks in a low row. At scale 1 a group row's fill is 32
    // high, giving min(16, 16), and a content row's is 34, giving min(16, 18), so both get 16.
    const int height = std::min(dialog_px(16), row.height() - dialog_px(16));
    const int middle = (row.top() + row.bottom()) / 2;
    painter->setBrush(QColor(kit_accent));
    painter->drawRoundedRect(QRectF(row.left(), middle - height / 2.0, width, height), width / 2.0, width / 2.0);
}

} // namespace

// A null pixmap counts as no thumbnail, so the caller has one test before it falls back to the
// icon.
std::optional<QPixmap> cached_thumbnail(const QString& source)
{
    std::optional<QPixmap> pixmap = thumbnail_pixmap(source);
    if (pixmap && pixmap->isNull())
        return std::nullopt;
    return pixmap;
}

// At scale 1 a content row's inner height is 34, so side is 26. A 400 × 100 picture becomes 52 ×
// 13 and then 26 × 6, drawn 14 below the row's top: 4 for the margin and 10 to centre it. The
// result is never wider than side, which the painter relies on when it places the title.
QRect content_thumbnail_rect(const QRect& row, const QSize& picture, int left)
{
    const int side = row.height() - dialog_px(8);
    const QSize scaled = picture.scaled(2 * side, side, Qt::KeepAspectRatio);
    const QSize drawn = scaled.scaled(side, side, Qt::KeepAspectRatio);
    const int top = row.top() + dialog_px(8) / 2 + (side - drawn.height()) / 2;
    return QRect(QPoint(left, top), drawn);
}

QSize GroupRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), dialog_px(36)};
}

// The height is the same for every row and the index is not read, so measuring a long list loads
// no records.
QSize ContentRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), dialog_px(36)};
}

// left and right start at the row's margins and move inwards as the picture and time are drawn;
// the title comes last because it takes the space between them.
void ContentRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UIThemeTokens& tokens = theme_tokens();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // One pixel less at top and bottom keeps the fills of neighbouring rows apart.
    const QRect row = option.rect.adjusted(0, dialog_px(1), 0, -dialog_px(1));
    paint_row_background(painter, option, row);
    int left = option.rect.left() + dialog_px(14);
    int right = option.rect.right() - dialog_px(12);
    // The last row gets no divider. QRect's bottom() is the last pixel row, so adding 0.5 puts the
    // line on its centre and antialiasing does not spread it over two.
    if (index.row() < index.model()->rowCount(index.parent()) - 1) {
        painter->setPen(QPen(parse_color(tokens.divider), 1));
        const double y = option.rect.bottom() + 0.5;
        painter->drawLine(QPointF(left, y), QPointF(right, y));
    }
    const QString icon_text = index.data(kContentIconRole).toString();
    if (const std::optional<QPixmap> thumbnail = cached_thumbnail(index.data(kContentThumbnailRole).toString())) {
        const int side = row.height() - dialog_px(8);
        // Scaled in the pixmap's own pixels: with side 26 and a pixel ratio of 2 the box is 104 ×
        // 52. Drawing then fits the result into the smaller rectangle.
        const QPixmap scaled = thumbnail->scaled(QSize(2 * side, side) * thumbnail->devicePixelRatio(),
                                                 Qt::KeepAspectRatio, Qt::SmoothTransformation);
        painter->drawPixmap(content_thumbnail_rect(row, thumbnail->size(), left), scaled);
        // Moves on by the full side even for a narrow picture, so titles beside thumbnails line
        // up.
        left += side + dialog_px(8);
    } else if (!icon_text.isEmpty()) {
        painter->setFont(row_font(option, 14));
        painter->setPen(parse_color(tokens.text_primary));
        painter->drawText(QRect(left, row.top(), dialog_px(20), row.height()), Qt::AlignCenter, icon_text);
        left += dialog_px(20) + dialog_px(6);
    }
    const QString time = index.data(kContentTimeRole).toString();
    if (!time.isEmpty()) {
        const QFont font = row_font(option, 12);
        const int width = QFontMetrics(font).horizontalAdvance(time);
        painter->setFont(font);
        painter->setPen(parse_color(tokens.text_secondary));
        painter->drawText(QRect(right - width, row.top(), width, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                          time);
        // Without a time, right stays at the margin and the title may run up to it.
        right = right - width - dialog_px(10);
    }
    const QFont title_font = row_font(option, 14);
    // In a very narrow list the parts can meet, and the width must not go negative.
    const int title_width = std::max(0, right - left);
    painter->setFont(title_font);
    painter->setPen(parse_color(tokens.text_primary));
    // Its control characters by the signs the history's rows show them with, not as boxes.
    const QString title = QFontMetrics(title_font)
                              .elidedText(visible_control_characters(index.data(Qt::DisplayRole).toString()),
                                          Qt::ElideRight, title_width);
    painter->drawText(QRect(left, row.top(), title_width, row.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
    painter->restore();
}

void GroupRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UIThemeTokens& tokens = theme_tokens();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The view is found through the delegate's parent; with another kind of parent no row is
    // dimmed. The opacity is set before anything is drawn, so it covers fill, icon, name and badge
    // until restore().
    if (const auto* list = qobject_cast<const ReorderListView*>(parent());
        list && !list->accepts_external_drop(index.row()))
        painter->setOpacity(0.35);
    const QRect row = option.rect.adjusted(0, dialog_px(2), 0, -dialog_px(2));
    paint_row_background(painter, option, row);
    const int middle = (row.top() + row.bottom()) / 2;
    const int icon_side = dialog_px(20);
    painter->setFont(row_font(option, 15));
    painter->setPen(parse_color(tokens.text_primary));
    painter->drawText(QRect(option.rect.left() + dialog_px(14), middle - icon_side / 2, icon_side, icon_side),
                      Qt::AlignCenter, index.data(kGroupIconRole).toString());
    // The icon's space is kept even when its text is empty, so all names start at 46 at scale 1:
    // 14 + 20 + 12.
    const int name_left = option.rect.left() + dialog_px(14) + icon_side + dialog_px(12);
    int right = option.rect.right() - dialog_px(10);
    const QString marker = index.data(kGroupMarkerRole).toString();
    if (!marker.isEmpty()) {
        const QFont font = row_font(option, 12);
        const QFontMetrics metrics(font);
        // The badge is sized from its text plus 6 on each side: a marker 30 wide gives a badge of
        // 42.
        const int badge_width = metrics.horizontalAdvance(marker) + 2 * dialog_px(6);
        const int badge_height = metrics.height() + dialog_px(4);
        const QRect badge(right - badge_width, middle - badge_height / 2, badge_width, badge_height);
        const IconBadgeColors& colors = icon_badge_colors(QStringLiteral("neutral"));
        // Mode 2 selects the dark pair of colours, any other value the light one.
        const bool dark = tokens.mode == 2;
        painter->setPen(Qt::NoPen);
        painter->setBrush(parse_color(dark ? colors.dark_fill : colors.light_fill));
        painter->drawRoundedRect(badge, dialog_px(5), dialog_px(5));
        painter->setFont(font);
        painter->setPen(parse_color(dark ? colors.dark_icon : colors.light_icon));
        painter->drawText(badge, Qt::AlignCenter, marker);
        right = badge.x() - dialog_px(6);
    }
    const QFont name_font = row_font(option, 14);
    // In a row 200 wide starting at 0, right is 189 and the name gets 143. A badge of 42 starts at
    // 147, right becomes 141, and 95 is left.
    const int name_width = std::max(0, right - name_left);
    painter->setFont(name_font);
    painter->setPen(parse_color(tokens.text_primary));
    const QString name =
        QFontMetrics(name_font).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, name_width);
    painter->drawText(QRect(name_left, row.top(), name_width, row.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    painter->restore();
}

} // namespace velqa::clipboard
