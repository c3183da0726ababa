/*
 * Draws chevrons as PNG files and serves them from a folder that acts as the cache.
 * chevron_image_path() builds the file name from colour and size, returns the path if that file
 * exists, and otherwise draws both resolutions first. No state is kept in memory, so the files
 * alone decide what is drawn again.
 */
#include "clipboard/theme/chevron_image.h"

#include "core/global_constants.h"
#include "platform/base/user_folders.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QPointF>

namespace velqa::clipboard {

QString chevron_cache_dir()
{
    return QDir(platform::cache_dir()).filePath(APP_NAME + QStringLiteral("/Cache/ui"));
}

QString chevron_file_name(const QString& color, int width, int height, bool double_size)
{
    const QString digits = color.startsWith(QLatin1Char('#')) ? color.mid(1) : color;
    return QStringLiteral("chevron_%1_%2x%3%4.png")
        .arg(digits)
        .arg(width)
        .arg(height)
        .arg(double_size ? QStringLiteral("@2x") : QString());
}

QString chevron_image_path(const QString& color, int width, int height, const QString& folder)
{
    const QDir dir(folder.isEmpty() ? chevron_cache_dir() : folder);
    const QString path = dir.filePath(chevron_file_name(color, width, height));
    // Once written, a chevron is never examined again: the name says all it holds.
    if (QFileInfo::exists(path))
        return path;
    if (!QDir().mkpath(dir.path()))
        return {};
    // The 1x file is what later calls look for, so it is written last: if the 2x drawing fails, no
    // 1x file is left and the next call tries again.
    if (!write_chevron_png(dir.filePath(chevron_file_name(color, width, height, true)), color, width, height, 2))
        return {};
    if (!write_chevron_png(path, color, width, height, 1))
        return {};
    return path;
}

bool write_chevron_png(const QString& path, const QString& color, int width, int height, int scale)
{
    const int w = width * scale;
    const int h = height * scale;
    // Serves as inset and pen width, so half the stroke and its round caps fit inside the image.
    // At 9 by 6 and scale 2 the image is 18 by 12 and the V runs (3, 3), (9, 9), (15, 3).
    const double margin = 1.5 * scale;
    QImage image(w, h, QImage::Format_ARGB32);
    // A new QImage has undefined pixels until it is filled.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(color), margin, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        const QPointF points[] = {{margin, margin}, {w / 2.0, h - margin}, {w - margin, margin}};
        painter.drawPolyline(points, 3);
    }
    return image.save(path);
}

} // namespace velqa::clipboard
