#include "platform/linux/screen_region_linux.h"

namespace velqa::platform {

LinuxScreenRegion::LinuxScreenRegion(const QRect& rect, ScreenRead read)
    : grab_(rect.x(), rect.y(), rect.width(), rect.height(), read == ScreenRead::shared_memory)
{
    xcb_connection_t* c = grab_.connection().get();
    damage_event_ = x11::damage_notify_event(c);
    if (damage_event_) {
        damage_ = xcb_generate_id(c);
        xcb_damage_create(c, damage_, grab_.connection().root(), XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(c);
    }
}

LinuxScreenRegion::~LinuxScreenRegion()
{
    if (damage_) {
        xcb_damage_destroy(grab_.connection().get(), damage_);
        xcb_flush(grab_.connection().get());
    }
}

std::size_t LinuxScreenRegion::size() const
{
    return std::size_t(grab_.width()) * std::size_t(grab_.height()) * 4;
}

bool LinuxScreenRegion::grab_into(std::span<std::uint8_t> out)
{
    return grab_.grab_into(out);
}

RegionSnapshot::Change LinuxScreenRegion::wait_for_change(std::chrono::milliseconds timeout)
{
    xcb_connection_t* c = grab_.connection().get();
    if (xcb_connection_has_error(c))
        return Change::lost;
    // Without damage tracking every call is a change.
    const bool changed = first_ || !damage_ || x11::wait_for_event(c, damage_event_, timeout);
    if (xcb_connection_has_error(c))
        return Change::lost;
    if (!changed)
        return Change::unchanged;
    if (damage_)
        xcb_damage_subtract(c, damage_, XCB_NONE, XCB_NONE);
    first_ = false;
    return Change::changed;
}

std::unique_ptr<RegionSnapshot> make_region_snapshot(const QRect& rect, ScreenRead read)
{
    return std::make_unique<LinuxScreenRegion>(rect, read);
}

} // namespace velqa::platform
