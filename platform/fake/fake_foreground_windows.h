/*
 * Models windows as map entries keyed by window number, plus one foreground number that activate()
 * moves. Questions about a number that is not in the map get false, an empty string or nullopt.
 * Keys sent through send_key() update the held set that key_is_down() reads, and the requests are
 * logged in order for a test to inspect.
 */
#pragma once
// Windows, a foreground and key presses held in memory for tests: activation moves the
// foreground unless the window is set to refuse it.

#include "platform/foreground_windows.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace velqa::platform {

class FakeForegroundWindows final : public ForegroundWindows {
  public:
    struct Window {
        QString class_name;
        std::optional<std::int64_t> process_id;
        bool live = true;
        bool refuses_activation = false;
        bool minimised = false;
        // This flag is what keeps activate() from moving the foreground. The call still returns
        // true, so a caller learns the outcome only by asking foreground() afterwards.
        bool never_comes_to_front = false;
    };

    bool is_available() const override { return true; }
    std::uint64_t foreground() override { return foreground_window; }
    // found() has to come first: operator[] on a map inserts a missing key, so a bare lookup would
    // create a window that counts as live.
    bool is_live(std::uint64_t window) override { return found(window) && windows[window].live; }
    bool refuses_activation(std::uint64_t window) override
    {
        return found(window) && windows[window].refuses_activation;
    }
    QString class_name(std::uint64_t window) override { return found(window) ? windows[window].class_name : QString(); }
    std::optional<std::int64_t> process_id(std::uint64_t window) override
    {
        return found(window) ? windows[window].process_id : std::nullopt;
    }
    bool is_minimised(std::uint64_t window) override { return found(window) && windows[window].minimised; }
    void restore(std::uint64_t window) override
    {
        if (found(window))
            windows[window].minimised = false;
    }
    bool activate(std::uint64_t window) override
    {
        activations.push_back(window);
        if (found(window) && !windows[window].never_comes_to_front)
            foreground_window = window;
        return true;
    }
    bool key_is_down(unsigned virtual_key) override { return held.count(virtual_key) > 0; }
    void send_key(unsigned virtual_key, bool down) override
    {
        // The log keeps repeats while held is a set: down, down, up of one key leaves three
        // entries and the key released.
        keys.emplace_back(virtual_key, down);
        if (down)
            held.insert(virtual_key);
        else
            held.erase(virtual_key);
    }

    PasteChord paste_chord(std::uint64_t window) override
    {
        prepared.push_back(window);
        return chord;
    }

    std::map<std::uint64_t, Window> windows;
    PasteChord chord{0x11, 0x56};        // Ctrl+V
    std::vector<std::uint64_t> prepared; // the windows paste_chord was asked for
    std::uint64_t foreground_window = 0;
    std::set<unsigned> held;
    std::vector<std::pair<unsigned, bool>> keys; // (virtual key, down) in order
    std::vector<std::uint64_t> activations;

  private:
    bool found(std::uint64_t window) const { return windows.count(window) > 0; }
};

} // namespace velqa::platform
