#include "app/clipboard_image.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QStringList>

namespace velqa {

QImage image_of_mime_data(const QMimeData* mime)
{
    if (!mime)
        return {};
    if (mime->hasImage()) {
        const QImage image = qvariant_cast<QImage>(mime->imageData());
        if (!image.isNull())
            return image;
    }
    // PNG first: it keeps the alpha that the BMP of a copy may not.
    for (const char* format : {"image/png", "image/bmp"}) {
        const QString type = QString::fromLatin1(format);
        if (!mime->hasFormat(type))
            continue;
        const QImage image = QImage::fromData(mime->data(type));
        if (!image.isNull())
            return image;
    }
    return {};
}

QImage clipboard_image()
{
    return image_of_mime_data(QGuiApplication::clipboard()->mimeData());
}

} // namespace velqa
