#pragma once
// The cursor marks of a recording drawn for export: the nine premultiplied RGBA sprites that the
// engine stamps into every frame, and the click phases planned from the per-frame samples.

#include "gif/frame_data.h"
#include "gif/gif_engine.h"

#include <QColor>

#include <vector>

class QSvgRenderer;

namespace velqa {

// The cursor part of a frame record.
struct FrameCursor {
    CursorSample sample;
    bool present = false;
};

struct ClickMark {
    int click_phase = 0;  // 0..3
    int click_button = 0; // 0, 1 left, 2 right
};

// The sizes of the sprites at a scale (pixels).
struct SpriteSizes {
    int cursor = 0;
    int dot_radius = 0;
    int ray_base = 0;
    int ray_step = 0;
    double pen_width = 0;
    int click_canvas = 0;
    int chevron_height = 0;
    int chevron_width = 0;
    int chevron_gap = 0;
};
SpriteSizes sprite_sizes(double scale);

// The five click rays' angles in degrees (y down): a fan up-left for the left button, else down-right.
const std::vector<double>& click_ray_angles(int button);
// Alpha of a click mark at phase 1..3, and of chevron i (0..2) for a wheel turn up or down.
int click_alpha(int phase);
int chevron_alpha(int index, bool up);

// The process-wide renderer of the cursor icon (made on first use; GUI thread).
QSvgRenderer& cursor_icon_renderer();

gifrecorder::CursorSprites rasterize_cursor_sprites(double scale, const QColor& colour);
gifrecorder::CursorSprites rasterize_cursor_sprites(double scale); // in the theme colour

std::vector<ClickMark> plan_click_marks(const std::vector<FrameCursor>& cursors);

} // namespace velqa
