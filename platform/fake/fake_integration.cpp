/*
 * Defines the defaulted constructor and destructor outside the class body.
 */
#include "platform/fake/fake_integration.h"

namespace velqa::platform {

FakeIntegration::FakeIntegration() = default;
FakeIntegration::~FakeIntegration() = default;

} // namespace velqa::platform
