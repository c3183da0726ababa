#pragma once
// A snapshot of the system pointer taken when a capture starts and drawn into the captured image
// afterwards. Immutable once taken, so several threads may read it; shared through shared_ptr,
// an empty pointer meaning "no cursor in the capture".

#include <QImage>

#include <memory>

namespace velqa {

namespace platform {
class CursorSource;
}

class SystemCursor {
  public:
    // x, y: the image's top-left on the virtual desktop (pointer position minus hot spot).
    SystemCursor(int x, int y, QImage icon);
    SystemCursor(const SystemCursor&) = delete;
    SystemCursor& operator=(const SystemCursor&) = delete;

    // Empty when the pointer is hidden or cannot be read. The first form uses the system's pointer.
    static std::shared_ptr<SystemCursor> grab();
    static std::shared_ptr<SystemCursor> grab(platform::CursorSource& source);

    // Draws the pointer over target, whose top-left pixel shows desktop point (origin_x, origin_y);
    // the parts outside target are skipped.
    void draw(QImage& target, int origin_x, int origin_y) const;

    int x() const { return x_; }
    int y() const { return y_; }
    int width() const { return icon_.width(); }
    int height() const { return icon_.height(); }
    const QImage& icon() const { return icon_; }

  private:
    int x_;
    int y_;
    QImage icon_; // premultiplied ARGB
};

} // namespace velqa
