/*
 * Builds what a dragged pin carries: its image, a producer that writes an image file, and a
 * preview. prepare_pin_drag_out reads the pin's current image once; that image is offered directly
 * and also goes to a pool thread for encoding. The producer holds a shared future of the encoded
 * bytes, so a drop that asks for the file early waits for the encoding to end. The preview is
 * rendered separately, from the live widget.
 */
#include "pin/pin_drag_out.h"

#include "canvas/canvas_view.h"
#include "pin/pin_window.h"
#include "save/file_naming.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "settings/tool_settings_manager.h"
#include "ui/ui_scale_manager.h"

#include <QFile>
#include <QPainter>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <future>
#include <memory>

namespace velqa {

namespace {

constexpr int PIN_NAME_KIND = 1;
constexpr int PREVIEW_SIDE = 240;

std::shared_future<QByteArray> start_encoding(const QImage& image, const QString& format, const SaveOptions& options)
{
    // The promise sits in a shared_ptr because it cannot be copied, while the pool's callable must
    // be copyable.
    auto promise = std::make_shared<std::promise<QByteArray>>();
    std::shared_future<QByteArray> bytes = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise, image, format, options] {
        try {
            promise->set_value(encode_image(image, format, options));
        } catch (...) {
            // Carries the failure to get in write_encoded instead of letting it escape the pool
            // thread.
            promise->set_exception(std::current_exception());
        }
    });
    return bytes;
}

bool write_encoded(const std::shared_future<QByteArray>& bytes, const QString& path)
{
    QByteArray data;
    try {
        // Blocks until the encoding is done. A shared future can be read again, so the same bytes
        // can go to several paths.
        data = bytes.get();
    } catch (...) {
        return false;
    }
    if (data.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(data) == data.size();
}

void add_image(DragOutContent& content, const PinWindow& window, const QString& base)
{
    const QImage image = window.current_image();
    std::promise<QImage> ready;
    // Fulfilled before the future is handed out, so reading the image never waits.
    ready.set_value(image);
    content.image = ready.get_future().share();

    const ToolSettingsManager* settings = window.settings_store();
    const QString chosen = settings ? settings->screenshot_format() : QStringLiteral("PNG");
    const SaveOptions options = settings ? save_options_from_settings(*settings) : SaveOptions{};
    // The image's size can change the chosen format, so the file extension comes from this result
    // and not from the setting.
    const QString format = format_for_image_size(chosen, image.width(), image.height(), options);
    const std::shared_future<QByteArray> bytes = start_encoding(image, format, options);
    content.file_producers.emplace_back(base + QLatin1Char('.') + format.toLower(),
                                        [bytes](const QString& path) { return write_encoded(bytes, path); });
}

void add_preview(PinDragOut& drag, PinWindow& window, QPoint press_global)
{
    CanvasView* view = window.canvas_view();
    QWidget* source = view ? view->viewport() : static_cast<QWidget*>(&window);
    const QRect area = source->rect();
    if (area.isEmpty())
        return;
    const QSize size = drag_preview_size(area.size(), ui_px(PREVIEW_SIDE));
    const double scale = std::min(1.0, double(ui_px(PREVIEW_SIDE)) / std::max(area.width(), area.height()));
    const double dpr = window.devicePixelRatioF();
    // Counted in device pixels: a 240 by 120 preview at ratio 2 gets a 480 by 240 pixmap, while
    // painting stays in logical units.
    QPixmap preview(qRound(size.width() * dpr), qRound(size.height() * dpr));
    preview.setDevicePixelRatio(dpr);
    preview.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has ended before the pixmap is copied into
        // the result.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        source->render(&painter, QPoint(), QRegion(area), QWidget::DrawChildren);
    }
    drag.preview = preview;
    drag.hot_spot = drag_hot_spot(source->mapFromGlobal(press_global) - area.topLeft(), size, scale);
}

} // namespace

QSize drag_preview_size(QSize source, int max_side)
{
    const int longer = std::max(source.width(), source.height());
    const double scale = longer > 0 ? std::min(1.0, double(max_side) / longer) : 1.0;
    // With a limit of 240, a 4000 by 5 source scales by 0.06 to 240 by 0.3; the height rounds to 0
    // and is raised to 1.
    return QSize(std::max(1, int(std::round(source.width() * scale))),
                 std::max(1, int(std::round(source.height() * scale))));
}

QPoint drag_hot_spot(QPoint in_source, QSize preview, double scale)
{
    // Rounding can land one past the edge: x 1199 of 1200 at scale 0.2 gives 239.8, rounds to 240
    // and is clamped to 239.
    return QPoint(std::clamp(int(std::round(in_source.x() * scale)), 0, preview.width() - 1),
                  std::clamp(int(std::round(in_source.y() * scale)), 0, preview.height() - 1));
}

PinDragOut prepare_pin_drag_out(PinWindow& window, QPoint press_global)
{
    PinDragOut drag;
    const ToolSettingsManager* settings = window.settings_store();
    const QString base = settings ? capture_file_name(*settings, PIN_NAME_KIND, QString()) : QStringLiteral("pinned");
    add_image(drag.content, window, base);
    add_preview(drag, window, press_global);
    return drag;
}

} // namespace velqa
