#pragma once
// What a start does once the event loop runs, registered by the wiring that makes what each step
// warms, where it makes it, as the end's steps are (app/end_steps.h). Every step is declared once
// below, at its place: a start takes the registered steps in the list's order, whichever wiring
// registered them and whenever, each only when its condition holds as the start queues it (the
// conditions are not read again when the step runs). PreloadManager (app/startup_warmups) runs
// them one per turn of the event loop. GUI thread.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace velqa {

// How the background installation of a prepared update ended.
enum class UpdateInstallOutcome { handed_over, failed, refused };

// What a step may ask of the start that runs it, besides running and returning.
class WarmUpRun {
  public:
    // The job runs on the start's worker thread; the start goes on once it has finished.
    virtual void on_worker(std::function<void()> job) = 0;
    // The start waits; it goes on when the returned function is first called (later calls do
    // nothing). The step calls it at once when there turns out to be nothing to wait for.
    virtual std::function<void()> pause() = 0;
    // The step runs again on a later turn, before the next step: one part of its work per turn.
    virtual void again() = 0;
    // A modal loop that waits for the user: neither it nor the turns inside it count as rounds of
    // the start's own.
    virtual void apart(const std::function<void()>& modal) = 0;

  protected:
    ~WarmUpRun() = default;
};

enum class WarmUpStart { resident, once };

// The steps in the order a start takes them.
//
// Both starts begin with the element finder's pool (it is made at once, before the first turn,
// so that the first smart selection of elements does not pay for it). A one-shot start then
// carries out its request (the start's own first step, PreloadManager::start_once) and, only when
// the request can reach text recognition, places the carried runtime and sets the OCR settings.
//
// The resident start's steps are the update left prepared, the administrator task, the file
// manager's verbs, the carried runtime, the OCR settings, the drag folders, the clipboard
// history, the hotkeys and the tray, the capture engine, the toolbar, the OCR engine, the settings
// window, the welcome or the settings, the update checks and the working-set trim. The tree's own
// among them: the hotkeys and the tray are two turns (together they take longer than a turn may);
// MP4 recording's warm-up comes before the capture engine's, since with the system sound its
// listening must have begun a while before the first video; and with the screenshot preload the
// editor's window, its one-time work (a part per turn) and a code scan's result window are
// warmed between the capture engine and the toolbar. The welcome-or-settings step is one turn of
// several parts (those of its own run): on a first start the wizard, then the hotkeys and the
// tray it held back; on any other the settings window when the start asks for it, then the mark
// that the program has run.
enum class WarmUpStepId : std::size_t {
    create_element_finder_pool,
    resume_prepared_update,
    repair_admin_task,
    refresh_explorer_verbs,
    seed_bundled_runtime,
    apply_ocr_settings,
    clean_drag_temp_dir,
    set_clipboard_monitoring_enabled,
    install_hotkeys,
    install_tray,
    warm_up_recording,
    warm_capture_engine,
    prepare_editor_window,
    warm_up_editor,
    warm_up_result_windows,
    preload_toolbar,
    preload_ocr_engine,
    preload_settings_window,
    run_first_start_wizard,
    finish_first_start_hotkeys,
    finish_first_start_tray,
    show_settings_window,
    mark_has_run_before,
    start_auto_updater,
    schedule_working_set_trim,
    count
};

// Where a step runs: at once as the start begins, on a turn of its own, or in the turn of the
// step before it in the list (when that one is queued; otherwise it begins a turn).
enum class WarmUpPlace { begin, own_turn, same_turn };

struct DeclaredWarmUpStep {
    WarmUpStepId id;
    const char* name;
    WarmUpPlace place;
    bool resident;
    bool once;
};

inline constexpr std::array<DeclaredWarmUpStep, static_cast<std::size_t>(WarmUpStepId::count)> WARM_UP_ORDER = {{
    {WarmUpStepId::create_element_finder_pool, "create_element_finder_pool", WarmUpPlace::begin, true, true},
    {WarmUpStepId::resume_prepared_update, "resume_prepared_update", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::repair_admin_task, "repair_admin_task", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::refresh_explorer_verbs, "refresh_explorer_verbs", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::seed_bundled_runtime, "seed_bundled_runtime", WarmUpPlace::own_turn, true, true},
    {WarmUpStepId::apply_ocr_settings, "apply_ocr_settings", WarmUpPlace::own_turn, true, true},
    {WarmUpStepId::clean_drag_temp_dir, "clean_drag_temp_dir", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::set_clipboard_monitoring_enabled, "set_clipboard_monitoring_enabled", WarmUpPlace::own_turn, true,
     false},
    {WarmUpStepId::install_hotkeys, "install_hotkeys", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::install_tray, "install_tray", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::warm_up_recording, "warm_up_recording", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::warm_capture_engine, "warm_capture_engine", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::prepare_editor_window, "prepare_editor_window", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::warm_up_editor, "warm_up_editor", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::warm_up_result_windows, "warm_up_result_windows", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::preload_toolbar, "preload_toolbar", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::preload_ocr_engine, "preload_ocr_engine", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::preload_settings_window, "preload_settings_window", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::run_first_start_wizard, "run_first_start_wizard", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::finish_first_start_hotkeys, "finish_first_start_hotkeys", WarmUpPlace::same_turn, true, false},
    {WarmUpStepId::finish_first_start_tray, "finish_first_start_tray", WarmUpPlace::same_turn, true, false},
    {WarmUpStepId::show_settings_window, "show_settings_window", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::mark_has_run_before, "mark_has_run_before", WarmUpPlace::same_turn, true, false},
    {WarmUpStepId::start_auto_updater, "start_auto_updater", WarmUpPlace::own_turn, true, false},
    {WarmUpStepId::schedule_working_set_trim, "schedule_working_set_trim", WarmUpPlace::own_turn, true, false},
}};

constexpr bool warm_up_order_is_declared_in_place()
{
    for (std::size_t i = 0; i < WARM_UP_ORDER.size(); ++i)
        if (static_cast<std::size_t>(WARM_UP_ORDER[i].id) != i)
            return false;
    return true;
}
static_assert(warm_up_order_is_declared_in_place(), "WARM_UP_ORDER lists every WarmUpStepId once, in its order");

// The declared names of a start's steps, in their order.
std::vector<const char*> declared_warm_up_names(WarmUpStart start);

class WarmUpSteps {
  public:
    using Step = std::function<void(WarmUpRun&)>;
    using Condition = std::function<bool()>;

    // A step that only runs; its exception is the start's to log, and the next step still runs.
    void add(WarmUpStepId id, std::function<void()> step, Condition when = {});
    // A step that asks the start for more (a worker thread, a pause, another turn, a modal loop).
    void add_run(WarmUpStepId id, Step step, Condition when = {});

    // One step as a start queues it: its declared place, and what it runs.
    struct Chosen {
        const DeclaredWarmUpStep* declared;
        Step run;
    };
    // The registered steps of a start whose conditions hold now, in their order.
    std::vector<Chosen> choose(WarmUpStart start) const;
    // The names of a start's registered steps (whatever their conditions), in their order.
    std::vector<const char*> names(WarmUpStart start) const;

  private:
    struct Registered {
        Step run;
        Condition when;
    };
    std::array<std::vector<Registered>, WARM_UP_ORDER.size()> steps_;
};

} // namespace velqa
