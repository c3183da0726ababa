#pragma once
// The packages a test has installed: every family lookup answers them.

#include "platform/app_packages.h"

namespace velqa::platform {

class FakeAppPackages final : public AppPackages {
  public:
    QList<AppPackage> packages;
    bool packaging = true; // a system with app packages, as the program's own one has
    QList<AppPackage> find_by_family(const QString&) const override { return packages; }
    bool offered() const override { return packaging; }
};

} // namespace velqa::platform
