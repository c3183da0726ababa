#include "pin/animation_probe.h"

#include <QImageReader>

namespace velqa {

bool is_refused_image_format(const QByteArray& format)
{
    return format.compare("mng", Qt::CaseInsensitive) == 0;
}

AnimationSource probe_animation(const QString& path)
{
    AnimationSource source;
    QImageReader reader(path);
    // The format names the handler the reader chose (by content when the suffix is wrong), before
    // it decodes anything.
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
