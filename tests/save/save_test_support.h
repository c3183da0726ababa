#pragma once
// Helpers of the saving tests: the command-line checkers of written files, pictures that do not
// compress away, and a tiny file system of its own to fill up or make read-only.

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
