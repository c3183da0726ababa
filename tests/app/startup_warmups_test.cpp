// The start's steps over a registry of recording steps: which steps a start queues, in the
// declared order whatever order they were registered in, that a failing step does not stop the
// rest, that a step's parts of one turn share it, and how a worker thread, a pause and a modal
// loop hold the queue.
#include "app/owned_thread.h"
#include "app/startup_warmups.h"
#include "tests/support/log_capture.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace velqa {
namespace {

using test::LogCapture;

// The settings that decide which steps are queued, as the wirings read them.
struct Choices {
    // The defaults describe a later start that carries no runtime of its own. Every case in the
    // tests changes only the fields it is about, so a new default here changes the expected list
    // of nearly every resident start.
    bool run_as_admin = false;
    bool has_run_before = true;
    bool preload_screenshot = true;
    bool preload_toolbar = true;
    QString capture_engine = QStringLiteral("auto");
    QString smart_selection_mode = QStringLiteral("window");
    bool preload_ocr = false;
    bool preload_clipboard = true;
    bool clipboard_enabled = true;
    bool carries_onnx_runtime = false;
    bool preload_settings = false;
    bool open_settings_at_start = false;
};

// Every step of the start, registered as the wirings register theirs, each noting that it ran.
// Registered from the last to the first: the order is the declared one all the same.
class Recorder {
  public:
    // The late steps go in first and each group is itself shuffled in places, so a queue that
    // merely kept the order of registration would fail the expected lists.
    Recorder()
    {
        add_late_steps();
        add_early_steps();
    }

    // The closures added here hold a pointer to this recorder, for their conditions as well as
    // their actions. The recorder must therefore stay at one address and outlive the manager that
    // runs them, which is why the tests declare it before the manager.
    WarmUpSteps steps;
    QObject context;
    Choices choices;
    // This list is appended to only from the steps and the test's own callbacks, never from a job
    // on another thread, so it needs no lock. Jobs on other threads report through the atomic
    // flags below.
    QStringList calls;
    bool explorer_throws = false;
    bool toolbar_throws = false;
    bool wizard_throws = false;
    int wizard_open_ms = 0;
    std::function<void()> during_wizard;
    bool update_waiting = false;
    // Counts how many times the editor step is to run in all. The step lowers it on each run, so 1
    // means a single part with no further turn.
    int warm_up_parts = 1;
    // Empty until the update step has run. A test that sets update_waiting must let the queue
    // reach that step before it calls this.
    std::function<void(UpdateInstallOutcome)> update_done;
    // Atomic because a job on another thread sets it while the test reads it, and shared so that
    // the job keeps the flag alive by its own reference instead of reaching into the recorder.
    std::shared_ptr<std::atomic<bool>> admin_repaired = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> runtime_placed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ocr_preloaded = std::make_shared<std::atomic<bool>>(false);
    OwnedThread admin_thread;

  private:
    std::function<void()> note(const QString& call)
    {
        return [this, call] { calls << call; };
    }

    // A step whose job runs on the worker thread and sets flag there.
    WarmUpSteps::Step worker(const QString& call, std::shared_ptr<std::atomic<bool>> flag)
    {
        // The name is noted as the step is entered and the flag is set later by the job. A name in
        // the list with its flag still false would mean that the queue went on without waiting for
        // the job.
        return [this, call, flag](WarmUpRun& run) {
            calls << call;
            run.on_worker([flag] { flag->store(true); });
        };
    }

