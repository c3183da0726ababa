#include "core/background_tasks.h"

#include "core/crash_handler.h"
#include "platform/base/thread_names.h"

#include <QCoreApplication>
#include <QEventLoopLocker>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

namespace velqa {

namespace {

using LoopLock = std::unique_ptr<QEventLoopLocker>;

struct TaskState {
    std::mutex mutex;
    std::condition_variable idle; // woken whenever running drops to 0
    int running = 0;
    bool preparing_update = false;
    bool stopped_posting = false;
    std::uint64_t next_id = 1;
    // Each running task's hold on the event loop. Kept here rather than by the task, so that the
    // exit path can release the holds while the application object still exists.
    std::map<std::uint64_t, LoopLock> loop_locks;
    // The threads of running tasks, and those whose task has ended, joined by the next start or
    // wait (a thread cannot join itself).
    std::map<std::uint64_t, std::thread> threads;
    std::vector<std::thread> ended;
};

// Never destroyed: a task still running when the exit's bounded wait gives up goes on to the end
// of the process, holding what it uses, while static objects are being torn down.
TaskState& task_state()
{
    static auto* state = new TaskState;
    return *state;
}

// The caller holds the mutex, so stop_posting_background_results (which takes it) cannot slip
// in between the test and the post.
bool post_locked(TaskState& state, std::function<void()> call)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (state.stopped_posting || app == nullptr)
        return false;
    QMetaObject::invokeMethod(app, std::move(call), Qt::QueuedConnection);
    return true;
}

// On the GUI thread, after every event the task posted before it ended.
void release_loop_lock(std::uint64_t id)
{
    LoopLock lock;
    {
        TaskState& state = task_state();
        std::lock_guard guard(state.mutex);
        const auto it = state.loop_locks.find(id);
        if (it == state.loop_locks.end())
            return;
        lock = std::move(it->second);
        state.loop_locks.erase(it);
    }
}

void count_task_finished(TaskState& state)
{
    if (--state.running == 0)
        state.idle.notify_all();
}

// The threads whose task has ended, joined outside the mutex (each is past its last use of it).
void join_ended(TaskState& state)
{
    std::vector<std::thread> ended;
    {
        std::lock_guard guard(state.mutex);
        ended.swap(state.ended);
    }
    for (std::thread& thread : ended)
        thread.join();
}

void run_task_thread(const std::function<void()>& task, const QString& name, std::uint64_t id)
{
    platform::set_current_thread_name(name);
    run_guarded_thread_body(name, task);

    TaskState& state = task_state();
    std::lock_guard guard(state.mutex);
    count_task_finished(state);
    if (const auto own = state.threads.find(id); own != state.threads.end()) {
        state.ended.push_back(std::move(own->second));
        state.threads.erase(own);
    }
    if (state.loop_locks.count(id) != 0)
        post_locked(state, [id] { release_loop_lock(id); });
}

// A safety net for an exit path that forgot: Qt runs post routines at the start of the
// application object's destructor, while it can still take the holds back.
void register_exit_safety_net()
{
    static std::once_flag once;
    std::call_once(once, [] { qAddPostRoutine(stop_posting_background_results); });
}

} // namespace

void run_background_task(std::function<void()> task, const QString& name)
{
    TaskState& state = task_state();
    join_ended(state);
    std::uint64_t id = 0;
    {
        std::lock_guard guard(state.mutex);
        if (state.preparing_update)
            throw std::runtime_error("Application is preparing to update");
        ++state.running;
        id = state.next_id++;
    }
    try {
        {
            std::lock_guard guard(state.mutex);
            if (!state.stopped_posting && QCoreApplication::instance() != nullptr) {
                register_exit_safety_net();
                state.loop_locks.emplace(id, std::make_unique<QEventLoopLocker>());
            }
        }
        // Made under the mutex, so that the thread, whose end takes it, finds itself recorded.
        std::lock_guard guard(state.mutex);
        state.threads.emplace(id, std::thread(run_task_thread, std::move(task), name, id));
    } catch (...) {
        LoopLock lock;
        {
            std::lock_guard guard(state.mutex);
            count_task_finished(state);
            const auto it = state.loop_locks.find(id);
            if (it != state.loop_locks.end()) {
                lock = std::move(it->second);
                state.loop_locks.erase(it);
            }
        }
        throw;
    }
}

bool background_tasks_running()
{
    TaskState& state = task_state();
    std::lock_guard guard(state.mutex);
    return state.running > 0;
}

bool begin_update_preparation()
{
    TaskState& state = task_state();
    std::lock_guard guard(state.mutex);
    if (state.running != 0)
        return false;
    state.preparing_update = true;
    return true;
}

void end_update_preparation()
{
    TaskState& state = task_state();
    std::lock_guard guard(state.mutex);
    state.preparing_update = false;
}

bool wait_for_background_tasks(double seconds)
{
    TaskState& state = task_state();
    std::unique_lock guard(state.mutex);
    if (!(seconds > 0)) { // also NaN
        const bool idle = state.running == 0;
        guard.unlock();
        join_ended(state);
        return idle;
    }
    // Beyond a day the deadline's arithmetic could overflow; nobody waits that long at exit.
    const auto wait = std::chrono::duration<double>(std::min(seconds, 86400.0));
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(wait);
    const bool idle = state.idle.wait_until(guard, deadline, [&state] { return state.running == 0; });
    guard.unlock();
    join_ended(state);
    return idle;
}

void stop_posting_background_results()
{
    std::map<std::uint64_t, LoopLock> locks;
    {
        TaskState& state = task_state();
        std::lock_guard guard(state.mutex);
        state.stopped_posting = true;
        locks.swap(state.loop_locks);
    }
    // The holds end here, on the GUI thread, while the application object is still alive.
}

bool post_to_application(std::function<void()> call)
{
    TaskState& state = task_state();
    std::lock_guard guard(state.mutex);
    return post_locked(state, std::move(call));
}

} // namespace velqa
