#pragma once
// The system pointer as the screen shows it: position, hot spot and its premultiplied ARGB image.
// Here: XFixes GetCursorImage on a private connection. Thread-safe.

#include <QImage>
#include <QPoint>

#include <memory>
#include <optional>

namespace velqa::platform {

struct CursorImage {
    QPoint position; // the pointer's position on the virtual desktop
    QPoint hot_spot; // inside the image
    QImage image;    // QImage::Format_ARGB32_Premultiplied
};

class CursorSource {
  public:
    virtual ~CursorSource() = default;
    virtual bool is_available() const = 0;
    // Nothing when the pointer is hidden or cannot be read.
    virtual std::optional<CursorImage> current_cursor() = 0;
};

std::unique_ptr<CursorSource> make_cursor_source();

} // namespace velqa::platform
