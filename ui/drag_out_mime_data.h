#pragma once
// The data object of every drag out of the program (pins, clipboard-history items): text,
// HTML, an image, named binary formats and files. Values computed in the background are waited
// for only when a drop target asks; files are written into a fresh per-drag folder only when a
// target asks for files, and the folder is removed a while after the drag. GUI thread.

#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QPoint>
#include <QStringList>

#include <functional>
#include <future>
#include <optional>
#include <utility>
#include <vector>

namespace velqa {

inline const QString DRAG_FILES_MIME = QStringLiteral("application/x-velqa-drag-files");
inline const QString DRAG_TEMP_FOLDER_NAME = QStringLiteral("velqa_drag");
// How GNOME's and most other file managers here take files from a drag or the clipboard.
inline const QString GNOME_COPIED_FILES_MIME = QStringLiteral("x-special/gnome-copied-files");

struct DragOutContent {
    using FileProducer = std::function<bool(const QString& target_path)>;

    QString text;
    std::shared_future<QString> html; // offered when valid
    std::shared_future<QImage> image; // offered when valid
    std::vector<std::pair<QString, std::shared_future<QByteArray>>> extra_formats;
    QStringList files;                                            // existing files
    std::vector<std::pair<QString, FileProducer>> file_producers; // file name, writer
};

// The folder under the per-user runtime folder that holds the per-drag folders; not created here.
QString drag_out_temp_dir();
// Removes every direct, non-hidden subfolder last modified at least max_age_s seconds ago.
void clean_drag_temp_dir(const QString& folder, qint64 max_age_s);
// How long the files of a finished drag are kept: 60 s plus 1 ms per 100 bytes, at most 600 s.
int drag_cleanup_delay_ms(qint64 total_bytes);
// A producer's name as a plain file name in the drag folder; empty when it names none.
QString drag_file_name(const QString& producer_name);
// The drag image: the preview at opacity 0.8 on transparency.
QImage faded_drag_image(const QImage& preview);
// The file managers' form of a file list: "copy", then each file's URL on a line of its own.
QByteArray gnome_copied_files(const QStringList& paths);
// The Windows file-drop block: the 20-byte header, the UTF-16 paths with their NULs, one more NUL.
QByteArray file_drop_block(const QStringList& paths);

class DragOutMimeData : public QMimeData {
  public:
    DragOutMimeData(DragOutContent content, QString temp_root);
    ~DragOutMimeData() override;

    bool hasFormat(const QString& mime_type) const override;
    QStringList formats() const override;

    // The existing files followed by the produced ones (produced on the first call).
    QStringList file_paths() const;
    QString drag_folder() const { return drag_folder_; }

  protected:
    QVariant retrieveData(const QString& mime_type, QMetaType type) const override;

  private:
    bool has_files() const { return !content_.files.isEmpty() || !content_.file_producers.empty(); }
    void produce_files() const;

    DragOutContent content_;
    QString temp_root_;
    mutable QString drag_folder_;
    mutable std::optional<QStringList> produced_;
};

// Runs a copy-only drag of data from source; returns the action the target chose.
Qt::DropAction exec_drag_out(QObject* source, DragOutMimeData* data, const QPixmap& preview = {},
                             const QPoint& hot_spot = {});

} // namespace velqa
