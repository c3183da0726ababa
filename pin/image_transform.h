#pragma once
// A pin's quarter turns and mirrors. It is a view transform only: the canvas scene keeps the
// unrotated image at its base size, with its annotations in the same coordinates, and only the
// pin's view, its window size and the images it hands out are turned. So annotations turn with
// the image and drawing goes on in scene coordinates after any number of transforms.

#include <QImage>
#include <QSize>
#include <QTransform>

namespace velqa {

struct ImageTransform {
    // Clockwise quarter turns in degrees: 0, 90, 180 or 270.
    int rotation = 0;
    bool flip_h = false;
    bool flip_v = false;

    bool is_identity() const { return rotation == 0 && !flip_h && !flip_v; }
    bool quarter_turn() const { return rotation == 90 || rotation == 270; }

    void rotate_right() { rotation = (rotation + 90) % 360; }
    void rotate_left() { rotation = (rotation + 270) % 360; }

    // Source coordinates (the unrotated sw x sh image) to the pixels of a tw x th target.
    QTransform display_transform(double tw, double th, double sw, double sh) const;
    // Width and height swapped for a quarter turn.
    QSize transformed_size(QSize size) const;
    // The image as the pin shows it, with the source's device pixel ratio.
    QImage transform_image(const QImage& image) const;
    // The debug line of a transform a pin now shows.
    void log_applied() const;

    bool operator==(const ImageTransform&) const = default;
};

} // namespace velqa
