#pragma once
// A ShortcutManager over the hotkey-service double and without an input hub, for tests that
// drive the manager's registry and observe what reached the hotkey service.

#include "input/shortcut_manager.h"
#include "platform/fake/fake_global_hotkeys.h"

#include <memory>

namespace velqa::test {

inline InputHubAccess no_input_hub()
{
    return InputHubAccess{[] { return nullptr; }, [] { return nullptr; }};
}

struct FakeShortcuts {
    FakeShortcuts()
    {
        auto owned = std::make_unique<platform::FakeGlobalHotkeys>();
        fake = owned.get();
        fake->take_over = false;
        manager = std::make_unique<ShortcutManager>(std::move(owned), no_input_hub(), false);
    }
    platform::FakeGlobalHotkeys* fake = nullptr;
    std::unique_ptr<ShortcutManager> manager;
};

} // namespace velqa::test
