#pragma once
// The image on the clipboard as a pin takes it. Qt converts another program's image formats for
// us, but an image this process copied is handed back as its own mime data, which holds the
// encoded bytes it offers (PNG, BMP) and no decoded image. GUI thread.

#include <QImage>

class QMimeData;

namespace velqa {

// Null when the data holds no image in a format that can be read.
QImage image_of_mime_data(const QMimeData* mime);
// The image of the system clipboard, whoever copied it.
QImage clipboard_image();

} // namespace velqa
