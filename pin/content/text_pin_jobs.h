#pragma once
// The text pins' work off the GUI thread: building a page (layout, tidying, rendering) and
// drawing the rows a window shows of it, for the window's size. One pool of at most two low-priority threads; results
// come back as queued calls and are dropped when their receiver is gone or overtaken.

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

class QObject;
class QThreadPool;

namespace velqa {

class PinTextContent;
struct TextPageBand;

QThreadPool* text_pin_pool();

using TextContentDone = std::function<void(std::unique_ptr<PinTextContent>)>;
using TextPageDone = std::function<void(TextPageBand)>;

// What a window shows of a page: `view` page pixels from row `top`, at `display` logical pixels.
struct TextPageView {
    int top = 0;
    QSize view;
    QSize display;
    double device_pixel_ratio = 1.0;
};

// The rows a page job draws for a view: the view and some rows around it, so that a scroll moves
// the drawn rows before new ones are needed; bounded in pixels whatever the zoom.
std::pair<int, int> text_page_band_rows(const TextPageView& view, int page_height);

// done runs on the GUI thread while context lives, unless the build was cancelled; the laid-out
// document belongs to no thread.
void start_text_content_job(const QString& plain, const QString& rich, bool want_rich, QObject* context,
                            TextContentDone done);
// The builds of text pins under way stop at their next part and give nothing: the program is
// ending, and a pin of a long text would hold its end for as long as the build takes. Builds
// started after it run as before.
void cancel_text_pin_builds();

// done runs while context lives, unless a newer render request or content came first.
void start_text_page_job(const PinTextContent& content, const TextPageView& view, QObject* context, TextPageDone done);

} // namespace velqa
