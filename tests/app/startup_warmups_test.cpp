// The warm-up queue over a recording host: which steps a start queues, that a failing step does
// not stop the rest, and how a prepared update pauses and resumes the queue.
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
#include <stdexcept>

namespace velqa {
namespace {

using test::LogCapture;

class RecordingHost : public PreloadHost {
  public:
    QObject* preload_context() override { return &context; }
    PreloadChoices preload_choices() override { return choices; }
    bool resume_prepared_update(std::function<void(UpdateInstallOutcome)> done) override
    {
        calls << QStringLiteral("update");
        update_done = std::move(done);
        return update_waiting;
    }
    std::function<void()> admin_task_repair_job() override
    {
        calls << QStringLiteral("admin");
        return [flag = admin_repaired] { flag->store(true); };
    }
    void refresh_explorer_verbs() override
    {
        calls << QStringLiteral("explorer");
        if (explorer_throws)
            throw std::runtime_error("registry refused");
    }
    void clean_drag_temp_folder() override { calls << QStringLiteral("drag"); }
    void install_hotkeys() override { calls << QStringLiteral("hotkeys"); }
    void install_tray() override { calls << QStringLiteral("tray"); }
    void warm_up_recording() override { calls << QStringLiteral("recording"); }
    void warm_capture_engine(const QString& engine) override { calls << QStringLiteral("capture:") + engine; }
    void create_element_finder_pool() override { calls << QStringLiteral("pool"); }
    void prepare_editor_window() override { calls << QStringLiteral("editor_window"); }
    void warm_up_result_windows() override { calls << QStringLiteral("result_windows"); }
    void build_throwaway_toolbar() override
    {
        calls << QStringLiteral("toolbar");
        if (toolbar_throws)
            throw std::runtime_error("no style for the toolbar");
    }
    bool warm_up_editor() override
    {
        calls << QStringLiteral("editor_warm_up");
        // Marks the next turn of the loop, to show whether the following part waited for it.
        if (--warm_up_parts > 0)
            QTimer::singleShot(0, &context, [this] { calls << QStringLiteral("turn"); });
        return warm_up_parts > 0;
    }
    void run_first_start_wizard() override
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
            ticks.start(10);
            QTimer::singleShot(wizard_open_ms, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    void finish_first_start() override { calls << QStringLiteral("first"); }
    void mark_has_run_before() override { calls << QStringLiteral("ran"); }
    void handle_request(const InstanceRequest& request) override { calls << QStringLiteral("request:") + request.id; }
    void schedule_working_set_trim(int delay_ms) override { calls << QStringLiteral("trim:%1").arg(delay_ms); }
    void start_auto_updater() override { calls << QStringLiteral("auto_update"); }
    void preload_settings_window() override { calls << QStringLiteral("settings_window"); }
    void show_settings_window() override { calls << QStringLiteral("show_settings"); }
    void apply_ocr_settings() override { calls << QStringLiteral("ocr_settings"); }
    bool set_clipboard_monitoring_enabled(bool on) override
    {
        calls << (on ? QStringLiteral("clipboard:on") : QStringLiteral("clipboard:off"));
        return on;
    }
    std::function<void()> runtime_placement_job() override
    {
        calls << QStringLiteral("runtime");
        return [flag = runtime_placed] { flag->store(true); };
    }
    std::function<void()> ocr_preload_job() override
    {
        calls << QStringLiteral("ocr_preload");
        return [flag = ocr_preloaded] { flag->store(true); };
    }

    QObject context;
    PreloadChoices choices;
    QStringList calls;
    bool explorer_throws = false;
    bool toolbar_throws = false;
    bool wizard_throws = false;
    int wizard_open_ms = 0;
    std::function<void()> during_wizard;
    bool update_waiting = false;
    int warm_up_parts = 1;
    std::function<void(UpdateInstallOutcome)> update_done;
    std::shared_ptr<std::atomic<bool>> admin_repaired = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> runtime_placed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> ocr_preloaded = std::make_shared<std::atomic<bool>>(false);
};

// Runs the event loop until the queue has finished or the deadline passes.
bool run_until_idle(const PreloadManager& preload, int limit_ms = 5000)
{
    QDeadlineTimer deadline(limit_ms);
    while (preload.is_running() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return !preload.is_running();
}

class Warmups : public ::testing::Test {
  protected:
    void SetUp() override { QCoreApplication::setQuitLockEnabled(false); }
};

PreloadChoices returning_user()
{
    PreloadChoices choices;
    choices.has_run_before = true;
    return choices;
}

TEST_F(Warmups, ResidentStartQueuesTheStepsItsSettingsChoose)
{
    struct Case {
        const char* name;
        PreloadChoices choices;
        QStringList expected;
    };
    PreloadChoices mss = returning_user();
    mss.capture_engine = QStringLiteral("mss");
    PreloadChoices first = returning_user();
    first.has_run_before = false;
    PreloadChoices element = returning_user();
    element.smart_selection_mode = QStringLiteral("element");
    PreloadChoices element_without_preload = element;
    element_without_preload.preload_screenshot = false;
    PreloadChoices no_toolbar_preload = returning_user();
    no_toolbar_preload.preload_toolbar = false;
    PreloadChoices ocr = returning_user();
    ocr.preload_ocr = true;
    ocr.carries_onnx_runtime = true;
    PreloadChoices no_clipboard_preload = returning_user();
    no_clipboard_preload.preload_clipboard = false;
    PreloadChoices recording_off = returning_user();
    recording_off.clipboard_enabled = false;
    PreloadChoices warm_settings = returning_user();
    warm_settings.preload_settings = true;
    PreloadChoices open_settings = returning_user();
    open_settings.open_settings_at_start = true;
    PreloadChoices first_with_settings = open_settings;
    first_with_settings.has_run_before = false;
    // The background update checks begin once the wizard step has run.
    const QStringList tail = {QStringLiteral("ran"), QStringLiteral("auto_update"), QStringLiteral("trim:1000")};
    const Case cases[] = {
        {"defaults", returning_user(),
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar"} +
             tail},
        {"no clipboard preload starts no monitoring", no_clipboard_preload,
         QStringList{"update", "explorer", "ocr_settings", "drag", "hotkeys", "tray", "recording", "capture:auto",
                     "editor_window", "editor_warm_up", "result_windows", "toolbar"} +
             tail},
        {"recording off switches monitoring off", recording_off,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:off", "hotkeys", "tray", "recording",
                     "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar"} +
             tail},
        {"mss engine has no warm-up", mss,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "editor_window", "editor_warm_up", "result_windows", "toolbar"} +
             tail},
        // The wizard itself records the first run.
        {"first start runs the wizard, then brings the tray", first,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "recording", "capture:auto",
                     "editor_window", "editor_warm_up", "result_windows", "toolbar", "wizard", "first", "auto_update",
                     "trim:1000"}},
        {"element selection builds the pool first", element,
         QStringList{"pool", "update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray",
                     "recording", "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar"} +
             tail},
        {"no pool without screenshot preload", element_without_preload,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "toolbar"} +
             tail},
        {"no toolbar preload builds no toolbar", no_toolbar_preload,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "capture:auto", "editor_window", "editor_warm_up", "result_windows"} +
             tail},
        {"the settings window is made before the welcome step", warm_settings,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar",
                     "settings_window"} +
             tail},
        {"a start that asks for the settings opens them", open_settings,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray", "recording",
                     "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar", "show_settings"} +
             tail},
        {"a first start shows no settings window", first_with_settings,
         QStringList{"update", "explorer", "ocr_settings", "drag", "clipboard:on", "recording", "capture:auto",
                     "editor_window", "editor_warm_up", "result_windows", "toolbar", "wizard", "first", "auto_update",
                     "trim:1000"}},
        {"a carried runtime is placed before the OCR settings, the engine loads last", ocr,
         QStringList{"update", "explorer", "runtime", "ocr_settings", "drag", "clipboard:on", "hotkeys", "tray",
                     "recording", "capture:auto", "editor_window", "editor_warm_up", "result_windows", "toolbar",
                     "ocr_preload"} +
             tail},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.choices = c.choices;
        PreloadManager preload(host);
        preload.start_resident();
        EXPECT_TRUE(preload.is_running()) << c.name;
        EXPECT_TRUE(host.calls.isEmpty() || host.calls == QStringList{"pool"})
            << c.name << ": nothing runs before the loop";
        ASSERT_TRUE(run_until_idle(preload)) << c.name;
        EXPECT_EQ(host.calls, c.expected) << c.name;
        // A worker step's job has run before the queue went on.
        EXPECT_EQ(host.runtime_placed->load(), c.choices.carries_onnx_runtime) << c.name;
        EXPECT_EQ(host.ocr_preloaded->load(), c.choices.preload_ocr) << c.name;
    }
}

