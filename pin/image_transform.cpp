#include "pin/image_transform.h"

#include "core/logger.h"

#include <algorithm>
#include <array>

namespace velqa {

namespace {

// Steps about the centre: rotate, then mirror.
QTransform about_centre(const ImageTransform& t, double sw, double sh)
{
    QTransform m;
    m.translate(sw / 2, sh / 2);
    m.scale(t.flip_h ? -1 : 1, t.flip_v ? -1 : 1);
    m.rotate(t.rotation);
    m.translate(-sw / 2, -sh / 2);
    return m;
}

} // namespace

QTransform ImageTransform::display_transform(double tw, double th, double sw, double sh) const
{
    const QTransform centred = about_centre(*this, sw, sh);
    QTransform shift;
    if (quarter_turn()) {
        const std::array<QPointF, 4> corners{QPointF(0, 0), QPointF(sw, 0), QPointF(sw, sh), QPointF(0, sh)};
        double min_x = 0;
        double min_y = 0;
        bool first = true;
        for (const QPointF& corner : corners) {
            const QPointF p = centred.map(corner);
            min_x = first ? p.x() : std::min(min_x, p.x());
            min_y = first ? p.y() : std::min(min_y, p.y());
            first = false;
        }
        shift.translate(-min_x, -min_y);
    }
    const double fx = quarter_turn() ? tw / sh : tw / sw;
    const double fy = quarter_turn() ? th / sw : th / sh;
    return centred * shift * QTransform::fromScale(fx, fy);
}

QSize ImageTransform::transformed_size(QSize size) const
{
    return quarter_turn() ? size.transposed() : size;
}

QImage ImageTransform::transform_image(const QImage& image) const
{
    // Unturned, the pixels are shared: a copy would hold a second full-size image for as long as
    // an export or a recognition keeps it, and whoever writes into it detaches it first.
    if (is_identity() || image.isNull())
        return image;
    // Quarter turns and mirrors move whole pixels: the exact turn first, then the mirrors, as
    // about the centre; QImage::transformed places the turned image at the origin.
    QImage turned = rotation == 0 ? image : image.transformed(QTransform().rotate(rotation), Qt::SmoothTransformation);
    if (flip_h || flip_v)
        turned = turned.mirrored(flip_h, flip_v);
    turned.setDevicePixelRatio(image.devicePixelRatio());
    return turned;
}

void ImageTransform::log_applied() const
{
    log_debug({"变换已应用: rotation={rotation}, flip_h={flip_h}, flip_v={flip_v}",
               {{"rotation", rotation}, {"flip_h", flip_h}, {"flip_v", flip_v}}},
              "ImageTransform");
}

} // namespace velqa
