/*
 * Keeps waiting actions in arrival order and counts down idle passes: start_idle_passes arms the
 * countdown, and pass lowers it until the slice may run.
 */
#include "settings_dialog/page_schedule.h"

#include <algorithm>
#include <utility>

namespace velqa {

namespace {

constexpr int kIdlePasses = 4;

} // namespace

void PageSchedule::queue(ReadyRequest request)
{
    requests_.push_back(std::move(request));
}

void PageSchedule::drop_replaceable()
{
    std::erase_if(requests_, [](const ReadyRequest& request) { return request.replaceable; });
}

PageSchedule::ReadyRequest PageSchedule::take_request()
{
    // The queue must hold a request here, as front() has no meaning on an empty vector.
    ReadyRequest request = std::move(requests_.front());
    requests_.erase(requests_.begin());
    return request;
}

int PageSchedule::target() const
{
    return requests_.empty() ? hover_page_ : requests_.front().page;
}

bool PageSchedule::start_idle_passes()
{
    if (idle_passes_ != 0)
        return false;
    idle_passes_ = kIdlePasses;
    return true;
}

bool PageSchedule::pass()
{
    // From 4, three calls leave 3, 2 and 1 and return false; the fourth reaches 0 and returns
    // true, so the countdown can be armed again.
    if (--idle_passes_ > 0)
        return false;
    idle_passes_ = 0;
    return true;
}

} // namespace velqa