TEST_F(Warmups, TheEditorWarmUpRunsItsPartsOnTurnsOfTheirOwnBeforeTheNextStep)
{
    RecordingHost host;
    host.choices = returning_user();
    host.warm_up_parts = 3;
    PreloadManager preload(host);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    const qsizetype first = host.calls.indexOf("editor_warm_up");
    ASSERT_GE(first, 0);
    EXPECT_EQ(host.calls.mid(first - 1, 8), (QStringList{"editor_window", "editor_warm_up", "turn", "editor_warm_up",
                                                         "turn", "editor_warm_up", "result_windows", "toolbar"}));
}

TEST_F(Warmups, AdministratorRepairRunsOnItsOwnThread)
{
    RecordingHost host;
    host.choices = returning_user();
    host.choices.run_as_admin = true;
    PreloadManager preload(host);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_EQ(host.calls.mid(0, 3), (QStringList{"update", "admin", "explorer"}));
    QDeadlineTimer deadline(5000);
    while (!host.admin_repaired->load() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(host.admin_repaired->load());
}

TEST_F(Warmups, AFailingStepDoesNotStopTheNext)
{
    RecordingHost host;
    host.choices = returning_user();
    host.explorer_throws = true;
    PreloadManager preload(host);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_EQ(host.calls.mid(0, 3), (QStringList{"update", "explorer", "ocr_settings"}));
    EXPECT_TRUE(host.calls.contains("ran"));
}

// The toolbar's failure is its own warning; the steps after it still run.
TEST_F(Warmups, AFailedToolbarPreloadIsAWarningAndTheQueueGoesOn)
{
    const LogCapture log;
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws);
        RecordingHost host;
        host.choices = returning_user();
        host.toolbar_throws = throws;
        PreloadManager preload(host);
        preload.start_resident();
        ASSERT_TRUE(run_until_idle(preload));
        EXPECT_EQ(host.calls.mid(host.calls.indexOf("toolbar"), 2), (QStringList{"toolbar", "ran"}));
    }
    EXPECT_TRUE(log.text().contains(QLatin1String("[DEBUG] [Preload] Toolbar preloaded"))) << log.text().toStdString();
    EXPECT_TRUE(
        log.text().contains(QLatin1String("[WARNING] [Preload] Toolbar preload failed: no style for the toolbar")))
        << log.text().toStdString();
}

