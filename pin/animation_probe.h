#pragma once
// What a pin needs to know of an image file before it plays it: whether the reader finds more
// than one frame, and the first frame with its delay, frame count and loops. Reads only through
// Qt's image reader, so it can be tested on any bytes alone. Any thread.

#include "pin/animation_source.h"

#include <QString>

namespace velqa {

// The source of path without its private copy; animated stays false for a still or unreadable
// file.
AnimationSource probe_animation(const QString& path);

} // namespace velqa
