#pragma once
// What every tool settings panel shares: its colours and font, the preset colours of the colour
// rows, the line-style id of a pen and its sample painter, opacity as a percentage, a blank
// icon canvas, and the filter that strips the system frame from frameless tool windows.

#include <QPixmap>
#include <QString>
#include <QStringList>

class QPainter;
class QPen;
class QRectF;
class QVariant;
class QWidget;

namespace velqa {

inline const QString panel_text_color = QStringLiteral("#2a3243");
inline const QString panel_icon_color = QStringLiteral("#6a7387");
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
