#pragma once
// An animated image file as a pin plays it: a private copy of the file in the per-user runtime
// folder (so the user may move, edit or delete the original while it plays), the format the
// reader found, the first frame and what the reader says of delays, frame count and loops.
// The copy goes when the last holder of its AnimationFile goes.
// Threads: probing on the GUI thread; an AnimationFile may be released on any thread.

#include <QByteArray>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace velqa {

// The private copy. Removing it removes the copied file, then its folder when that is empty;
// nothing is ever removed recursively, and a link planted in its place is removed as a link.
class AnimationFile {
  public:
    explicit AnimationFile(QString path) : path_(std::move(path)) {}
    ~AnimationFile();
    AnimationFile(const AnimationFile&) = delete;
    AnimationFile& operator=(const AnimationFile&) = delete;

    const QString& path() const { return path_; }

  private:
    QString path_;
};

struct AnimationSource {
    std::shared_ptr<const AnimationFile> file;
    QByteArray format; // handed to every later reader of the copy
    QString path;      // the file the user pinned
    QImage first_frame;
    int first_delay = 0;   // milliseconds, as the file gives it
    int frame_count = 0;   // 0 when the reader does not know
    int loop_count = 0;    // -1 for ever, n >= 0 plays the file n + 1 times
    bool animated = false; // without it the other fields mean nothing
};

// The folder of the private copies, "velqa_pins" in the runtime folder, made and checked with
// lstat (a real folder of this user, open to nobody else); empty when that fails.
QString animation_copies_dir();

// The largest file a pin reads; the decoded image is bounded by the image reader's own limit.
inline constexpr qint64 kPinFileLimit = 1024LL * 1024 * 1024;

// The bytes of a file to pin, read once and only from a regular file: a FIFO, a socket or a
// device is refused at once instead of holding the GUI thread. Nothing when it cannot be read.
std::optional<QByteArray> read_file_to_pin(const QString& path);

// Whether the file is animated and, when it is, its source with a fresh private copy. A still
// image is never copied; a copy that fails leaves nothing behind and the file counts as still.
// The file is read with read_file_to_pin (a file it refuses counts as still), or given as bytes.
AnimationSource load_animation_source(const QString& path);
AnimationSource load_animation_source(const QString& path, const QByteArray& bytes);

} // namespace velqa
