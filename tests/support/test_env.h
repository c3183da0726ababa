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

// The sandbox of a process that never destroys what works in it: a fixture kept to the end on
// purpose, or a death test's child that ends with std::exit. Made on the first call; its folder goes
// at exit, after whatever was made later (objects with static lifetime, std::atexit handlers).
Sandbox& process_sandbox();

} // namespace velqa::test
