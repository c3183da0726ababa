#pragma once
// What a pin needs to know of an image file before it plays it: whether the reader finds more
// than one frame, and the first frame with its delay, frame count and loops. Reads only through
// Qt's image reader, so it can be tested on any bytes alone. Any thread.

#include "pin/content/animation_source.h"

#include <QByteArray>
#include <QString>

namespace velqa {

// Whether pinned files of this format are refused unread. MNG's decoder computes a frame's row
// size in 32 bits, so a hostile frame width wraps it to a few bytes and the decoder reads and
// writes past that buffer; a pinned MNG file is "Cannot read the image" instead.
bool is_refused_image_format(const QByteArray& format);

// Whether the bytes are of a refused format by their content, whatever name they came under.
bool is_refused_image(const QByteArray& bytes);

// The source of the file's bytes without its private copy (path names it and its extension is a
// hint only); animated stays false for a still or unreadable file, and for a refused format
// (which is never decoded).
AnimationSource probe_animation(const QString& path, const QByteArray& bytes);

} // namespace velqa
