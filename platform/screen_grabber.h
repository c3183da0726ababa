#pragma once
// The standard capture engine's access to the screen: the virtual desktop's rectangle and its
// pixels. Images are QImage::Format_RGB32 with every alpha byte 0xFF and device pixel ratio 1.
//
// It is the one reader of the screen's pixels: the capture engines receive their frames through
// the regions it opens (capture/engine_screen_source.h hands them to the engines).
//
// Here: the root window through MIT-SHM (core GetImage when SHM is missing), the geometry from
// RandR monitors. Thread-safe: any thread may grab; the backend serialises its own connection.

#include "platform/region_snapshot.h"
#include "platform/window_system.h"

#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <vector>

namespace velqa::platform {

struct DesktopImage {
    QImage image;
    QRect geometry; // physical pixels; the image has exactly this size
};

// One monitor of the virtual desktop.
struct ScreenDisplay {
    QString name;   // the monitor's own name
    QString device; // the output that drives it; empty when unknown
    QRect geometry; // physical pixels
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
    // flushed and handled by the server, one compositor frame when a compositor runs. A grab in a
    // sequence (the scrolling capture) waits for the frame in flight only; one right after a
    // window of this program hid waits until the compositor repainted, which a loaded machine
    // can take much longer than a frame to do. A grab of what the desktop shows now (an area asked
    // for, no window of this program in the way) waits until the compositor has put on the screen
    // what the windows drew before the call, as the system's flush does: a still screen costs one
    // pass of the compositor instead of a frame it never draws.
    enum class Wait { next_frame, window_hidden, presented };
    virtual void flush_before_grab(Wait wait = Wait::next_frame) = 0;
    // A window of this program that stays shown was just drawn again over area (global physical
    // pixels, inside the window): the next grab of area shows that drawing. A compositor shows a
    // drawing only once it has composed it, so with one this waits (bounded) until it has painted
    // every pixel of area after the drawing, however little the drawing changed there; without
    // one the window's pixels are the screen's once the server has handled them.
    virtual void flush_redrawn(NativeWindow window, const QRect& area) = 0;
    // The monitors in enumeration order; the whole screen as one when the system names none.
    // Throws std::runtime_error when the screen cannot be reached.
    virtual std::vector<ScreenDisplay> displays() = 0;
    // Repeated grabs of one rectangle for a recording or a capture engine, read the way asked;
    // these leave nothing out. Throws std::runtime_error when the screen cannot be reached or the
    // rectangle is empty.
    virtual std::unique_ptr<RegionSnapshot> open_region(const QRect& rect, ScreenRead read) = 0;
    // Part of the working-set trim: the memory of the buffers no image holds goes back to the
    // system; the next grab fills them again. Any thread.
    virtual void release_idle_buffers() = 0;
};

std::unique_ptr<ScreenGrabber> make_screen_grabber();

} // namespace velqa::platform
