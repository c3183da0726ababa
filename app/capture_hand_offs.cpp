#include "app/capture_hand_offs.h"

#include "gif/gif_record_window.h"
#include "longshot/scroll_capture_window.h"

namespace velqa {

AppCaptureHandOffs::AppCaptureHandOffs(ToolSettingsManager* settings) : settings_(settings)
{
    set_capture_hand_offs(this);
}

AppCaptureHandOffs::~AppCaptureHandOffs()
{
    if (capture_hand_offs() == this)
        set_capture_hand_offs(nullptr);
}

bool AppCaptureHandOffs::accepts(HandOff kind) const
{
    return kind == HandOff::ScrollCapture || kind == HandOff::GifRecording;
}

void AppCaptureHandOffs::record_gif(const QRect& region)
{
    open_gif_recorder(region);
}

bool AppCaptureHandOffs::scroll_capture(const QRect& region)
{
    return open_scroll_capture(region, settings_) != nullptr;
}

} // namespace velqa
