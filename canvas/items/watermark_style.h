#pragma once
// The watermark's style record with its validation, the placeholder expansion of its text, and
// the layout and painting shared by the watermark item and by captures that skip the editor.

#include "canvas/items/watermark_expansion.h"

#include <QDateTime>
#include <QFont>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <vector>

class QImage;
class QPainter;

namespace velqa {

class ToolSettingsManager;

struct WatermarkStyle {
    QString color = QStringLiteral("#808080");
    int font_size = 24;
    double opacity = 0.35;
    QString layout = QStringLiteral("tile");
    int spacing = 40;
    int angle = -30;
    QString font_family;
    int diamond_angle = 0;
    QString line_style = QStringLiteral("solid");

    bool operator==(const WatermarkStyle&) const = default;
};

struct WatermarkPlacement {
    QPointF point;
    double angle = 0;
};

struct WatermarkTextBlock {
    WatermarkTextBlock(const QString& text, const QFont& font);
    QStringList lines;
    std::vector<double> line_widths;
    double line_spacing = 0;
    double ascent = 0;
    double width = 0;
    double height = 0;
};

struct DiamondLayout {
    std::vector<WatermarkPlacement> placements;
    std::vector<QLineF> lines;
};

WatermarkStyle default_watermark_style();
QVariantMap watermark_style_to_map(const WatermarkStyle& style);
WatermarkStyle watermark_style_from_map(const QVariantMap& map);
WatermarkStyle merge_watermark_style(const WatermarkStyle& base, const QVariantMap& changes);
WatermarkStyle load_watermark_style(ToolSettingsManager* settings);
const QStringList& watermark_layouts();
const QStringList& watermark_line_styles();

QFont watermark_font(const WatermarkStyle& style);

// Placements of the anchored and tiled layouts over target; tiles only where they touch visible
// (empty: all of target).
std::vector<WatermarkPlacement> watermark_placements(const QRectF& target, const QSizeF& block,
                                                     const WatermarkStyle& style, const QRectF& visible);
DiamondLayout diamond_placements(const QRectF& target, const QSizeF& block, const WatermarkStyle& style,
                                 const QRectF& visible, bool with_lines);
void render_watermark(QPainter* painter, const QRectF& target, const QString& text, const WatermarkStyle& style,
                      const QRectF& visible = {}, const std::optional<QFont>& font = std::nullopt);
QImage watermark_image(const QImage& image, const QString& text, const WatermarkStyle& style);

} // namespace velqa