    void add_early_steps()
    {
        // Both settings must agree: element selection alone does not queue the pool when the
        // screenshot preload is off.
        steps.add(WarmUpStepId::create_element_finder_pool, note("pool"), [this] {
            return choices.preload_screenshot && choices.smart_selection_mode == QStringLiteral("element");
        });
        // The step pauses the queue every time, even with no update waiting, and then either
        // resumes it at once or leaves that to update_done. Both ways therefore go through the
        // same pause.
        steps.add_run(WarmUpStepId::resume_prepared_update, [this](WarmUpRun& run) {
            calls << QStringLiteral("update");
            const std::function<void()> resume = run.pause();
            update_done = resume_unless_handed_over(resume);
            if (!update_waiting)
                resume();
        });
        // Unlike the steps built by worker(), this one starts a thread of its own and returns, so
        // the queue moves on while the job may still be running. A test has to join admin_thread
        // before it reads the flag.
        steps.add(
            WarmUpStepId::repair_admin_task,
            [this] {
                calls << QStringLiteral("admin");
                admin_thread.start(QStringLiteral("AdminTask"), [flag = admin_repaired] { flag->store(true); });
            },
            [this] { return choices.run_as_admin; });
        // The name is noted before the throw, so the list shows that the step was reached even
        // when it fails.
        steps.add(WarmUpStepId::refresh_explorer_verbs, [this] {
            calls << QStringLiteral("explorer");
            if (explorer_throws)
                throw std::runtime_error("registry refused");
        });
        steps.add_run(WarmUpStepId::seed_bundled_runtime, worker("runtime", runtime_placed),
                      [this] { return choices.carries_onnx_runtime; });
        steps.add(WarmUpStepId::apply_ocr_settings, note("ocr_settings"));
        steps.add(WarmUpStepId::clean_drag_temp_dir, note("drag"));
        // Two settings act at different moments. The preload setting decides whether the step is
        // queued at all, while clipboard_enabled is read when the step runs and only chooses
        // between on and off. Monitoring switched off is thus still a step that runs.
        steps.add(
            WarmUpStepId::set_clipboard_monitoring_enabled,
            [this] { calls << (choices.clipboard_enabled ? "clipboard:on" : "clipboard:off"); },
            [this] { return choices.preload_clipboard; });
        steps.add(WarmUpStepId::install_hotkeys, note("hotkeys"), [this] { return choices.has_run_before; });
        steps.add(WarmUpStepId::install_tray, note("tray"), [this] { return choices.has_run_before; });
        steps.add(WarmUpStepId::warm_up_recording, note("recording"));
        steps.add(
            WarmUpStepId::warm_capture_engine, [this] { calls << "capture:" + choices.capture_engine; },
            [this] { return choices.preload_screenshot && choices.capture_engine != QStringLiteral("mss"); });
        // One condition serves the three editor steps below, so they are queued together or not at
        // all.
        const auto screenshot = [this] { return choices.preload_screenshot; };
        steps.add(WarmUpStepId::prepare_editor_window, note("editor_window"), screenshot);
        // With warm_up_parts at 3, the first run lowers it to 2 and asks for another, the second
        // lowers it to 1 and asks again, and the third reaches 0 and lets the queue go on. That
        // makes three parts with two marks between them.
        steps.add_run(
            WarmUpStepId::warm_up_editor,
            [this](WarmUpRun& run) {
                calls << QStringLiteral("editor_warm_up");
                // Marks the next turn of the loop, to show whether the following part waited for it.
                if (--warm_up_parts > 0) {
                    // The mark is posted before the next part is asked for. If that part ran in
                    // the same turn, its name would come ahead of the mark.
                    QTimer::singleShot(0, &context, [this] { calls << QStringLiteral("turn"); });
                    run.again();
                }
            },
            screenshot);
        steps.add(WarmUpStepId::warm_up_result_windows, note("result_windows"), screenshot);
    }

