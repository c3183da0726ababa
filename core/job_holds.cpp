/*
 * Keeps the latest opened job as a weak reference, so that remembering it never prolongs it.
 */
#include "core/job_holds.h"

#include <mutex>

namespace velqa {

namespace {

std::mutex& job_lock()
{
    static std::mutex lock;
    return lock;
}

std::weak_ptr<void>& open_one()
{
    static std::weak_ptr<void> job;
    return job;
}

} // namespace

JobHold::JobHold()
{
    const std::lock_guard hold(job_lock());
    // Empty when no job is open or the last one has ended.
    job_ = open_one().lock();
}

void open_job(const std::shared_ptr<void>& job)
{
    const std::lock_guard hold(job_lock());
    open_one() = job;
}

} // namespace velqa
