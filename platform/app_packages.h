#pragma once
// The installed app packages of a package family (Windows: FindPackagesByPackageFamily with
// PACKAGE_FILTER_HEAD, then GetPackagePathByFullName). The system OCR component ships in one.
//
// Here: Linux has no app packages, so the answer is always empty. Any thread.

#include <QList>
#include <QString>

#include <memory>

namespace velqa::platform {

struct AppPackage {
    QString full_name;    // name_version_architecture_resource_publisher
    QString install_path; // the package's install folder
};

class AppPackages {
  public:
    virtual ~AppPackages() = default;
    // Empty when the family has no package or the system offers no lookup.
    virtual QList<AppPackage> find_by_family(const QString& family) const = 0;
    // False where the system has no app packages at all: nothing packaged (the system OCR
    // component among them) can ever be installed, so nothing should tell the user to.
    virtual bool offered() const = 0;
};

std::unique_ptr<AppPackages> make_app_packages();

} // namespace velqa::platform