TEST_F(Warmups, AFailedWizardStillMarksTheFirstRunAndBringsTheTray)
{
    RecordingHost host;
    host.choices = returning_user();
    host.choices.has_run_before = false;
    host.wizard_throws = true;
    PreloadManager preload(host);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    const qsizetype wizard = host.calls.indexOf("wizard");
    ASSERT_GE(wizard, 0);
    EXPECT_EQ(host.calls.mid(wizard, 3), (QStringList{"wizard", "ran", "first"}));
}

// The program's end comes while the first start's wizard is open (its loop returns because of
// it): the start ends there, with no hotkeys, no tray and none of the steps after the wizard.
TEST_F(Warmups, TheProgramsEndDuringTheWizardEndsTheStartThere)
{
    RecordingHost host;
    host.choices = returning_user();
    host.choices.has_run_before = false;
    PreloadManager preload(host);
    host.during_wizard = [&preload] { preload.abandon(); };
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload));
    ASSERT_TRUE(host.calls.contains("wizard"));
    EXPECT_EQ(host.calls.last(), "wizard") << host.calls.join(' ').toStdString();
    EXPECT_FALSE(host.calls.contains("first"));
    EXPECT_FALSE(host.calls.contains("auto_update"));
}

// The longest round is the start's own: the wizard stays open far longer than any step of the
// recording host takes, and is said apart.
TEST_F(Warmups, TheLongestRoundLeavesTheWizardsOpenTimeOut)
{
    RecordingHost host;
    host.choices = returning_user();
    host.choices.has_run_before = false;
    host.wizard_open_ms = 1500;
    const LogCapture log;
    PreloadManager preload(host);
    preload.start_resident();
    ASSERT_TRUE(run_until_idle(preload, 10000));
    ASSERT_TRUE(host.calls.contains("wizard"));
    EXPECT_LT(preload.longest_turn_ms(), host.wizard_open_ms);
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
        RecordingHost host;
        host.choices = returning_user();
        host.update_waiting = true;
        PreloadManager preload(host);
        preload.start_resident();
        QDeadlineTimer settle(300);
        while (!settle.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_EQ(host.calls, QStringList{"update"}) << "nothing runs while the update installs";
        ASSERT_TRUE(host.update_done);
        host.update_done(c.outcome);
        host.update_done(c.outcome); // a second report must not run the queue twice
        if (c.resumes) {
            ASSERT_TRUE(run_until_idle(preload));
            EXPECT_EQ(host.calls.count("tray"), 1);
            EXPECT_TRUE(host.calls.contains("trim:1000"));
        } else {
            QDeadlineTimer wait(300);
            while (!wait.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            EXPECT_EQ(host.calls, QStringList{"update"});
            EXPECT_TRUE(preload.is_running());
        }
    }
}

TEST_F(Warmups, OneShotStartHandsOverItsRequestAndEnds)
{
    RecordingHost host;
    PreloadManager preload(host);
    InstanceRequest request{QStringLiteral("r-1"), QStringList{QStringLiteral("/tmp/a.png")}};
    preload.start_once(request);
    ASSERT_TRUE(run_until_idle(preload));
    EXPECT_EQ(host.calls, (QStringList{"request:r-1", "ocr_settings"}));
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
    const Case cases[] = {
        {"", CaptureArea::region, false},         {"copy", CaptureArea::region, false},
        {"copy", CaptureArea::full, false},       {"quick_save", CaptureArea::full, false},
        {"copy", CaptureArea::select, true},      {"ocr", CaptureArea::region, true},
        {"translate", CaptureArea::region, true}, {"pin", CaptureArea::region, true},
        {"edit", CaptureArea::region, true},      {"scan_code", CaptureArea::region, true},
    };
    for (const Case& c : cases) {
        RecordingHost host;
        host.choices.carries_onnx_runtime = true;
        PreloadManager preload(host);
        CaptureRequest capture;
        capture.action = QLatin1String(c.action);
        capture.area = c.area;
        if (c.area == CaptureArea::region)
            capture.region = QRect(10, 10, 200, 100);
        preload.start_once(InstanceRequest{QStringLiteral("r-2"), capture});
        ASSERT_TRUE(run_until_idle(preload)) << c.action;
        EXPECT_EQ(host.calls.contains(QStringLiteral("ocr_settings")), c.prepares) << c.action << int(c.area);
        EXPECT_EQ(host.runtime_placed->load(), c.prepares) << c.action << int(c.area);
        EXPECT_EQ(host.calls.first(), QStringLiteral("request:r-2"));
    }
}

TEST_F(Warmups, DestroyingTheManagerDropsQueuedSteps)
{
    RecordingHost host;
    host.choices = returning_user();
    {
        PreloadManager preload(host);
        preload.start_resident();
        EXPECT_GT(preload.queued_steps(), 0u);
    }
    QDeadlineTimer settle(200);
    while (!settle.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(host.calls.isEmpty());
}

} // namespace
} // namespace velqa
