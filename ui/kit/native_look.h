#pragma once
// What the kit's push buttons, line edits and combo boxes need to take the native look: the
// scan that tells whether any style sheet may reach a widget, the frame colours their state
// functions fill, the frame painter, the native size rule, and the palette and font they set
// on themselves. Independent of the kit's widget classes. GUI thread only.

#include <QColor>
#include <QFont>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class QPainter;
class QRect;
class QWidget;

namespace velqa {

struct ControlFrameColors {
    QColor fill_color;
    QColor stroke_color;
    QColor bottom_stroke_color;
    int bottom_stroke_width = 1;
};

struct StyleSheetSelector {
    QString type_name;
    QString object_name;
    QString class_name;
};

// Object name and class chain (most derived first, "::" written "--") of a widget.
struct WidgetIdentity {
    QString object_name;
    QStringList class_chain;
};
WidgetIdentity widget_identity(const QWidget* widget);

bool style_sheet_applies_to(const QWidget* widget);
QList<StyleSheetSelector> parse_style_sheet_selectors(const QString& sheet);
const QList<StyleSheetSelector>& cached_style_sheet_selectors(const QString& sheet);
bool sheet_selects_widget(const WidgetIdentity& identity, const QString& sheet);

void paint_control_frame(QPainter* painter, const QRect& rect, int radius, const ControlFrameColors& colors);
void paint_frame_arc(QPainter* painter, const QRectF& rect, double start_degrees, double sweep_degrees,
                     const QColor& color, double width);
QSize control_size_from_contents(const QWidget* widget, const QSize& contents, int horizontal_padding);
void apply_input_palette(QWidget* widget, const QColor& text, const QColor& disabled_text, const QColor& base,
                         const QColor& disabled_base, const QColor& highlight);
QFont input_font(const QWidget* widget, int pixel_size, int weight);

} // namespace velqa
