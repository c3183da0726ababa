#pragma once
// An application that lets every update start and never holds one back.
#include "update/update_host.h"

namespace velqa::test {

class QuietHost : public UpdateHost {
  public:
    QString update_blocker() override { return {}; }
    UpdatePreparation prepare_for_update() override { return {true, {}}; }
    void abort_update_preparation() override {}
    bool release_for_update() override { return true; }
};

} // namespace velqa::test
