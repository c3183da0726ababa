#include "platform/app_packages.h"

namespace velqa::platform {

namespace {

class NoAppPackages final : public AppPackages {
  public:
    QList<AppPackage> find_by_family(const QString&) const override { return {}; }
    bool offered() const override { return false; }
};

} // namespace

std::unique_ptr<AppPackages> make_app_packages()
{
    return std::make_unique<NoAppPackages>();
}

} // namespace velqa::platform
