#pragma once
#include <QString>
#include <QTemporaryDir>

namespace velqa::test {

// The source tree, the build tree and the unpacked third-party packages, as ctest hands them over.
QString source_dir();
QString binary_dir();
QString third_party_dir();

// A fresh VELQA_TEST_SANDBOX for one test: set on construction, removed with the folder.
class Sandbox {
  public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;
    QString path() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    QByteArray previous_;
    bool had_previous_ = false;
};

} // namespace velqa::test
