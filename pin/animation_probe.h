#pragma once
// What a pin needs to know of an image file before it plays it: whether the reader finds more
// than one frame, and the first frame with its delay, frame count and loops. Reads only through
// Qt's image reader, so it can be tested on any bytes alone. Any thread.

#include "pin/animation_source.h"

#include <QByteArray>
#include <QString>

namespace velqa {

// Whether pinned files of this format are refused unread. MNG's decoder computes a frame's row
// size in 32 bits, so a hostile frame width wraps it to a few bytes and the decoder reads and
// writes past that buffer; a pinned MNG file is "Cannot read the image" instead.
bool is_refused_image_format(const QByteArray& format);

// The source of path without its private copy; animated stays false for a still or unreadable
// file, and for a refused format (which is never decoded).
AnimationSource probe_animation(const QString& path);

} // namespace velqa
