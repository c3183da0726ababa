#pragma once
// Encoding images to files and to memory in the five output formats. Every file is a transaction:
// the encoded bytes go to a temporary file beside it, every write and the sync to disk checked,
// and only then does it take its name (a reserved name by a link that never replaces, any other
// by a rename over what is there). A failed write (a full disk, a folder without write right) or
// a crash never leaves a truncated file nor destroys the file that was to be replaced; a failure
// is logged as "Save failed" with its reason and releases the reserved name.
// Threads: any thread (no widgets).

#include "save/image_format.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <optional>

class QImageWriter;

namespace velqa {

struct QualityEncoding {
    int quality = 0;
    QByteArray bytes; // empty when encoding failed
};

// An empty format is taken from the path's extension. A failed write leaves the path's earlier
// content and releases the path when it was reserved; why (when given) says what went wrong.
bool write_image_file(const QImage& image, const QString& path, const QString& format, const SaveOptions& options,
                      QString* why = nullptr);
// Writes already encoded bytes the same way; false for empty bytes (nothing is written then).
bool write_file_bytes(const QString& path, const QByteArray& bytes, QString* why = nullptr);
// What a "Save Failed" box says of a path that could not be written: the path in native form,
// and below it the reason the write gave ("No space left on device") when it gave one.
QString save_failure_text(const QString& path, const QString& reason);
// Applies the format's options to a writer set up on a file or device and writes.
bool write_with_image_writer(QImageWriter& writer, const QImage& image, const QString& format,
                             const SaveOptions& options);
// The encoded bytes, empty on failure.
QByteArray encode_image(const QImage& image, const QString& format, const SaveOptions& options);
// The best quality whose encoding fits the budget (a binary search, at most seven encodes);
// quality 1 with its bytes when nothing fits.
QualityEncoding encode_image_within_size(const QImage& image, const QString& format, qint64 budget,
                                         SaveOptions options);
// Writes the image beside a saved file as "<stem>_<suffix><ext>" (reserved, so never over a
// file); the path written, or nothing.
std::optional<QString> save_image_beside(const QImage& image, const QString& saved_path, const QString& suffix,
                                         const SaveOptions& options);
// The image at exactly that size (smooth), or a copy when the size is empty or the same.
QImage scaled_for_output(const QImage& image, const QSize& size);

} // namespace velqa
