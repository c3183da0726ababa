#pragma once
// The warm-up steps of a start that belong to a wiring, each registered by the wiring whose work
// it is, in its constructor. A step is walked in the order its parts were registered (the making
// order of the wirings): the first start's end, say, sets up the hotkeys' part before the tray's.
// AppWarmUps runs them when the warm-ups (app/startup_warmups) ask; a step nobody registered does
// nothing. A part's exception reaches the caller, which decides what a failure of its step means.
// GUI thread.

#include "app/startup_warmups.h"

#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace velqa {

template <typename... Args> class WarmUpStep {
  public:
    // A part returns bool ("true while there is more", "true when it holds") or nothing.
    template <typename Part> void add(Part part)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<Part&, Args...>>)
            parts_.push_back([part = std::move(part)](Args... args) mutable {
                part(args...);
                return false;
            });
        else
            parts_.push_back(std::move(part));
    }

    // Every part in its order; true when any of them returned true.
    bool operator()(Args... args) const
    {
        bool any = false;
        for (const auto& part : parts_)
            any = part(args...) || any;
        return any;
    }

  private:
    std::vector<std::function<bool(Args...)>> parts_;
};

struct WarmUpSteps {
    // True when an update prepared earlier is being installed; done reports how it ended.
    WarmUpStep<std::function<void(UpdateInstallOutcome)>> resume_prepared_update;
    WarmUpStep<bool> set_clipboard_monitoring_enabled;
    WarmUpStep<> install_hotkeys;
    WarmUpStep<> install_tray;
    WarmUpStep<> warm_up_recording;
    WarmUpStep<> prepare_editor_window;
    // True while parts of the editor's warm-up remain.
    WarmUpStep<> warm_up_editor;
    WarmUpStep<> build_throwaway_toolbar;
    WarmUpStep<> preload_settings_window;
    WarmUpStep<> show_settings_window;
    WarmUpStep<> run_first_start_wizard;
    WarmUpStep<> finish_first_start;
    WarmUpStep<> start_auto_updater;
};

} // namespace velqa
