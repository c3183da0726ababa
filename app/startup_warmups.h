#pragma once
// The work a start needs after the event loop has begun: installing a prepared update, repairing
// the administrator task, refreshing the file-manager verbs, the global hotkeys and the tray, the
// capture-engine warm-up, the first-run marker and the working-set trim. Steps run one per
// event-loop turn on the GUI thread so that painting and input go on between them.
// GUI thread only; not a QObject (its timers and connections use the host's context object).

#include "app/instance_request.h"
#include "app/owned_thread.h"

#include <QElapsedTimer>
#include <QEventLoopLocker>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <deque>
#include <functional>
#include <optional>

namespace velqa {

// The settings that decide which optional steps are queued; read once when the queue is built.
struct PreloadChoices {
    bool run_as_admin = false;
    bool has_run_before = false;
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

// How the background installation of a prepared update ended.
enum class UpdateInstallOutcome { handed_over, failed, refused };

// What the warm-ups call on the application (MainApp in the program, a recorder in tests).
class PreloadHost {
  public:
    virtual ~PreloadHost() = default;
    virtual QObject* preload_context() = 0;
    virtual PreloadChoices preload_choices() = 0;
    // True when an update prepared by an earlier run is being installed now; done then reports
    // once how that installation ended. False (done dropped) when nothing is waiting.
    virtual bool resume_prepared_update(std::function<void(UpdateInstallOutcome)> done) = 0;
    // The administrator-task repair, run on the "AdminTask" thread, which the end joins
    // (wait_for_admin_task_repair): it must not touch the host.
    virtual std::function<void()> admin_task_repair_job() = 0;
    virtual void refresh_explorer_verbs() = 0;
    virtual void clean_drag_temp_folder() = 0;
    // Hotkeys and tray are two turns: together they take longer than a turn may.
    virtual void install_hotkeys() = 0;
    virtual void install_tray() = 0;
    virtual void warm_capture_engine(const QString& engine) = 0;
    // MP4 recording's one-time work started on a background task, so that the first video starts
    // as quickly as a later one; returns at once.
    virtual void warm_up_recording() {}
    virtual void create_element_finder_pool() = 0;
    // The capture editor's window built and kept hidden for the first capture.
    virtual void prepare_editor_window() {}
    // The editor's one-time work (its icons, fonts and paint paths) done ahead, so that the first
    // capture opens as fast and leaves as much as a later one. One part per call: true while
    // parts remain, and the step runs again on a later turn of the loop.
    virtual bool warm_up_editor() { return false; }
    // An annotation toolbar built hidden and thrown away, so that the first capture's toolbar
    // finds its styles and icons ready. A failure throws.
    virtual void build_throwaway_toolbar() {}
    // A code scan's result window built and painted offscreen and thrown away, so that the first
    // scan's window finds its fonts, styles and paint paths ready, as a later one does.
    virtual void warm_up_result_windows() {}
    // The first start: the welcome wizard, run modally with no global hotkey registered (it
    // records that the program has run), then hotkeys, game-mode setting and tray.
    virtual void run_first_start_wizard() {}
    virtual void finish_first_start() = 0;
    virtual void mark_has_run_before() = 0;
    virtual void handle_request(const InstanceRequest& request) = 0;
    virtual void schedule_working_set_trim(int delay_ms) = 0;
    // Clipboard-history monitoring switched to the saved state; true when that state holds.
    virtual bool set_clipboard_monitoring_enabled(bool) { return false; }
    // Text recognition: the OCR settings on the GUI thread, and the two jobs that run on the
    // warm-ups' worker thread (the carried runtime's placement, the engine preload).
    virtual void apply_ocr_settings() {}
    virtual std::function<void()> runtime_placement_job() { return {}; }
    virtual std::function<void()> ocr_preload_job() { return {}; }
    // The automatic updater's first check, once the wizard step has run.
    virtual void start_auto_updater() {}
    // The settings window made hidden ahead of its first opening, and opened.
    virtual void preload_settings_window() {}
    virtual void show_settings_window() {}
};

class PreloadManager {
  public:
    static constexpr int RESIDENT_START_DELAY_MS = 50;
    static constexpr int WORKING_SET_TRIM_DELAY_MS = 1000;

    explicit PreloadManager(PreloadHost& host);
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    void start_resident();
    void start_once(const InstanceRequest& request);
    // True while the latest worker thread of a step exists and runs.
    bool is_busy() const;
    // Waits at most timeout_ms (-1: no limit) for that thread; false when none runs.
    bool wait_for_thread(int timeout_ms);
    // Waits at most timeout_ms for the administrator-task repair; true when it does not run (any
    // more). The destructor joins it in any case.
    bool wait_for_admin_task_repair(int timeout_ms);

    // The program is ending: the steps not yet run are dropped, and the one under way (the
    // first-start wizard) makes nothing more once it returns.
    void abandon();

    bool is_running() const { return start_lock_.has_value(); }
    std::size_t queued_steps() const { return steps_.size(); }
    // The longest GUI-thread turn seen during the latest run, in milliseconds; the first-start
    // wizard's modal loop, which waits on the user, is left out.
    qint64 longest_turn_ms() const { return longest_turn_ms_; }

  private:
    using Step = std::function<bool()>;

    void begin_run();
    void schedule_next(int delay_ms);
    void run_next();
    void finish_run();
    bool resume_prepared_update();
    void start_admin_task_repair();
    void show_welcome_or_settings(bool first_start);
    void run_wizard_apart();
    void preload_toolbar();
    // Runs job on the worker thread; the queue goes on when it has finished. False without a job.
    bool start_worker_step(std::function<void()> job);
    // Runs the editor's warm-up part by part, each on its own turn of the loop.
    Step editor_warm_up_step();
    void watch_turns();
    void unwatch_turns();

    PreloadHost& host_;
    std::deque<Step> steps_;
    std::optional<QEventLoopLocker> start_lock_;
    QPointer<QThread> thread_;
    QMetaObject::Connection awake_connection_;
    QMetaObject::Connection block_connection_;
    QElapsedTimer turn_timer_;
    qint64 longest_turn_ms_ = 0;
    // What the running step spent in a modal loop that is not counted as its own.
    qint64 left_out_ms_ = 0;
    bool abandoned_ = false;
    OwnedThread admin_task_repair_;
};

} // namespace velqa
