#pragma once
// A window system that records what it is asked and answers what the test sets.

#include "platform/window_system.h"

#include <QString>

#include <atomic>
#include <map>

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
    bool show_tray_balloon(const QString& text, int timeout_ms) override;
    bool is_full_screen_app_in_front() override { return full_screen_in_front; }
    std::int64_t foreground_process_id() override { return foreground_pid; }
    QStringList known_game_executables() override { return games; }
    bool trim_working_set() override;

    // What the test sets.
    unsigned build_number = 0;
    unsigned fail_with = kErrorSuccess; // every per-window call answers this when set
    bool full_screen_in_front = false;
    std::int64_t foreground_pid = 0;
    QStringList games;
    bool trim_succeeds = true;
    bool balloon_available = true;

    // What the test reads.
    std::map<NativeWindow, bool> topmost;
    std::map<NativeWindow, bool> click_through;
    std::map<NativeWindow, NativeWindow> owner;
    int click_through_changes = 0;
    int corner_calls = 0;
    int frames_removed = 0;
    QString balloon_text;
    int balloon_timeout_ms = 0;
    std::atomic<int> trims{0}; // counted on the trim thread, as its last touch of this object
};

} // namespace velqa::platform
