#pragma once
// What every tool settings panel shares: its colours and font, the preset colours of the colour
// rows, the line-style id of a pen and its sample painter, opacity as a percentage, a blank
// icon canvas, and the filter that strips the system frame from frameless tool windows.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QPen;
class QRectF;
class QVariant;
class QWidget;

namespace velqa {

// The panels follow the theme: slate ink on the light card, pale ink on the dark one.
bool panel_theme_dark();
QString panel_text_color();
QString panel_icon_color();
// The panels' tint for fills, borders and hovers: the slate (15, 23, 42) on the light card,
// white on the dark one, at alpha 0..255.
QColor panel_ink(int alpha);
// The colour the previews of strokes, arrows and numbers are drawn in.
QColor panel_glyph_color();
// A style sheet written for the light card, its slate ink turned into the dark card's when the
// dark theme is on.
QString themed_panel_sheet(QString sheet);
// An icon of the panels' SVG set, its ink recoloured for the dark card.
QIcon panel_svg_icon(const QString& path);
inline const QString panel_font_family = QStringLiteral("\"Microsoft YaHei\", \"SimSun\", Arial, sans-serif");
const QStringList& preset_colors();

// The pill fill of the panel controls: a slate tint, darker while hovered.
void fill_pill(QPainter& painter, const QRectF& rect, bool hovered);

void install_system_frame_remover(QWidget* widget);

// "solid", "dashed" or "dashed_dense", read from the pen's dash pattern.
QString line_style_name(const QPen& pen);
// An item painter of PillComboBox: one sample line of the style named by data.
void draw_line_style_preview(QPainter* painter, const QRectF& rect, const QVariant& data);
// 0..255 shown as 0..100, halves to even.
int opacity_to_percent(int opacity);
// The inverse: a percentage as 0..255, halves to even.
int percent_to_opacity(int percent);

struct IconCanvas {
    QPixmap pixmap;
    double side = 0;
};
IconCanvas make_icon_canvas(int size, double dpr);

} // namespace velqa
