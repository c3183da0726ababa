#pragma once
// The part of a top-level window that takes pointer input; everywhere else clicks and the wheel
// reach what lies below it.
//
// Here: the XShape input region of the window, set on Qt's own connection.

#include "platform/window_system.h"

#include <QRect>

#include <vector>

namespace velqa::platform {

// rects in window coordinates; an empty list lets everything through. 0 on success, else a
// kError* code.
unsigned set_input_region(NativeWindow window, const std::vector<QRect>& rects);

// The rects of a frame `border` pixels wide around a window of `size`.
std::vector<QRect> border_rects(QSize size, int border);

} // namespace velqa::platform
