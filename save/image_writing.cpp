/*
 * Encodes images completely in memory before touching the disk, so an encoder that fails halfway
 * never reaches the target file. write_image_file settles the format, lets encode_image fill a
 * buffer and hands the bytes to write_file_bytes, which does the durable write. save_image_beside
 * first reserves a free name and then takes the same path. A reserved name carries a marker that
 * discard_empty_file removes once the attempt is over, so the reservation has to be looked up
 * before that call.
 */
#include "save/image_writing.h"

#include "core/logger.h"
#include "platform/base/durable_files.h"
#include "save/file_reservation.h"
#include "save/pdf_export.h"
#include "save/png_encoding.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageWriter>

#include <exception>
#include <utility>

namespace velqa {

namespace {

// The PNG encoder's deflate level is value × 9 / 91: 1, 6 and 9.
int png_compression_value(int level)
{
    if (level == 0)
        return 11;
    if (level == 2)
        return 91;
    return 61;
}

// The level Qt's PNG writer derives from that value.
int png_deflate_level(const SaveOptions& options)
{
    return png_compression_value(options.png_compression) * 9 / 91;
}

// Looks at the last path component only, so a dot in a folder name does not count: "/a.b/shot"
// gives "PNG", "/a.b/shot.jpg" gives ".jpg". The dot stays in the result, and the caller
// normalises it away.
QString format_from_path(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot names a hidden file, not an extension.
    return dot <= 0 ? QStringLiteral("PNG") : name.mid(dot);
}

// Expects a normalised format, since it compares with upper-case names. PDF has its own writer;
// all other formats end at QImageWriter unless the PNG shortcut below applies.
bool encode_into(const QImage& image, QIODevice* device, const QString& format, const SaveOptions& options)
{
    if (format == QLatin1String("PDF"))
        return write_pdf(image, device, options);
    // encode_opaque_png may decline by returning nothing, and the image then goes through Qt's
    // writer with the matching compression value. A short write to the device counts as failure.
    if (format == QLatin1String("PNG"))
        if (const std::optional<QByteArray> bytes = encode_opaque_png(image, png_deflate_level(options)))
            return device->write(*bytes) == bytes->size();
    QImageWriter writer(device, format.toLower().toLatin1());
    return write_with_image_writer(writer, image, format, options);
}

void log_save_failure(const QString& path, const QString& reason)
{
    log_warning({"保存失败 {target_path}: {exc}", {{"target_path", QDir::toNativeSeparators(path)}, {"exc", reason}}},
                QStringLiteral("Save"));
}

} // namespace

bool write_with_image_writer(QImageWriter& writer, const QImage& image, const QString& format,
                             const SaveOptions& options)
{
    // Normalised here as well because callers outside this file can pass any spelling. BMP matches
    // neither branch and is written with the writer's defaults.
    const QString name = normalize_image_format(format);
    if (name == QLatin1String("PNG"))
        writer.setCompression(png_compression_value(options.png_compression));
    else if (format_supports_quality(name))
        writer.setQuality(options.quality);
    return writer.write(image);
}

bool write_image_file(const QImage& image, const QString& path, const QString& format, const SaveOptions& options,
                      QString* why)
{
    if (image.isNull() || path.isEmpty())
        return false;
    // An explicit format wins over the extension. The name is normalised before encoding so that
    // the failure message shows the format really tried.
    const QString name = normalize_image_format(format.isEmpty() ? format_from_path(path) : format);
    const QByteArray bytes = encode_image(image, name, options);
    if (bytes.isEmpty()) {
        const QString reason = QStringLiteral("the image could not be encoded as %1").arg(name);
        log_save_failure(path, reason);
        if (why)
            *why = reason;
        // write_file_bytes is not reached on this way out, so a reserved name has to be released
        // here.
        discard_empty_file(path);
        return false;
    }
    return write_file_bytes(path, bytes, why);
}

bool write_file_bytes(const QString& path, const QByteArray& bytes, QString* why)
{
    if (bytes.isEmpty() || path.isEmpty()) {
        discard_empty_file(path);
        return false;
    }
    // Must be asked before the write and before discard_empty_file, which ends the reservation. A
    // reserved name is written with keep_free, so a file that another program put there in the
    // meantime is not overwritten; any other path is one the caller means to replace.
    const platform::NameRule rule = is_reserved(path) ? platform::NameRule::keep_free : platform::NameRule::replace;
    QString error;
    const bool written = platform::write_file_durably(path, bytes, rule, &error);
    // Written or not, the name needs its marker no more: it holds the file, or it is free again.
    discard_empty_file(path);
    if (!written) {
        log_save_failure(path, error);
        if (why)
            *why = error;
    }
    return written;
}

QString save_failure_text(const QString& path, const QString& reason)
{
    const QString shown = QDir::toNativeSeparators(path);
    return reason.isEmpty() ? shown : shown + QStringLiteral("\n") + reason;
}

QByteArray encode_image(const QImage& image, const QString& format, const SaveOptions& options)
{
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // On failure the buffer may already hold part of the output. Returning an empty array instead
    // lets callers test for failure with isEmpty alone.
    if (!encode_into(image, &buffer, normalize_image_format(format), options))
        return {};
    buffer.close();
    return bytes;
}

// Relies on the size growing with the quality. When everything fits, the qualities tried are 50,
// 75, 88, 94, 97, 99 and 100; when nothing fits, 50, 25, 12, 6, 3 and 1. The search thus reaches 1
// before giving up, and its bytes are at hand without another encode.
QualityEncoding encode_image_within_size(const QImage& image, const QString& format, qint64 budget, SaveOptions options)
{
    int low = 1;
    int high = 100;
    std::optional<QualityEncoding> best;
    QByteArray smallest;
    while (low <= high) {
        const int quality = (low + high) / 2;
        options.quality = quality;
        QByteArray bytes = encode_image(image, format, options);
        // A failed encode ends the search, even when an earlier quality did fit; the empty bytes
        // tell the caller.
        if (bytes.isEmpty())
            return {quality, {}};
        if (bytes.size() <= budget) {
            // This quality fits, so it replaces the earlier best, which was lower, and only higher
            // ones are tried from here on.
            best = QualityEncoding{quality, std::move(bytes)};
            low = quality + 1;
            continue;
        }
        if (quality == 1)
            smallest = std::move(bytes);
        high = quality - 1;
    }
    if (best)
        return *best;
    return {1, smallest};
}

std::optional<QString> save_image_beside(const QImage& image, const QString& saved_path, const QString& suffix,
                                         const SaveOptions& options)
{
    // Checked before the reservation, so that no name is reserved for an image that cannot be
    // written.
    if (image.isNull() || saved_path.isEmpty())
        return std::nullopt;
    const QString name = QFileInfo(saved_path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool has_extension = dot > 0;
    const qsizetype extension_size = has_extension ? name.size() - dot : 0;
    // Cuts the extension off the full path, which keeps the folder: "/a/shot.png" with the suffix
    // "x" becomes "/a/shot_x.png". A name without extension, or with only a leading dot, is kept
    // whole as the stem.
    const QString stem = saved_path.left(saved_path.size() - extension_size);
    const QString extension = saved_path.right(extension_size);
    QString path;
    try {
        path = reserve_unique_file_path(stem + QLatin1Char('_') + suffix, extension);
    } catch (const std::exception& error) {
        log_warning({"保存失败: 无法为原图确定文件名 ({e})", {{"e", QString::fromUtf8(error.what())}}},
                    QStringLiteral("Save"));
        return std::nullopt;
    }
    // The empty format makes write_image_file read it from the new path, so the image is written
    // in the format of the saved file's extension, or as PNG when there is none.
    if (!write_image_file(image, path, QString(), options))
        return std::nullopt;
    return path;
}

// The aspect ratio is not kept: the result has the requested width and height even when that
// distorts the image. A null image comes back null.
QImage scaled_for_output(const QImage& image, const QSize& size)
{
    if (image.isNull() || size.width() < 1 || size.height() < 1 || size == image.size())
        return image.copy();
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace velqa
