#pragma once
// The standard capture engine's access to the screen: the virtual desktop's rectangle and its
// pixels. Images are QImage::Format_RGB32 with every alpha byte 0xFF and device pixel ratio 1.
//
// Here: the root window through MIT-SHM (core GetImage when SHM is missing), the geometry from
// RandR monitors. Thread-safe: any thread may grab; the backend serialises its own connection.

#include <QImage>
#include <QRect>

#include <memory>

namespace velqa::platform {

struct DesktopImage {
    QImage image;
    QRect geometry; // physical pixels; the image has exactly this size
};

class ScreenGrabber {
  public:
    virtual ~ScreenGrabber() = default;
    virtual bool is_available() const = 0;
    // The union of all monitors in physical pixels of the virtual desktop.
    virtual QRect virtual_desktop() = 0;
    // The whole desktop; the geometry is read together with the pixels so that a display change
    // in between cannot make them disagree. Throws std::runtime_error when the screen cannot be read.
    virtual DesktopImage grab_desktop() = 0;
    // One rectangle; parts outside every monitor come out opaque black. Throws std::runtime_error.
    virtual QImage grab(const QRect& rect) = 0;
    // Makes what the program just changed on screen visible to the next grab: pending requests
    // flushed and handled by the server, one compositor frame when a compositor runs.
    virtual void flush_before_grab() = 0;
};

std::unique_ptr<ScreenGrabber> make_screen_grabber();

} // namespace velqa::platform
