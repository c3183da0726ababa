#pragma once
// A window system that records what it is asked and answers what the test sets; the stacking
// queries answer from `stack`, which the test sets.

#include "platform/window_system.h"

#include <QString>

#include <atomic>
#include <map>
#include <optional>
#include <vector>

namespace velqa::platform {

class FakeWindowSystem final : public WindowSystem {
  public:
    bool is_available() const override { return true; }
    unsigned windows_build_number() const override { return build_number; }
    void remove_system_frame(NativeWindow) override { ++frames_removed; }
    unsigned set_rounded_corners(NativeWindow, bool) override { return ++corner_calls, kErrorSuccess; }
    unsigned set_topmost(NativeWindow window, bool topmost) override;
    unsigned is_click_through(NativeWindow window, bool* click_through) override;
    unsigned set_click_through(NativeWindow window, bool enabled) override;
    unsigned set_owner(NativeWindow window, NativeWindow owner) override;
    unsigned mark_excluded_from_capture(NativeWindow window, bool exclude) override;
    bool show_tray_balloon(const QString& text, int timeout_ms) override;
    bool is_full_screen_app_in_front() override { return full_screen_in_front; }
    std::int64_t foreground_process_id() override { return foreground_pid; }
    QStringList known_game_executables() override { return games; }
    bool trim_working_set() override;
    unsigned set_input_region(NativeWindow window, const std::vector<QRect>& rects) override;

    NativeWindow active_window() override { return active; }
    unsigned activate_window(NativeWindow window) override;
    NativeWindow keyboard_focus_window() override { return keyboard_focus; }
    void give_keyboard_focus(NativeWindow window) override;
    unsigned raise_to_top(NativeWindow window) override;
    unsigned stack_in_order(const std::vector<NativeWindow>& top_down) override;
    std::vector<NativeWindow> stacking_order(const std::vector<NativeWindow>& windows) override;
    std::vector<NativeWindow> window_stacking_order() override { return stack; }
    unsigned place_window_below(NativeWindow window, NativeWindow sibling) override;
    unsigned place_unmanaged_window_below(NativeWindow window, const std::vector<NativeWindow>& above) override;
    std::vector<TopLevelWindow> list_top_level_windows(bool* ok) override;

    bool compositor_running() override { return compositor; }
    bool is_display_change_event(const QByteArray& event_type, void* message) override;
    std::optional<double> system_dpi() override { return dpi; }
    void watch_window_placement() override { ++placement_watches; }

    // What the test sets.
    unsigned build_number = 0;
    unsigned fail_with = kErrorSuccess; // every per-window call answers this when set
    bool full_screen_in_front = false;
    std::int64_t foreground_pid = 0;
    QStringList games;
    bool trim_succeeds = true;
    bool balloon_available = true;
    bool compositor = true;
    NativeWindow active = 0;
    NativeWindow keyboard_focus = 0;
    std::vector<NativeWindow> stack;        // top first
    std::vector<TopLevelWindow> top_levels; // top first; the excluded ones are left out as here
    bool windows_answer = true;             // list_top_level_windows' ok
    std::optional<double> dpi;
    QByteArray display_change_type; // an event of this type announces a display change

    // What the test reads.
    std::map<NativeWindow, bool> topmost;
    std::map<NativeWindow, bool> click_through;
    std::map<NativeWindow, NativeWindow> owner;
    std::map<NativeWindow, bool> capture_marks;
    int click_through_changes = 0;
    int corner_calls = 0;
    int frames_removed = 0;
    QString balloon_text;
    int balloon_timeout_ms = 0;
    std::atomic<int> trims{0}; // counted on the trim thread, as its last touch of this object
    std::map<NativeWindow, std::vector<QRect>> input_regions;
    std::vector<NativeWindow> raised;
    std::vector<NativeWindow> activated;
    std::vector<NativeWindow> stacked;
    std::vector<NativeWindow> focus_given;
    std::vector<std::pair<NativeWindow, NativeWindow>> placed_below;           // window, sibling
    std::vector<std::pair<NativeWindow, std::vector<NativeWindow>>> unmanaged; // window, above
    int placement_watches = 0;
};

} // namespace velqa::platform
