#include "app/theme_icon.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <iterator>

namespace velqa {

// The applications menu finds the entry's icon by name in the user's icon theme: the program's
// own drawing, at its scalable size and the sizes menus pick. Drawing the sizes is the dearest
// step of a start, so an installed set that matches the drawing is left as it is.
bool install_theme_icon(const QString& icons, const QString& drawing_path)
{
    QFile source(drawing_path);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray drawing_bytes = source.readAll();
    static constexpr int SIZES[] = {16, 32, 48, 64, 128, 256};
    const auto png_path = [&icons](int size) { return icons + QStringLiteral("/%1x%1/apps/velqa.png").arg(size); };
    const QString scalable = icons + QStringLiteral("/scalable/apps");
    QFile installed(scalable + QStringLiteral("/velqa.svg"));
    const bool drawing_current = installed.open(QIODevice::ReadOnly) && installed.readAll() == drawing_bytes;
    installed.close();
    if (drawing_current &&
        std::all_of(std::begin(SIZES), std::end(SIZES), [&](int size) { return QFileInfo::exists(png_path(size)); }))
        return false;
    QSvgRenderer drawing(drawing_bytes);
    if (!drawing.isValid())
        return false;
    for (const int size : SIZES) {
        if (!QDir().mkpath(QFileInfo(png_path(size)).path()))
            continue;
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        drawing.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        image.save(png_path(size), "PNG");
    }
    // The scalable drawing goes last: it is what marks the set as complete and current.
    if (QDir().mkpath(scalable)) {
        QFile::remove(installed.fileName());
        QFile::copy(drawing_path, installed.fileName());
    }
    return true;
}

} // namespace velqa
