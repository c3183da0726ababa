#pragma once
// The drawing kit of the wizard's demonstrations: the desktop mock-up's geometry and small
// painted mock-ups of the program's own windows (region capture, toolbars, clipboard window,
// key caps, pointer). Paint code only, in logical pixels. GUI thread only; the label lists and
// icon caches are function-local statics of that thread.

#include "ui/kit/fluent_icon.h"
#include "welcome/wizard_theme.h"

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QRectF>
#include <QStringList>

class QPainter;

namespace velqa::welcome_demo {

const QStringList& capture_toolbar_labels();
const QStringList& annotation_toolbar_labels();

QRectF window_rect(const QRectF& scene);
QRectF chart_rect(const QRectF& scene);
QRectF capture_target_rect(const QRectF& scene);
QRectF bar_rect(const QRectF& chart, int index);
QRectF side_panel_rect(const QRectF& scene);
QSizeF toolbar_size(const QStringList& labels);
QRectF toolbar_rect(const QRectF& scene);

QFont demo_font(int pixel_size, int weight);
QColor with_alpha(const QString& color, int alpha);
QColor with_alpha(QColor color, int alpha);
QIcon svg_icon(const QString& name);
QIcon fluent_icon(FluentIcon icon);
QIcon toolbar_icon(const QString& label);
// The capture colour the user chose.
QColor capture_color();

void draw_soft_shadow(QPainter& p, const WizardTheme& theme, const QRectF& rect, double radius);
void draw_desktop(QPainter& p, const WizardTheme& theme, const QRectF& scene);
void draw_bar_chart(QPainter& p, const WizardTheme& theme, const QRectF& chart);
void draw_region_capture(QPainter& p, const WizardTheme& theme, const QRectF& scene, int t_ms, int highlighted);
void draw_size_label(QPainter& p, const QRectF& selection);
void draw_mini_toolbar(QPainter& p, const WizardTheme& theme, const QRectF& toolbar, const QStringList& labels,
                       int highlighted);
void draw_cursor(QPainter& p, const QPointF& tip);
void draw_key_cap(QPainter& p, const WizardTheme& theme, const QRectF& key, const QString& text, bool pressed);
double key_cap_width(const QString& text, double height);
void draw_clipboard_window(QPainter& p, const WizardTheme& theme, const QRectF& panel, double progress);
// No pen, filled with color.
void fill_rounded(QPainter& p, const QRectF& rect, double radius, const QColor& color);
// The desktop scene of a w by h demonstration: 4 px in from the sides, at most as tall as it
// is wide, centred vertically.
QRectF centred_scene_rect(double w, double h);
// Clips what follows to the scene's rounded rectangle.
void clip_to_scene(QPainter& p, const QRectF& scene);
// The icon painted into rect rounded to whole pixels.
void paint_icon(QPainter& p, const QIcon& icon, const QRectF& rect);

} // namespace velqa::welcome_demo
