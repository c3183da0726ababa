#pragma once
// What the wirings stop at the end of the process, registered by the wiring that made what they
// stop, where it makes it. The end has three phases, always in this order: closing what is open
// (the orderly end, before the event loop is told to quit), the quit (the event loop is about to
// end: the waits for the work still under way, the process-wide services) and the tear-down
// (MainApp's destructor, before the wirings and the application object go). Every step of every
// phase is declared once below, at its place: a step runs where the list puts it, whichever
// wiring registered it and whenever, so the order is read here and nowhere else. Each step is
// named (its context in the log) and guarded: a failure is a silent log entry and the next step
// still runs. GUI thread.

#include <array>
#include <cstddef>
#include <functional>
#include <vector>

namespace velqa {

enum class EndPhase { close, quit, tear_down };

// The end's steps in the order they run, phase by phase.
//
// The close (MainApp::close_everything): before it, the settings window is asked to close (a
// refusal ends the end there) and a busy recorder is waited for; after it, the event loop is
// quit whatever is still open. Besides the steps that close a window or stop a service, the tree
// has three of its own here: the start is dropped first (drop_start), so that no step of the
// start still queued runs in a loop one of the later steps turns; the display watch stops with
// quick capture (stop_display_watch), since a change of the displays would otherwise build the
// editor's window again after it went; and the pins' work stops (cancel_text_pin_builds,
// end_pins) before the warm-up thread is waited for, so that neither a text pin's build nor a
// pin's recognition holds the quit's waits. The pins' windows go with the process.
//
// The quit (MainApp::on_about_to_quit): it repeats what the close stopped of the captures, so a
// quit the close did not come before (a session's end, a one-shot's last lock) stops them too.
// The foreground-window watch stops before the input hub it listens to goes. The tree's threads
// of its own (the administrator-task repair, the element finder's workers, the notification
// identity's painting) are waited for after the recognition threads, before the capture engine's
// session and what the threads may still reach go; the system sound's listening stops with that
// session. The last two are the tree's own too: once no result of a task can reach the
// application any more, the copy still on the clipboard goes to the clipboard manager. The log's
// last line and its shutdown come after the phase, in on_about_to_quit, so that a failing step is
// still logged.
//
// The tear-down has no other order to follow: what the application object's teardown would
// reach goes first, the windows last.
enum class EndStepId : std::size_t {
    // ---- close
    drop_start,
    cancel_pending_capture,
    stop_quick_capture,
    stop_display_watch,
    end_screen_annotation,
    discard_editor_session,
    forget_editor_session,
    close_clipboard_window,
    stop_clipboard_monitoring,
    cancel_text_pin_builds,
    end_pins,
    wait_for_warm_up_thread,
    unregister_hotkeys,
    // ---- quit
    cancel_countdown_at_quit,
    drop_pending_capture_at_quit,
    clear_working_set_check,
    wait_for_clipboard_writes,
    wait_for_background_tasks,
    stop_quick_capture_at_quit,
    stop_game_mode_watch,
    release_input_hub,
    stop_display_watch_at_quit,
    shut_down_translation,
    wait_for_recognition,
    wait_for_admin_task_repair,
    stop_element_finder,
    wait_for_identity_thread,
    close_hdr_session,
    disarm_system_sound,
    stop_background_results,
    hand_clipboard_to_manager,
    // ---- tear-down
    delete_clipboard_monitor,
    remove_capture_hand_offs,
    remove_pin_receiver,
    clear_process_callbacks,
    join_identity_thread,
    delete_clipboard_window,
    delete_settings_window,
    release_editor,
    count
};

struct DeclaredEndStep {
    EndStepId id;
    EndPhase phase;
    // A log template: the step's description in the log when it fails.
    const char* name;
};

inline constexpr std::array<DeclaredEndStep, static_cast<std::size_t>(EndStepId::count)> END_ORDER = {{
    {EndStepId::drop_start, EndPhase::close, "放弃启动预加载"},
    {EndStepId::cancel_pending_capture, EndPhase::close, "取消等待中的截图"},
    {EndStepId::stop_quick_capture, EndPhase::close, "停止快速截图"},
    {EndStepId::stop_display_watch, EndPhase::close, "停止显示器变化监听"},
    {EndStepId::end_screen_annotation, EndPhase::close, "结束屏幕标注"},
    {EndStepId::discard_editor_session, EndPhase::close, "销毁截图窗口"},
    {EndStepId::forget_editor_session, EndPhase::close, "销毁截图窗口"},
    {EndStepId::close_clipboard_window, EndPhase::close, "关闭剪贴板窗口"},
    {EndStepId::stop_clipboard_monitoring, EndPhase::close, "停止剪贴板监听"},
    {EndStepId::cancel_text_pin_builds, EndPhase::close, "取消钉图构建"},
    {EndStepId::end_pins, EndPhase::close, "关闭所有钉图窗口"},
    {EndStepId::wait_for_warm_up_thread, EndPhase::close, "等待预加载线程"},
    {EndStepId::unregister_hotkeys, EndPhase::close, "注销全局热键"},
    {EndStepId::cancel_countdown_at_quit, EndPhase::quit, "取消截图倒计时"},
    {EndStepId::drop_pending_capture_at_quit, EndPhase::quit, "取消等待中的截图"},
    {EndStepId::clear_working_set_check, EndPhase::quit, "清除工作集回调"},
    {EndStepId::wait_for_clipboard_writes, EndPhase::quit, "等待剪贴板写入"},
    {EndStepId::wait_for_background_tasks, EndPhase::quit, "等待后台任务"},
    {EndStepId::stop_quick_capture_at_quit, EndPhase::quit, "停止快速截图"},
    {EndStepId::stop_game_mode_watch, EndPhase::quit, "停止前台窗口监听"},
    {EndStepId::release_input_hub, EndPhase::quit, "释放输入钩子"},
    {EndStepId::stop_display_watch_at_quit, EndPhase::quit, "停止显示器变化监听"},
    {EndStepId::shut_down_translation, EndPhase::quit, "清理翻译线程"},
    {EndStepId::wait_for_recognition, EndPhase::quit, "等待文字识别线程"},
    {EndStepId::wait_for_admin_task_repair, EndPhase::quit, "等待管理员任务修复"},
    {EndStepId::stop_element_finder, EndPhase::quit, "停止元素查找线程"},
    {EndStepId::wait_for_identity_thread, EndPhase::quit, "等待通知身份线程"},
    {EndStepId::close_hdr_session, EndPhase::quit, "关闭 HDR 捕获会话"},
    {EndStepId::disarm_system_sound, EndPhase::quit, "停止监听系统声音"},
    {EndStepId::stop_background_results, EndPhase::quit, "停止投递后台结果"},
    {EndStepId::hand_clipboard_to_manager, EndPhase::quit, "把剪贴板内容交给剪贴板管理器"},
    {EndStepId::delete_clipboard_monitor, EndPhase::tear_down, "删除剪贴板监听"},
    {EndStepId::remove_capture_hand_offs, EndPhase::tear_down, "移除截图交接"},
    {EndStepId::remove_pin_receiver, EndPhase::tear_down, "移除钉图接收"},
    {EndStepId::clear_process_callbacks, EndPhase::tear_down, "清除进程回调"},
    {EndStepId::join_identity_thread, EndPhase::tear_down, "等待通知身份线程"},
    {EndStepId::delete_clipboard_window, EndPhase::tear_down, "删除剪贴板窗口"},
    {EndStepId::delete_settings_window, EndPhase::tear_down, "删除设置窗口"},
    {EndStepId::release_editor, EndPhase::tear_down, "释放截图编辑器"},
}};

// The list is the order: each row stands at its id's place, and the phases follow each other.
constexpr bool end_order_is_declared_in_place()
{
    for (std::size_t i = 0; i < END_ORDER.size(); ++i) {
        if (static_cast<std::size_t>(END_ORDER[i].id) != i)
            return false;
        if (i > 0 && END_ORDER[i].phase < END_ORDER[i - 1].phase)
            return false;
    }
    return true;
}
static_assert(end_order_is_declared_in_place(), "END_ORDER lists every EndStepId once, in its order, phase by phase");

// The declared names of a phase, in their order.
std::vector<const char*> declared_end_names(EndPhase phase);

class EndSteps {
  public:
    // The step declared as id; its phase and its place come from END_ORDER. A step is
    // registered once: a second one for the same id runs after it, and names() shows both.
    void add(EndStepId id, std::function<void()> step);
    // Runs the phase's steps in their declared order. A phase runs once: a second orderly end
    // after the first stops nothing again.
    void run(EndPhase phase);
    // The names of a phase's registered steps in the order run() takes them.
    std::vector<const char*> names(EndPhase phase) const;

  private:
    std::array<std::vector<std::function<void()>>, END_ORDER.size()> steps_;
    bool ran_[3] = {false, false, false};
};

} // namespace velqa
