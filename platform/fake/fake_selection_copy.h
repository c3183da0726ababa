#pragma once
// Scripted selection copying: a test sets what the clipboard facts read and what a copy
// keystroke does (its `on_copy` runs when the keys are sent), and counts the keystrokes; or,
// with `keeps` set, what the kept selection reads.
#include "platform/selection_copy.h"

#include <functional>

namespace velqa::platform {

class FakeSelectionCopy final : public SelectionCopy {
  public:
    std::uint32_t changes = 0;
    int held_polls = 0; // keys_held answers true this many more times
    bool can_send = true;
    int copies_sent = 0;
    std::function<void()> on_copy;
    std::optional<std::int64_t> owner;
    bool keeps = false;
    std::optional<SelectedText> selection;

    bool keeps_selection() const override { return keeps; }
    std::optional<SelectedText> read_selection(std::chrono::milliseconds) override { return selection; }

    std::uint32_t clipboard_changes() override { return changes; }
    bool keys_held() override
    {
        if (held_polls <= 0)
            return false;
        --held_polls;
        return true;
    }
    bool send_copy_keys() override
    {
        if (!can_send)
            return false;
        ++copies_sent;
        if (on_copy)
            on_copy();
        return true;
    }
    std::optional<std::int64_t> clipboard_owner_process() override { return owner; }
};

} // namespace velqa::platform
