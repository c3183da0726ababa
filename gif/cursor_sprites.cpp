/*
 * Draws the cursor, click and wheel marks into images and packs them as raw pixels for the engine.
 * sprite_sizes() turns the scale into pixel sizes, which the drawing helpers share, and
 * rasterize_cursor_sprites() stores the results in a fixed order. plan_click_marks() works
 * separately on the samples and gives one phase and button per frame. The angle and alpha
 * functions and the icon renderer also serve the live overlay, so a change to them alters both.
 */
#include "gif/cursor_sprites.h"

#include "ui/kit/fluent_icon.h"
#include "ui/svg_icons.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QSvgRenderer>

#include <cmath>
#include <cstring>
#include <numbers>

namespace velqa {

namespace {

int round_half_up(double v)
{
    return int(std::floor(v + 0.5));
}

QColor cursor_sprites_with_alpha(QColor colour, int alpha)
{
    colour.setAlpha(alpha);
    return colour;
}

QPointF cursor_sprites_along(QPointF centre, double angle_degrees, double distance)
{
    const double a = angle_degrees * std::numbers::pi / 180.0;
    return centre + QPointF(distance * std::cos(a), distance * std::sin(a));
}

// Copies row by row into a buffer of exactly width × 4 bytes per row, so any padding at the end of
// the image's scan lines is left out. The image must have four bytes per pixel, as those from
// canvas() do.
gifrecorder::CursorSprite to_sprite(const QImage& image)
{
    gifrecorder::CursorSprite sprite{QByteArray(), image.width(), image.height()};
    const int row = image.width() * 4;
    sprite.pixels.resize(qsizetype(row) * image.height());
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(sprite.pixels.data() + qsizetype(row) * y, image.constScanLine(y), std::size_t(row));
    return sprite;
}

QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    // A new QImage has uninitialised pixels, so it must be cleared before marks are blended onto
    // it.
    image.fill(Qt::transparent);
    return image;
}

QImage click_sprite(const SpriteSizes& s, int button, int phase, const QColor& colour)
{
    QImage image = canvas(s.click_canvas, s.click_canvas);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The integer division is exact, because sprite_sizes() makes the canvas side even.
    const QPointF centre(s.click_canvas / 2, s.click_canvas / 2);
    const QColor tint = cursor_sprites_with_alpha(colour, click_alpha(phase));
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawEllipse(centre, s.dot_radius, s.dot_radius);
    painter.setPen(QPen(tint, s.pen_width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // At scale 1 the rays start 9 pixels from the centre and end at 10, 19 and 28 in phases 1 to
    // 3.
    for (const double angle : click_ray_angles(button))
        painter.drawLine(cursor_sprites_along(centre, angle, s.dot_radius + 3),
                         cursor_sprites_along(centre, angle, s.ray_base + s.ray_step * (phase - 1)));
    return image;
}

QImage wheel_sprite(const SpriteSizes& s, bool up, const QColor& colour)
{
    const int width = s.chevron_width + 4;
    const int height = 3 * s.chevron_height + 2 * s.chevron_gap + 4;
    QImage image = canvas(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        painter.setBrush(cursor_sprites_with_alpha(colour, chevron_alpha(i, up)));
        const int yc = height / 2 + (s.chevron_height + s.chevron_gap) * (i - 1);
        const int xc = width / 2;
        const int half = s.chevron_width / 2;
        const int apex = up ? yc - s.chevron_height : yc + s.chevron_height;
        painter.drawPolygon(QPolygonF({QPointF(xc - half, yc), QPointF(xc + half, yc), QPointF(xc, apex)}));
    }
    return image;
}

} // namespace

// Cursor, dot and ray sizes are rounded while chevron sizes are cut off: at scale 0.5 a base size
// of 9 gives a ray step of 5 but a chevron height of 4. The lower limits keep the marks visible at
// small scales.
SpriteSizes sprite_sizes(double s)
{
    SpriteSizes z;
    z.cursor = std::max(round_half_up(24 * s), 8);
    z.dot_radius = std::max(round_half_up(6 * s), 2);
    z.ray_base = std::max(round_half_up(10 * s), 4);
    z.ray_step = std::max(round_half_up(9 * s), 3);
    z.pen_width = std::max(2.5 * s, 1.0);
    // Each half holds the dot radius, the longest ray and 6 spare pixels. At scale 1 that is 2 ×
    // (6 + 18 + 10) + 12 = 80, so a ray of 28 fits within the half of 40.
    z.click_canvas = std::max(2 * (z.dot_radius + 2 * z.ray_step + z.ray_base) + 12, 16);
    z.chevron_height = std::max(int(9 * s), 4);
    z.chevron_width = std::max(int(15 * s), 6);
    z.chevron_gap = std::max(int(5 * s), 2);
    return z;
}

const std::vector<double>& click_ray_angles(int button)
{
    static const std::vector<double> left = {135, 180, 225, 270, 315};
    static const std::vector<double> right = {-45, 0, 45, 90, 135};
    return button == 1 ? left : right;
}

// Gives 240, 160 and 80 for phases 1 to 3, so the mark fades as its rays grow.
int click_alpha(int phase)
{
    return std::max(320 - 80 * phase, 60);
}

// Up gives 80, 150, 220 from top to bottom and down gives the reverse, so the marks fade in the
// direction of the turn.
int chevron_alpha(int index, bool up)
{
    return std::max(up ? 80 + 70 * index : 220 - 70 * index, 60);
}

QSvgRenderer& cursor_icon_renderer()
{
    static QSvgRenderer renderer(svg_path(QStringLiteral("鼠标.svg")));
    return renderer;
}

gifrecorder::CursorSprites rasterize_cursor_sprites(double scale, const QColor& colour)
{
    const SpriteSizes s = sprite_sizes(scale);
    gifrecorder::CursorSprites sprites;
    QImage cursor = canvas(s.cursor, s.cursor);
    // If the icon cannot be loaded, sprite 0 stays fully transparent and the click and wheel
    // sprites are still made.
    if (cursor_icon_renderer().isValid()) {
        QPainter painter(&cursor);
        painter.setRenderHint(QPainter::Antialiasing);
        cursor_icon_renderer().render(&painter, QRectF(0, 0, s.cursor, s.cursor));
    }
    sprites.images[0] = to_sprite(cursor);
    // Slots 1 to 3 hold the left button's phases and 4 to 6 the right button's; slot 0 is the
    // arrow, 7 the wheel up and 8 the wheel down.
    for (int phase = 1; phase <= 3; ++phase) {
        sprites.images[std::size_t(phase)] = to_sprite(click_sprite(s, 1, phase, colour));
        sprites.images[std::size_t(3 + phase)] = to_sprite(click_sprite(s, 2, phase, colour));
    }
    sprites.images[7] = to_sprite(wheel_sprite(s, true, colour));
    sprites.images[8] = to_sprite(wheel_sprite(s, false, colour));
    return sprites;
}

gifrecorder::CursorSprites rasterize_cursor_sprites(double scale)
{
    return rasterize_cursor_sprites(scale, theme_color());
}

// Returns one mark per sample. Button values 0, 1, 1, 0, 0, 0 inside the rectangle give phases 0,
// 1, 1, 2, 3, 0: a held button stays at phase 1 and the fade begins on release. A press outside
// the rectangle, or with no cursor present, counts as released.
std::vector<ClickMark> plan_click_marks(const std::vector<FrameCursor>& cursors)
{
    std::vector<ClickMark> marks;
    marks.reserve(cursors.size());
    int n = 0, kind = 0, previous = 0;
    for (const auto& c : cursors) {
        const bool pressed = c.present && c.sample.inside && c.sample.buttons != 0;
        if (pressed) {
            n = 1;
            // The button is fixed when the press begins, so going from left to right without a
            // released sample between them keeps the left fan.
            if (previous == 0)
                kind = c.sample.buttons;
            previous = c.sample.buttons;
        } else {
            previous = 0;
            if (n >= 1 && ++n > 3)
                n = kind = 0;
        }
        marks.push_back({n, kind});
    }
    return marks;
}

} // namespace velqa
