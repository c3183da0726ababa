#include "pin/content/animation_probe.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>

namespace velqa {

bool is_refused_image_format(const QByteArray& format)
{
    return format.compare("mng", Qt::CaseInsensitive) == 0;
}

bool is_refused_image(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return is_refused_image_format(QImageReader::imageFormat(&buffer));
}

AnimationSource probe_animation(const QString& path, const QByteArray& bytes)
{
    AnimationSource source;
    if (is_refused_image(bytes))
        return source;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    // The extension is a hint only, as when the reader opens the file by its name. The format
    // names the handler the reader chose, before it decodes anything.
    QImageReader reader(&buffer, QFileInfo(path).suffix().toLower().toLatin1());
    if (!reader.canRead() || is_refused_image_format(reader.format()) || !reader.supportsAnimation())
        return source;
    source.format = reader.format();
    source.path = path;
    source.first_frame = reader.read();
    if (source.first_frame.isNull())
        return source;
    source.first_delay = reader.nextImageDelay();
    source.loop_count = reader.loopCount();
    const int count = reader.imageCount();
    source.frame_count = count > 0 ? count : 0;
    if (count == 1)
        return source;
    if (count <= 0 && !reader.canRead())
        return source;
    source.animated = true;
    return source;
}

} // namespace velqa
