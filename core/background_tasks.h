#pragma once
// Short named pieces of work (a clipboard write, a save, an upload, a model check, a copy into a
// folder), each on a thread of its own, with a process-wide count of those still running. The
// count is also the gate of the update hand-over: no update is prepared while a task runs, and no
// task starts while an update is being prepared. The threads are owned here: each ended one is
// joined by the next start or wait, so the exit's wait joins every task that ends within it.
//
// Threads: every function may be called from any thread; the state is one mutex-guarded record
// that lives until the process ends (a task the exit's wait gave up on may still finish then).

#include <QString>

#include <functional>

namespace velqa {

// Admits the task and starts its thread (named after the task when the name is not empty).
// Throws std::runtime_error "Application is preparing to update" while an update is being
// prepared, or the thread facility's error when no thread can be made (the count is restored).
// Until the task's thread has finished, the application does not quit by itself.
void run_background_task(std::function<void()> task, const QString& name);

bool background_tasks_running();

// Enters update preparation when no task runs (true); otherwise changes nothing (false).
bool begin_update_preparation();
// Leaves it, whatever the number of begins.
void end_update_preparation();

// True when no task runs, at once or before the time-out; seconds <= 0 answers at once. The
// threads of the tasks that have ended are joined before it returns.
bool wait_for_background_tasks(double seconds);

// Called by the exit path on the GUI thread before the application object is destroyed: from
// then on tasks post nothing to it (their hold on the event loop is released here, while the
// application still exists). Tasks already running go on and are still counted.
void stop_posting_background_results();

// Queues call on the application object (the GUI thread), unless the application object is
// gone or stop_posting_background_results has run. False when nothing was queued.
bool post_to_application(std::function<void()> call);

} // namespace velqa
