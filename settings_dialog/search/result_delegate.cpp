/*
 * Measures and paints a search result row. layout_result_row splits the first line between title
 * and badge from font metrics alone, without a painter, and paint then draws what it decided.
 * sizeHint and paint both key on the description role, so a row has the taller height exactly when
 * its item carries a description. Fonts, lengths and colours are looked up on each call and
 * nothing is cached, so a repaint picks up a new scale or theme.
 */
#include "settings_dialog/search/result_delegate.h"

#include "ui/color_text.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/setting_cards.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace velqa {

namespace {

constexpr int kRowHeight = 40;
constexpr int kRowWithDescriptionHeight = 56;
constexpr int kInnerSide = 12;
constexpr int kInnerVertical = 8;
// The horizontal room the inner rectangle and the row's own inset take from a row.
constexpr int kRowSide = 14;
constexpr int kTitleBadgeGap = 12;
constexpr int kBadgePadding = 6;
constexpr int kMinimumBadge = 48;
constexpr int kRowRadius = 8;
constexpr int kBadgeRadius = 5;
constexpr auto kPathSeparator = " / ";
constexpr auto kShortenedPrefix = "\u2026 / ";

QFont ui_font(int pixel_size, int weight)
{
    QFont font;
    font.setFamilies(installed_ui_font_families());
    font.setPixelSize(dialog_px(pixel_size));
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

// The badge text that fits the limit: the path's last parts after "… / ", or its last part cut.
QString fitted_badge_text(const QString& badge_text, int limit, const QFontMetrics& small)
{
    const QStringList parts = badge_text.split(QLatin1String(kPathSeparator));
    // Drops one leading part per round: "General / Text / Font" is tried whole, then as "… / Text
    // / Font", then as "… / Font". If none fits, the last part is elided without the prefix. split
    // gives at least one part, so last() has something to return.
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString candidate = parts.mid(i).join(QLatin1String(kPathSeparator));
        if (i > 0)
            candidate.prepend(QString::fromUtf8(kShortenedPrefix));
        if (small.horizontalAdvance(candidate) <= limit)
            return candidate;
    }
    return small.elidedText(parts.last(), Qt::ElideRight, limit);
}

} // namespace

QFont result_title_font()
{
    return ui_font(14, 600);
}

QFont result_small_font()
{
    return ui_font(12, 400);
}

ResultRowLayout layout_result_row(int row_width, const QString& title, const QString& badge_text)
{
    ResultRowLayout layout;
    const int avail = std::max(0, row_width - 2 * dialog_px(kRowSide));
    layout.title_natural_width = QFontMetrics(result_title_font()).horizontalAdvance(title) + 1;
    layout.title_width = avail;
    if (badge_text.isEmpty())
        return layout;

    const int pad = 2 * dialog_px(kBadgePadding);
    // What is left for the badge text once the title has its full natural width, so the badge
    // shrinks before the title does. With unscaled lengths, a 400 pixel row gives avail 372; a
    // title of 100 leaves 372 - 12 - 12 - 100 = 248.
    const int room = avail - dialog_px(kTitleBadgeGap) - pad - std::min(layout.title_natural_width, avail);
    // Below the minimum badge size the row goes without a badge and the title keeps all of avail,
    // as set above. This also catches a negative room, which a long title produces.
    if (pad + room < dialog_px(kMinimumBadge))
        return layout;
    const QFontMetrics small(result_small_font());
    // The pixel held back here is the one added to badge_width below, so the title still gets its
    // natural width. Continuing the example, a text 80 wide makes a badge of 80 + 12 + 1 = 93 and
    // leaves the title 372 - 105 = 267.
    layout.badge_text = fitted_badge_text(badge_text, room - 1, small);
    layout.badge_width = small.horizontalAdvance(layout.badge_text) + pad + 1;
    layout.title_width = avail - (layout.badge_width + dialog_px(kTitleBadgeGap));
    return layout;
}

