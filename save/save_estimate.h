#pragma once
// The save dialog's size estimate: the image scaled to the chosen size and encoded once with the
// chosen format and options (or at the best quality within a byte limit), so that the dialog
// shows the file's size, previews the compression, and Save writes exactly these bytes.
// Threads: encode_save_estimate is pure and runs on a pool thread; format_file_size anywhere.

#include "save/image_format.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace velqa {

struct SaveEstimate {
    QImage scaled;
    QImage encoded_image; // the bytes decoded again, only for formats with a quality
    QByteArray bytes;
    qint64 size = -1;
    SaveOptions options{-1, 1, 0, 300};
    int found_quality = -1;
    bool too_large = false; // even the lowest quality exceeds the limit
};

// limit 0: no limit; otherwise the best quality whose bytes fit (quality 1 when none does).
SaveEstimate encode_save_estimate(const QImage& image, QSize target, const QString& format, const SaveOptions& options,
                                  qint64 limit);
// "1023 B", "1.00 KB", "1024.00 KB", "1.00 MB" (binary units, not translated).
QString format_file_size(qint64 bytes);

} // namespace velqa
