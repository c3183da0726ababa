// Leaving the process while a pin's background job still runs, as a test program does when its
// last test ends: main returns and the application object goes without an event loop having
// ended. Each pin pool's running job is finished before the application object's destruction
// goes on; a job left running there lays out text or makes pixmaps over a torn-down GUI.
#include "canvas/items/smart_erase_fill.h"
#include "pin/content/pin_display_scaler.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/output/pin_save_all.h"

#include <QApplication>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {

std::atomic<bool> application_ending{false};
std::atomic<bool> job_finished{false};

// Registered after the pool is made, so Qt runs it before the pool's own clean-up.
void note_application_ending()
{
    application_ending = true;
}

// Registered before the pool is made, so it runs last: what the job did by then decides.
void end_with_what_the_job_did()
{
    std::_Exit(job_finished ? 0 : 1);
}

bool wait_for(const std::atomic<bool>& flag)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

// Starts a job on pool that runs until the application object is being destroyed, then lets
// the application object go as the end of main does.
[[noreturn]] void leave_while_a_job_runs(QThreadPool* (*pool_of)())
{
    static int argc = 1;
    static char name[] = "pin_pools_exit_test";
    static char* argv[] = {name, nullptr};
    auto application = std::make_unique<QApplication>(argc, argv);
    qAddPostRoutine(end_with_what_the_job_did);
    QThreadPool* pool = pool_of();
    qAddPostRoutine(note_application_ending);
    std::atomic<bool> started{false};
    pool->start([&started] {
        started = true;
        if (wait_for(application_ending))
            job_finished = true;
    });
    if (!wait_for(started))
        std::_Exit(2);
    application.reset();
    std::_Exit(3); // the post routines end the process
}

QThreadPool* smart_erase()
{
    return &velqa::smart_erase_pool();
}

} // namespace

TEST(PinPoolsAtExit, ARunningJobEndsBeforeTheApplicationObjectGoes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* pool;
        QThreadPool* (*pool_of)();
    } cases[] = {
        {"text pages", velqa::text_pin_pool},
        {"display scaler", velqa::pin_scaler_pool},
        {"save all", velqa::pin_save_pool},
        {"smart erase", smart_erase},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pool);
        EXPECT_EXIT(leave_while_a_job_runs(c.pool_of), ::testing::ExitedWithCode(0), "");
    }
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
