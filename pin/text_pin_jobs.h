#pragma once
// The text pins' work off the GUI thread: building a page (layout, tidying, rendering) and
// rendering it again for a display size. One pool of at most two low-priority threads; results
// come back as queued calls and are dropped when their receiver is gone or overtaken.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QObject;
class QThreadPool;

namespace velqa {

class PinTextContent;

QThreadPool* text_pin_pool();

using TextContentDone = std::function<void(std::unique_ptr<PinTextContent>)>;
using TextPageDone = std::function<void(QImage)>;

// done runs on the GUI thread while context lives; the document belongs to context's thread.
void start_text_content_job(const QString& plain, const QString& rich, bool want_rich, QObject* context,
                            TextContentDone done, bool make_pixmap);
// done runs while context lives, unless a newer render request or content came first.
void start_text_page_job(const PinTextContent& content, QSize display, double device_pixel_ratio, QObject* context,
                         TextPageDone done);

} // namespace velqa