    void add_late_steps()
    {
        // Registered first of all, yet expected at the very end of every resident start.
        steps.add(WarmUpStepId::schedule_working_set_trim, note("trim:1000"));
        steps.add(WarmUpStepId::start_auto_updater, note("auto_update"));
        // This step is queued only on a later start. On a first start the same note is handed to
        // run_first_start_wizard instead, so that the two can never both mark the run.
        steps.add(WarmUpStepId::mark_has_run_before, note("ran"), [this] { return choices.has_run_before; });
        steps.add(WarmUpStepId::show_settings_window, note("show_settings"),
                  [this] { return choices.has_run_before && choices.open_settings_at_start; });
        // The tray is registered ahead of the hotkeys here, while the first start's expected order
        // has the hotkeys ahead of the tray.
        steps.add(WarmUpStepId::finish_first_start_tray, note("first:tray"),
                  [this] { return !choices.has_run_before; });
        steps.add(WarmUpStepId::finish_first_start_hotkeys, note("first:hotkeys"),
                  [this] { return !choices.has_run_before; });
        steps.add_run(
            WarmUpStepId::run_first_start_wizard,
            [this](WarmUpRun& run) {
                // The note passed last shows up only when the wizard fails: a wizard that succeeds
                // leaves no "ran" in the list, and one that throws does.
                run_first_start_wizard(
                    run, [this] { wizard(); }, note("ran"));
            },
            [this] { return !choices.has_run_before; });
        steps.add(WarmUpStepId::preload_settings_window, note("settings_window"),
                  [this] { return choices.preload_settings; });
        steps.add_run(WarmUpStepId::preload_ocr_engine, worker("ocr_preload", ocr_preloaded),
                      [this] { return choices.preload_ocr; });
        steps.add(
            WarmUpStepId::preload_toolbar,
            [this] {
                // The builder's exception is left to preload_toolbar, which receives it as a
                // callable. That is what lets the failure appear under the toolbar's own warning
                // text.
                preload_toolbar([this] {
                    calls << QStringLiteral("toolbar");
                    if (toolbar_throws)
                        throw std::runtime_error("no style for the toolbar");
                });
            },
            [this] { return choices.preload_toolbar; });
    }

