#pragma once
// Helpers of the saving tests: the command-line checkers of written files, pictures that do not
// compress away, the faults of the platform's file writes, and a tiny file system of its own to
// fill up or make read-only.

#include "platform/base/durable_files.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace velqa::test {

struct ToolRun {
    int exit_code = -1;
    QString output; // standard output and error together
};

// Runs a checker (pngcheck, pdfinfo, webpinfo …) to its end.
ToolRun run_tool(const QString& program, const QStringList& arguments);

// Pixels of a fixed pseudo-random pattern: they neither compress nor encode away.
QImage noise_image(int width, int height, QImage::Format format = QImage::Format_RGB32);

// A fault of the platform's file writes and the reason the system gives for it.
struct WriteFaultCase {
    const char* name;
    platform::DurableWriteFault fault;
    const char* reason;
};

// What a write can meet: a full disk before anything or after a page is written (the page is
// smaller than test::noise_image(80, 60) encoded), and a refused sync to disk.
inline const WriteFaultCase WRITE_FAULTS[] = {
    {"nothing written", {0, false}, "No space left on device"},
    {"one page written", {4096, false}, "No space left on device"},
    {"sync refused", {-1, true}, "Input/output error"},
};

// The write fault of the platform's file writes for one scope.
class ScopedWriteFault {
  public:
    explicit ScopedWriteFault(const platform::DurableWriteFault& fault) { platform::set_durable_write_fault(fault); }
    ~ScopedWriteFault() { platform::set_durable_write_fault({}); }
    ScopedWriteFault(const ScopedWriteFault&) = delete;
    ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

// A tmpfs of a few hundred kilobytes mounted over a folder for the test's lifetime (needs the
// right to mount; available() tells). Unmounted and removed on destruction.
class SmallDisk {
  public:
    SmallDisk(const QString& folder, int kilobytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool available() const { return mounted_; }
    const QString& folder() const { return folder_; }
    // Writes a file of zeros until the disk holds no more.
    void fill(const QString& name) const;
    bool make_read_only() const;

  private:
    QString folder_;
    bool mounted_ = false;
};

} // namespace velqa::test
