#pragma once
// One stored frame of a finished GIF recording and the cursor state chosen for it.

#include <QVariantList>

namespace velqa {

// The cursor at one recording tick, relative to the captured rectangle.
struct CursorSample {
    int x = 0;
    int y = 0;
    int buttons = 0; // 1 left down, else 2 right down, else 0
    bool inside = false;
    int wheel = 0; // -1, 0, +1: the last wheel turn since the previous tick
};

struct FrameData {
    int timestamp = 0; // ms, from the store
    int width = 0;
    int height = 0;
    QVariantList extras;
    CursorSample cursor;
    bool has_cursor = false;
};

} // namespace velqa
