#pragma once
// A screen for tests: a chosen desktop picture at a chosen origin (negative origins included),
// and a geometry that can change between reading it and the next grab. The desktop is one display
// named "fake"; its regions read the picture as it is at each read and must not outlive the grabber.

#include "platform/screen_grabber.h"

#include <atomic>
#include <mutex>

namespace velqa::platform {

class FakeScreenGrabber final : public ScreenGrabber {
  public:
    // desktop: the whole virtual desktop; its top-left pixel sits at origin.
    void set_desktop(const QImage& desktop, QPoint origin);
    // The next grab sees this desktop instead (a display change while a capture runs).
    void change_before_next_grab(const QImage& desktop, QPoint origin);

    bool is_available() const override { return true; }
    QRect virtual_desktop() override;
    DesktopImage grab_desktop() override;
    QImage grab(const QRect& rect) override;
    void flush_before_grab(Wait = Wait::next_frame) override { ++flushes; }
    void flush_redrawn(NativeWindow, const QRect&) override { ++flushes; }
    std::vector<ScreenDisplay> displays() override;
    std::unique_ptr<RegionSnapshot> open_region(const QRect& rect, ScreenRead read) override;
    void release_idle_buffers() override { ++idle_releases; }

    std::atomic<int> grabs{0};
    std::atomic<int> flushes{0};
    std::atomic<int> idle_releases{0};

  private:
    void apply_pending();
    std::mutex mutex_;
    QImage desktop_;
    QPoint origin_;
    QImage pending_;
    QPoint pending_origin_;
    bool has_pending_ = false;
};

} // namespace velqa::platform