QSize ResultDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const bool described = !index.data(kResultDescriptionRole).toString().isEmpty();
    return QSize(0, dialog_px(described ? kRowWithDescriptionHeight : kRowHeight));
}

void ResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const UIThemeTokens& tokens = theme_tokens();
    const QString title = index.data(kResultTitleRole).toString();
    const QString badge = index.data(kResultBadgeRole).toString();
    // A card's description may run over several lines; its row has room for one.
    const QString description = index.data(kResultDescriptionRole).toString().simplified();

    // The view paints its rows with the same painter, so pen, brush, font and render hint are put
    // back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect.adjusted(dialog_px(2), dialog_px(1), -dialog_px(2), -dialog_px(1));
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    if (selected || option.state.testFlag(QStyle::State_MouseOver)) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(parse_color(selected ? tokens.accent_subtle : tokens.flyout_item_hover));
        painter->drawRoundedRect(row, dialog_px(kRowRadius), dialog_px(kRowRadius));
    }

    const QRect inner = row.adjusted(dialog_px(kInnerSide), dialog_px(kInnerVertical), -dialog_px(kInnerSide),
                                     -dialog_px(kInnerVertical));
    const QFont title_font = result_title_font();
    const QFont small_font = result_small_font();
    const QFontMetrics title_metrics(title_font);
    const QFontMetrics small_metrics(small_font);
    // The 6 extra pixels exceed the 4 the badge adds to the small font's height, so the badge
    // stays inside the line even when the title font is the shorter one.
    const int line = std::max(title_metrics.height(), small_metrics.height() + 6);
    const int y = description.isEmpty() ? inner.top() + (inner.height() - line) / 2 : inner.top();
    // Takes the full item width, not the inset row: kRowSide already covers the 2 + 12 taken off
    // each side above.
    const ResultRowLayout layout = layout_result_row(option.rect.width(), title, badge);

    painter->setFont(title_font);
    painter->setPen(parse_color(tokens.text_primary));
    painter->drawText(QRect(inner.left(), y, layout.title_width, line), Qt::AlignLeft | Qt::AlignVCenter,
                      title_metrics.elidedText(title, Qt::ElideRight, layout.title_width));

    if (layout.badge_width > 0) {
        const IconBadgeColors& colors = icon_badge_colors(QStringLiteral("neutral"));
        const bool dark = tokens.mode == 2;
        const int badge_height = small_metrics.height() + 4;
        // QRect::right() is left + width - 1, so the + 1 makes the badge end exactly at the inner
        // rectangle's right edge.
        const QRect box(inner.right() - layout.badge_width + 1, y + (line - badge_height) / 2, layout.badge_width,
                        badge_height);
        painter->setPen(Qt::NoPen);
        painter->setBrush(parse_color(dark ? colors.dark_fill : colors.light_fill));
        painter->drawRoundedRect(box, dialog_px(kBadgeRadius), dialog_px(kBadgeRadius));
        painter->setFont(small_font);
        painter->setPen(parse_color(dark ? colors.dark_icon : colors.light_icon));
        painter->drawText(box.adjusted(dialog_px(kBadgePadding), 0, -dialog_px(kBadgePadding), 0), Qt::AlignCenter,
                          layout.badge_text);
    }

    if (!description.isEmpty()) {
        painter->setFont(small_font);
        painter->setPen(parse_color(tokens.text_secondary));
        // Anchored to the bottom of the inner rectangle, while the title line starts at its top;
        // the spare height falls between them.
        const QRect last_line(inner.left(), inner.bottom() - small_metrics.height() + 1, inner.width(),
                              small_metrics.height());
        painter->drawText(last_line, Qt::AlignLeft | Qt::AlignVCenter,
                          small_metrics.elidedText(description, Qt::ElideRight, inner.width()));
    }
    painter->restore();
}

} // namespace velqa
