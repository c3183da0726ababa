#pragma once
// The border-and-shadow effect on an exported capture: the image enlarged by a margin holding a
// solid border or soft concentric shadow rings, both following the corner radius, and the
// lighter rings of the live preview.

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>

class QPainter;

namespace velqa {

QImage add_border(const QImage& source, int size, const QColor& color, double corner_radius);
QImage add_shadow(const QImage& source, int size, const QColor& color, double corner_radius);
void paint_shadow_rings(QPainter& painter, const QRect& rect, int size, const QColor& color, double corner_radius);

// One ring of a shadow: its inset from the margin (v or t) and its alpha.
struct ShadowRing {
    int offset;
    int alpha;
};
// The rings of the exported shadow (at most 25, alpha up to 180 · 0.5) or of the preview
// (at most 20, alpha up to 120 · 0.6); rings of alpha 0 are left out.
QList<ShadowRing> shadow_rings(int size, int color_alpha, bool preview);

} // namespace velqa
