#pragma once
// The start's steps that are the application's own rather than a wiring's (app/warm_up_steps.h):
// the administrator task and its thread, the file-manager verbs, the text engine's runtime, OCR
// settings and preload, the drag folders, the element finder's pool, a code scan's result window,
// the first-run marker and the working-set trim. Registered where it is made, as every wiring
// registers its own; the end waits for the administrator task's thread and stops the element
// finder's workers. GUI thread.

#include "app/owned_thread.h"

namespace velqa {

class AppContext;

class AppWarmUps {
  public:
    explicit AppWarmUps(AppContext& app);
    AppWarmUps(const AppWarmUps&) = delete;
    AppWarmUps& operator=(const AppWarmUps&) = delete;

    // The verbs carry a translated label: made again when the language changes.
    void refresh_explorer_verbs();

  private:
    AppContext& app_;
    // Joined by a step of the end, and by its destructor in any case.
    OwnedThread admin_task_repair_;
};

} // namespace velqa
