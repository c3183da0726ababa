#pragma once
// The frosted card that every floating toolbar, settings panel and hover popup paints as its
// only background. It is rendered once per size, device pixel ratio and interface scale and
// kept on the widget, so hover repaints are one pixmap blit. GUI thread only.

#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;

namespace velqa {

// The paint event body of the frosted widgets.
void paint_frosted_background(QWidget* widget);
// Paints the card into rect (used by the cache and by the benchmark).
void draw_frosted_panel(QPainter& painter, const QRectF& rect, double dpr);
// The 64 x 64 grain, the same in every run; built on first use.
const QImage& panel_noise_texture();
// The cache key of a widget of that size: "width|height|dpr|interface scale".
QString frosted_background_key(int width, int height, double dpr);

} // namespace velqa