    // The order inside matters to the tests: the name is noted first, a failing wizard then throws
    // before the hook, and the hook runs before the modal loop, so anything it posts is already
    // waiting when that loop starts.
    void wizard()
    {
        calls << QStringLiteral("wizard");
        if (wizard_throws)
            throw std::runtime_error("wizard could not be built");
        if (during_wizard)
            during_wizard();
        if (wizard_open_ms > 0) {
            // The wizard's modal loop, with turns of its own, until the user closes it.
            QEventLoop loop;
            QTimer ticks;
            // Wakes the nested loop about every 10 ms, so that it goes through many turns instead
            // of sleeping until it is told to quit.
            ticks.start(10);
            // The loop is the timer's context, so the call to quit cannot outlive the local loop
            // object.
            QTimer::singleShot(wizard_open_ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
};

// Runs the event loop until the queue has finished or the deadline passes.
bool run_until_idle(const PreloadManager& preload, int limit_ms = 5000)
{
    // Bounds the wait so that a queue that never finishes fails the caller's assertion. The result
    // is the state of the queue and not of the clock: a queue that ends just as the time runs out
    // counts as finished, and one that is not running on entry returns true with no event handled.
    QDeadlineTimer deadline(limit_ms);
    while (preload.is_running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return !preload.is_running();
}

// For the tests that expect nothing to happen: there is no state to wait for, so events are
// handled for the whole time given and the caller then checks that the list has not grown.
void settle(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class Warmups : public ::testing::Test {
  protected:
    // Otherwise the release of the last QEventLoopLocker could ask the application to quit in the
    // middle of a test. The setting belongs to the whole process and stays off afterwards.
    void SetUp() override { QCoreApplication::setQuitLockEnabled(false); }
};

// Each case compares the complete list of calls, so a step that is missing, extra, repeated or out
// of place fails it.
TEST_F(Warmups, ResidentStartQueuesTheStepsItsSettingsChoose)
{
    struct Case {
        const char* name;
        std::function<void(Choices&)> set;
        QStringList expected;
    };
    // The background update checks begin once the welcome step has run.
    const QStringList tail = {QStringLiteral("ran"), QStringLiteral("auto_update"), QStringLiteral("trim:1000")};
    // Holds the hotkeys and the tray, which a first start brings only after its wizard. The first
    // start cases therefore spell out their opening steps instead of using this list.
    const QStringList head = {"update",       "explorer", "ocr_settings", "drag",
                              "clipboard:on", "hotkeys",  "tray",         "recording"};
    const QStringList editor = {"capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar"};
    // Has no "ran", because the wizard succeeds in these cases and the recorder's note for the
    // first run is used only on failure.
    const QStringList first_tail = {"wizard", "first:hotkeys", "first:tray", "auto_update", "trim:1000"};
    const Case cases[] = {
        {"defaults", [](Choices&) {}, head + editor + tail},
        {"no clipboard preload starts no monitoring", [](Choices& c) { c.preload_clipboard = false; },
         QStringList{"update", "explorer", "ocr_settings", "drag", "hotkeys", "tray", "recording"} + editor + tail},
        {"recording off switches monitoring off", [](Choices& c) { c.clipboard_enabled = false; },
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:off", "hotkeys", "tray", "recording"} +
             editor + tail},
        {"mss engine has no warm-up", [](Choices& c) { c.capture_engine = QStringLiteral("mss"); },
         head + QStringList{"editor_window", "editor_warm_up", "result_windows", "toolbar"} + tail},
        // The wizard itself records the first run.
        {"first start runs the wizard, then brings the hotkeys and the tray",
         [](Choices& c) { c.has_run_before = false; },
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "recording"} + editor + first_tail},
        {"element selection builds the pool first",
         [](Choices& c) { c.smart_selection_mode = QStringLiteral("element"); },
         QStringList{"pool"} + head + editor + tail},
        {"no pool without screenshot preload",
         [](Choices& c) {
             // Element selection alone would put the pool at the front. With the screenshot
             // preload off, the pool, the capture engine and the three editor steps all drop out
             // and only the toolbar is left between head and tail.
             c.smart_selection_mode = QStringLiteral("element");
             c.preload_screenshot = false;
         },
         head + QStringList{"toolbar"} + tail},
        {"no toolbar preload builds no toolbar", [](Choices& c) { c.preload_toolbar = false; },
         head + QStringList{"capture:auto", "editor_window", "editor_warm_up", "result_windows"} + tail},
        {"the settings window is made before the welcome step", [](Choices& c) { c.preload_settings = true; },
         head + editor + QStringList{"settings_window"} + tail},
        {"a start that asks for the settings opens them", [](Choices& c) { c.open_settings_at_start = true; },
         head + editor + QStringList{"show_settings"} + tail},
        {"a first start shows no settings window",
         [](Choices& c) {
             // The request to open the settings is set on purpose: the step also asks for
             // has_run_before, so the list must equal that of a plain first start.
             c.open_settings_at_start = true;
             c.has_run_before = false;
         },
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "recording"} + editor + first_tail},
        {"a carried runtime is placed before the OCR settings, the engine loads last",
         [](Choices& c) {
             c.preload_ocr = true;
             c.carries_onnx_runtime = true;
         },
         QStringList{"update", "explorer", "runtime", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray",
                     "recording"} +
             editor + QStringList{"ocr_preload"} + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        // The choices must be in place before start_resident, since the conditions are read there.
        c.set(recorder.choices);
        PreloadManager preload(recorder.steps, recorder.context);
        preload.start_resident();
        EXPECT_TRUE(preload.is_running());
        // The pool is the one step allowed to run inside start_resident itself; every other step
        // must wait for the event loop.
        EXPECT_TRUE(recorder.calls.isEmpty() || recorder.calls == QStringList{"pool"})
            << "nothing runs before the loop";
        ASSERT_TRUE(run_until_idle(preload));
        EXPECT_EQ(recorder.calls, c.expected);
        // A worker step's job has run before the queue went on.
        EXPECT_EQ(recorder.runtime_placed->load(), recorder.choices.carries_onnx_runtime);
        EXPECT_EQ(recorder.ocr_preloaded->load(), recorder.choices.preload_ocr);
    }
}

// The conditions are read as the start queues its steps: a setting changed after that changes
// nothing of this start.
TEST_F(Warmups, ConditionsAreReadOnceAsTheStartQueuesItsSteps)
{
    Recorder recorder;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    // Read again later, these two values would drop the toolbar and the tray and bring in the
    // wizard. The three checks below each catch one of those changes.
    recorder.choices.preload_toolbar = false;
    recorder.choices.has_run_before = false;
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_TRUE(recorder.calls.contains("toolbar"));
    EXPECT_TRUE(recorder.calls.contains("tray"));
    EXPECT_FALSE(recorder.calls.contains("wizard"));
}

TEST_F(Warmups, TheEditorWarmUpRunsItsPartsOnTurnsOfTheirOwnBeforeTheNextStep)
{
    Recorder recorder;
    recorder.warm_up_parts = 3;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    const qsizetype first = recorder.calls.indexOf("editor_warm_up");
    ASSERT_GE(first, 0);
    // The window opens one entry before the first part: one step before, three parts with two
    // turns between them, and two steps after make eight entries.
    EXPECT_EQ(recorder.calls.mid(first - 1, 8),
              (QStringList{"editor_window", "editor_warm_up", "turn", "editor_warm_up", "turn", "editor_warm_up",
                           "result_windows", "toolbar"}));
}

// The welcome step's parts share one turn: after the wizard, nothing else of the loop runs before
// the hotkeys and the tray are there.
TEST_F(Warmups, TheFirstStartsHotkeysAndTrayComeInTheWizardsTurn)
{
    Recorder recorder;
    recorder.choices.has_run_before = false;
    // The mark is posted while the wizard step is running and can fire only on a later turn. If
    // the hotkeys or the tray waited for a turn of their own, the mark would land ahead of them.
    recorder.during_wizard = [&recorder] {
        QTimer::singleShot(0, &recorder.context, [&recorder] { recorder.calls << QStringLiteral("turn"); });
    };
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    const qsizetype wizard = recorder.calls.indexOf("wizard");
    ASSERT_GE(wizard, 0);
    EXPECT_EQ(recorder.calls.mid(wizard, 4), (QStringList{"wizard", "first:hotkeys", "first:tray", "turn"}));
}

TEST_F(Warmups, AdministratorRepairRunsOnItsOwnThread)
{
    Recorder recorder;
    recorder.choices.run_as_admin = true;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_EQ(recorder.calls.mid(0, 3), (QStringList{"update", "admin", "explorer"}));
    // The queue did not wait for this thread, so its flag is settled only after the join.
    EXPECT_TRUE(recorder.admin_thread.join(5000));
    EXPECT_TRUE(recorder.admin_repaired->load());
}

TEST_F(Warmups, AFailingStepDoesNotStopTheNext)
{
    Recorder recorder;
    recorder.explorer_throws = true;
    const LogCapture log;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_EQ(recorder.calls.mid(0, 3), (QStringList{"update", "explorer", "ocr_settings"}));
    // This step comes near the end of the start, so its presence shows that the whole queue
    // carried on and not just the step right after the failure.
    EXPECT_TRUE(recorder.calls.contains("ran"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("registry refused"))) << log.text().toStdString();
}

// The toolbar's failure is its own warning; the steps after it still run.
TEST_F(Warmups, AFailedToolbarPreloadIsAWarningAndTheQueueGoesOn)
{
    // One capture spans both rounds: the debug line comes from the round that succeeds and the
    // warning from the round that throws.
    const LogCapture log;
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        Recorder recorder;
        recorder.toolbar_throws = throws;
        PreloadManager preload(recorder.steps, recorder.context);
        preload.start_resident();
        ASSERT_TRUE(run_until_idle(preload));
        // The toolbar notes its name before it throws, so the same pair is expected in both
        // rounds.
        EXPECT_EQ(recorder.calls.mid(recorder.calls.indexOf("toolbar"), 2), (QStringList{"toolbar", "ran"}));
    }
    EXPECT_TRUE(log.text().contains(QLatin1String("[DEBUG] [Preload] Toolbar preloaded"))) << log.text().toStdString();
    EXPECT_TRUE(
        log.text().contains(QLatin1String("[WARNING] [Preload] Toolbar preload failed: no style for the toolbar")))
        << log.text().toStdString();
}

TEST_F(Warmups, AFailedWizardStillMarksTheFirstRunAndBringsTheHotkeysAndTheTray)
{
    Recorder recorder;
    recorder.choices.has_run_before = false;
    recorder.wizard_throws = true;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    const qsizetype wizard = recorder.calls.indexOf("wizard");
    ASSERT_GE(wizard, 0);
    // Here "ran" follows the wizard, unlike in a first start whose wizard succeeds. The hotkeys
    // and the tray come after it, so a failed wizard does not leave the user without them.
    EXPECT_EQ(recorder.calls.mid(wizard, 4), (QStringList{"wizard", "ran", "first:hotkeys", "first:tray"}));
}

// The program's end comes while the first start's wizard is open (its loop returns because of
// it): the start ends there, with no hotkeys, no tray and none of the steps after the wizard.
TEST_F(Warmups, TheProgramsEndDuringTheWizardEndsTheStartThere)
{
    Recorder recorder;
    recorder.choices.has_run_before = false;
    PreloadManager preload(recorder.steps, recorder.context);
    // Set only now because the hook needs the manager, which is built from the recorder. It runs
    // inside the wizard step, so the start is abandoned while one of its own steps is still on the
    // stack.
    recorder.during_wizard = [&preload] { preload.abandon(); };
    preload.start_resident();
    // An abandoned queue no longer counts as running, so this returns true although steps were
    // left undone.
    ASSERT_TRUE(run_until_idle(preload));
    ASSERT_TRUE(recorder.calls.contains("wizard"));
    EXPECT_EQ(recorder.calls.last(), "wizard") << recorder.calls.join(' ').toStdString();
    EXPECT_FALSE(recorder.calls.contains("first:hotkeys"));
    EXPECT_FALSE(recorder.calls.contains("auto_update"));
}

// The longest round is the start's own: the wizard stays open far longer than any step of the
// recorder takes, and is said apart.
TEST_F(Warmups, TheLongestRoundLeavesTheWizardsOpenTimeOut)
{
    Recorder recorder;
    recorder.choices.has_run_before = false;
    // Were the open time counted, the longest turn would be about 1500 ms or more and the
    // comparison below would fail.
    recorder.wizard_open_ms = 1500;
    const LogCapture log;
    PreloadManager preload(recorder.steps, recorder.context);
    preload.start_resident();
    // Twice the usual limit, since the wizard alone uses up 1500 ms of it.
    ASSERT_TRUE(run_until_idle(preload, 10000));
    ASSERT_TRUE(recorder.calls.contains("wizard"));
    EXPECT_LT(preload.longest_turn_ms(), recorder.wizard_open_ms);
    EXPECT_TRUE(log.text().contains(QStringLiteral("left out of the rounds of event handling")))
        << log.text().toStdString();
}

TEST_F(Warmups, APreparedUpdatePausesTheQueueUntilItsOutcome)
{
    struct Case {
        UpdateInstallOutcome outcome;
        bool resumes;
    };
    const Case cases[] = {
        {UpdateInstallOutcome::failed, true},
        {UpdateInstallOutcome::refused, true},
        {UpdateInstallOutcome::handed_over, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.outcome));
        Recorder recorder;
        // Keeps the update step from resuming by itself, so the queue stays paused until the test
        // reports an outcome.
        recorder.update_waiting = true;
        PreloadManager preload(recorder.steps, recorder.context);
        preload.start_resident();
        // run_until_idle would only time out here, because a paused queue still counts as running.
        settle(300);
        ASSERT_EQ(recorder.calls, QStringList{"update"}) << "nothing runs while the update installs";
        ASSERT_TRUE(recorder.update_done);
        recorder.update_done(c.outcome);
        recorder.update_done(c.outcome); // a second report must not run the queue twice
        if (c.resumes) {
            ASSERT_TRUE(run_until_idle(preload));
            // A queue resumed twice could run steps again, so the tray must appear exactly once.
            EXPECT_EQ(recorder.calls.count("tray"), 1);
            EXPECT_TRUE(recorder.calls.contains("trim:1000"));
        } else {
            settle(300);
            EXPECT_EQ(recorder.calls, QStringList{"update"});
            // After a hand-over the queue stays paused for good: it is still running, with its
            // remaining steps never reached, when the manager is destroyed at the end of the
            // round.
            EXPECT_TRUE(preload.is_running());
        }
    }
}

TEST_F(Warmups, OneShotStartHandsOverItsRequestAndEnds)
{
    Recorder recorder;
    PreloadManager preload(recorder.steps, recorder.context);
    InstanceRequest request{QStringLiteral("r-1"), QStringList{QStringLiteral("/tmp/a.png")}};
    preload.start_once(request, [&recorder](const InstanceRequest& r) { recorder.calls << "request:" + r.id; });
    ASSERT_TRUE(run_until_idle(preload));
    // The request comes before the preparation, and nothing else of the resident start is queued:
    // no update, no tray, no hotkeys.
    EXPECT_EQ(recorder.calls, (QStringList{"request:r-1", "ocr_settings"}));
    EXPECT_FALSE(preload.is_busy());
    EXPECT_FALSE(preload.wait_for_thread(10));
}

// A one-shot copy or save of a given area ends with its hand-over: the text engine is not
// prepared on its way. Every run that can reach text recognition still prepares it.
TEST_F(Warmups, OneShotPreparesTheTextEngineOnlyWhereTextCanBeRead)
{
    struct Case {
        const char* action;
        CaptureArea area;
        bool prepares;
    };
    // The area matters as much as the action: "copy" prepares nothing for a region or the full
    // screen but does for select, while the other named actions prepare even when the region is
    // given.
    const Case cases[] = {
        {"", CaptureArea::region, false},         {"copy", CaptureArea::region, false},
        {"copy", CaptureArea::full, false},       {"quick_save", CaptureArea::full, false},
        {"copy", CaptureArea::select, true},      {"ocr", CaptureArea::region, true},
        {"translate", CaptureArea::region, true}, {"pin", CaptureArea::region, true},
        {"edit", CaptureArea::region, true},      {"scan_code", CaptureArea::region, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + std::to_string(int(c.area)));
        Recorder recorder;
        // Without a carried runtime its step would never be queued, and the check of
        // runtime_placed could not hold in the cases that prepare.
        recorder.choices.carries_onnx_runtime = true;
        PreloadManager preload(recorder.steps, recorder.context);
        CaptureRequest capture;
        capture.action = QLatin1String(c.action);
        capture.area = c.area;
        if (c.area == CaptureArea::region)
            capture.region = QRect(10, 10, 200, 100);
        preload.start_once(InstanceRequest{QStringLiteral("r-2"), capture},
                           [&recorder](const InstanceRequest& r) { recorder.calls << "request:" + r.id; });
        ASSERT_TRUE(run_until_idle(preload));
        EXPECT_EQ(recorder.calls.contains(QStringLiteral("ocr_settings")), c.prepares);
        // The runtime and the OCR settings go together: a one-shot start runs both steps or
        // neither.
        EXPECT_EQ(recorder.runtime_placed->load(), c.prepares);
        EXPECT_EQ(recorder.calls.first(), QStringLiteral("request:r-2"));
    }
}

TEST_F(Warmups, DestroyingTheManagerDropsQueuedSteps)
{
    // Lives outside the inner scope, so a step that still fired after the manager's end would be
    // written to a valid list and be seen.
    Recorder recorder;
    {
        PreloadManager preload(recorder.steps, recorder.context);
        preload.start_resident();
        // Shows that there was something to drop; with an empty queue the final check would pass
        // without proving anything.
        EXPECT_GT(preload.queued_steps(), 0u);
    }
    // Gives anything the manager had already posted to the event loop a chance to fire before the
    // list is checked.
    settle(200);
    EXPECT_TRUE(recorder.calls.isEmpty());
}

} // namespace
} // namespace velqa
