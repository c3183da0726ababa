#include "platform/fake/fake_screen_grabber.h"

#include <QPainter>

namespace velqa::platform {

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
    out.fill(0xFF000000u);
    QPainter painter(&out);
    painter.drawImage(origin_ - rect.topLeft(), desktop_);
    return out;
}

} // namespace velqa::platform
