#pragma once
// A picture whose every pixel tells its position (red = x, green = y), so that any offset or
// scaling of a capture shows in its copy. Shared by the editor's tests.
#include <QImage>

namespace velqa::test {

inline QImage position_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, 77));
    return image;
}

} // namespace velqa::test
