#pragma once
// What the update controller needs of the running application to hand the process over to an
// installation: may an update start now, prepare for it, abandon the preparation, close
// everything and quit. The application's update wiring implements it; the close-everything step
// is also the orderly exit.
// GUI thread only.

#include <QString>

namespace velqa {

struct UpdatePreparation {
    bool ok = false;
    QString message; // translated reason when ok is false
};

class UpdateHost {
  public:
    virtual ~UpdateHost() = default;
    // Empty when an update may start now, otherwise the translated reason.
    virtual QString update_blocker() = 0;
    virtual UpdatePreparation prepare_for_update() = 0;
    virtual void abort_update_preparation() = 0;
    // True when everything is closed and the application has been told to quit; false while it
    // waits for a window (or a window refused to close).
    virtual bool release_for_update() = 0;
};

} // namespace velqa
