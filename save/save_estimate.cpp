/*
 * Scales an image and encodes it, then measures the bytes and, for formats with a quality, decodes
 * them for a preview. With a limit above 0 the quality comes from a search, otherwise from the
 * options.
 */
#include "save/save_estimate.h"

#include "save/image_writing.h"

namespace velqa {

SaveEstimate encode_save_estimate(const QImage& image, QSize target, const QString& format, const SaveOptions& options,
                                  qint64 limit)
{
    SaveEstimate estimate;
    estimate.options = options;
    estimate.scaled = scaled_for_output(image, target);
    QByteArray bytes;
    if (limit <= 0) {
        bytes = encode_image(estimate.scaled, format, options);
    } else {
        QualityEncoding found = encode_image_within_size(estimate.scaled, format, limit, options);
        estimate.found_quality = found.quality;
        // The options must name the quality the bytes were made with, not the one asked for.
        estimate.options.quality = found.quality;
        bytes = std::move(found.bytes);
        estimate.too_large = !bytes.isEmpty() && bytes.size() > limit;
    }
    // Nothing was encoded: size stays -1 and too_large false, which tells a failure from a file
    // over the limit.
    if (bytes.isEmpty())
        return estimate;
    estimate.size = bytes.size();
    if (format_supports_quality(format))
        estimate.encoded_image = QImage::fromData(bytes, normalize_image_format(format).toLatin1());
    estimate.bytes = std::move(bytes);
    return estimate;
}

QString format_file_size(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes >= 1048576)
        return QStringLiteral("%1 MB").arg(double(bytes) / 1048576.0, 0, 'f', 2);
    return QStringLiteral("%1 KB").arg(double(bytes) / 1024.0, 0, 'f', 2);
}

} // namespace velqa
