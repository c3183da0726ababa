/*
 * Serves grabs from a stored desktop picture, cutting out the requested rectangle in desktop
 * coordinates. A picture queued by change_before_next_grab() replaces the stored one inside the
 * next grab, so geometry read just before it can be out of date. A region calls grab() for each
 * read of the right size and so shares that path, its counter and its mutex.
 */
#include "platform/fake/fake_screen_grabber.h"

#include <QPainter>

#include <cstring>
#include <stdexcept>

namespace velqa::platform {
namespace {

class FakeRegion final : public RegionSnapshot {
  public:
    FakeRegion(FakeScreenGrabber& screen, const QRect& rect) : screen_(screen), rect_(rect) {}

    std::size_t size() const override { return std::size_t(rect_.width()) * std::size_t(rect_.height()) * 4; }

    bool grab_into(std::span<std::uint8_t> out) override
    {
        if (out.size() != size())
            return false;
        const QImage image = screen_.grab(rect_);
        const std::size_t row = std::size_t(rect_.width()) * 4;
        // Rows are copied one by one into a buffer without padding; at four bytes per pixel, a
        // width of 3 gives 12 bytes per row.
        for (int y = 0; y < rect_.height(); ++y)
            std::memcpy(out.data() + row * std::size_t(y), image.constScanLine(y), row);
        return true;
    }

    Change wait_for_change(std::chrono::milliseconds) override { return Change::changed; }

  private:
    FakeScreenGrabber& screen_;
    QRect rect_;
};

} // namespace

void FakeScreenGrabber::set_desktop(const QImage& desktop, QPoint origin)
{
    std::lock_guard lock(mutex_);
    desktop_ = desktop.convertToFormat(QImage::Format_RGB32);
    origin_ = origin;
}

void FakeScreenGrabber::change_before_next_grab(const QImage& desktop, QPoint origin)
{
    std::lock_guard lock(mutex_);
    pending_ = desktop.convertToFormat(QImage::Format_RGB32);
    pending_origin_ = origin;
    has_pending_ = true;
}

// The caller must already hold mutex_; locking it again here would deadlock.
void FakeScreenGrabber::apply_pending()
{
    if (has_pending_) {
        desktop_ = pending_;
        origin_ = pending_origin_;
        has_pending_ = false;
    }
}

QRect FakeScreenGrabber::virtual_desktop()
{
    std::lock_guard lock(mutex_);
    // Leaves a queued picture alone, so the old geometry is reported until a grab.
    return QRect(origin_, desktop_.size());
}

DesktopImage FakeScreenGrabber::grab_desktop()
{
    std::lock_guard lock(mutex_);
    ++grabs;
    apply_pending();
    return {desktop_.copy(), QRect(origin_, desktop_.size())};
}

QImage FakeScreenGrabber::grab(const QRect& rect)
{
    std::lock_guard lock(mutex_);
    ++grabs;
    apply_pending();
    QImage out(rect.size(), QImage::Format_RGB32);
    // Parts of rect outside the desktop stay opaque black.
    out.fill(0xFF000000u);
    QPainter painter(&out);
    // With origin (-100, 0) and a rect starting at (-40, 10), the picture is drawn at (-60, -10),
    // so its pixel (60, 10) lands at (0, 0).
    painter.drawImage(origin_ - rect.topLeft(), desktop_);
    return out;
}

std::vector<ScreenDisplay> FakeScreenGrabber::displays()
{
    // virtual_desktop() takes the mutex itself, so it must not be held here.
    return {{QStringLiteral("fake"), QStringLiteral("fake"), virtual_desktop()}};
}

std::unique_ptr<RegionSnapshot> FakeScreenGrabber::open_region(const QRect& rect, ScreenRead)
{
    if (rect.isEmpty())
        throw std::runtime_error("empty region");
    return std::make_unique<FakeRegion>(*this, rect);
}

} // namespace velqa::platform
