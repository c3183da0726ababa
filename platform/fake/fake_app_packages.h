#pragma once
// The packages a test has installed: every family lookup answers them.

#include "platform/app_packages.h"

namespace velqa::platform {

class FakeAppPackages final : public AppPackages {
  public:
    QList<AppPackage> packages;
    QList<AppPackage> find_by_family(const QString&) const override { return packages; }
};

} // namespace velqa::platform
