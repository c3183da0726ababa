/*
 * Collects what a dragged pin offers and the picture shown under the pointer, then runs the drag.
 * The pin's content fills the offer first and returns the scene rectangle that was pressed, which
 * the preview is then cut from. Slow work such as encoding runs on the global thread pool, and its
 * result is handed on as a shared future. The file producers keep their own bytes or such a
 * future, so they can write a file without going back to the pin.
 */
#include "pin/output/pin_drag_out.h"

#include "canvas/canvas_view.h"
#include "pin/content/pin_content.h"
#include "pin/pin_context.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "recognition/pin_text_selection.h"
#include "save/file_naming.h"
#include "save/image_format.h"
#include "save/image_writing.h"
#include "settings/tool_settings_manager.h"
#include "ui/ui_scale_manager.h"

#include <QFile>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace velqa {

namespace {

constexpr int PIN_NAME_KIND = 1;
constexpr int PREVIEW_SIDE = 240;

// Runs the job on the global pool and returns its result as a future. The promise sits in a
// shared_ptr because std::promise cannot be copied, and this keeps the lambda copyable and the
// promise alive until the job ends.
template <typename T> std::shared_future<T> run_on_pool(std::function<T()> job)
{
    auto promise = std::make_shared<std::promise<T>>();
    std::shared_future<T> result = promise->get_future().share();
    QThreadPool::globalInstance()->start([promise, job = std::move(job)] {
        try {
            promise->set_value(job());
        } catch (...) {
            // An exception must not leave a pool thread; stored here, it is thrown again by get()
            // in whoever waits for the result.
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}

std::shared_future<QByteArray> start_encoding(const QImage& image, const QString& format, const SaveOptions& options)
{
    return run_on_pool<QByteArray>([image, format, options] { return encode_image(image, format, options); });
}

// Waits for the encoding if it is still running. A job that threw and one that gave no bytes both
// count as failure, before any file is opened.
bool write_encoded(const std::shared_future<QByteArray>& bytes, const QString& path)
{
    QByteArray data;
    try {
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

// The pressed part of the pin: the scene rectangle when one is given, else the whole view.
void add_preview(PinDragOut& drag, const PinContext& context, QPoint press_global, const QRectF& scene_rect)
{
    CanvasView* view = context.view;
    QWidget* source = view ? view->viewport() : &context.window;
    QRect area = source->rect();
    // The scene rectangle may reach outside the view, so only its visible part is kept. If nothing
    // is left, the preview stays null and the drag goes on without a picture.
    if (view && scene_rect.width() > 0 && scene_rect.height() > 0)
        area = view->mapFromScene(scene_rect).boundingRect() & area;
    if (area.isEmpty())
        return;
    const QSize size = drag_preview_size(area.size(), ui_px(PREVIEW_SIDE));
    const double scale = std::min(1.0, double(ui_px(PREVIEW_SIDE)) / std::max(area.width(), area.height()));
    const double dpr = context.window.devicePixelRatioF();
    // The pixmap is made in device pixels but painted in logical ones: a 240 x 60 preview at a
    // ratio of 1.5 holds 360 x 90 pixels.
    QPixmap preview(qRound(size.width() * dpr), qRound(size.height() * dpr));
    preview.setDevicePixelRatio(dpr);
    preview.fill(Qt::transparent);
    {
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.scale(scale, scale);
        // render() puts the region's top left corner at the painter's origin, so the pressed part
        // needs no offset of its own.
        source->render(&painter, QPoint(), QRegion(area), QWidget::DrawChildren);
    }
    drag.preview = preview;
    // The press is taken relative to the cut-out area before scaling: with a 480 x 120 area and a
    // 240 limit the scale is 0.5, so a press at (100, 40) in the area lands on (50, 20).
    drag.hot_spot = drag_hot_spot(source->mapFromGlobal(press_global) - area.topLeft(), size, scale);
}

} // namespace

// Only shrinks, as the scale is capped at 1. With a limit of 240, 1000 x 1 becomes 240 x 1, since
// the height of 0.24 rounds to 0 and is lifted to 1; an empty source gives 1 x 1.
QSize drag_preview_size(QSize source, int max_side)
{
    const int longer = std::max(source.width(), source.height());
    const double scale = longer > 0 ? std::min(1.0, double(max_side) / longer) : 1.0;
    return QSize(std::max(1, int(std::round(source.width() * scale))),
                 std::max(1, int(std::round(source.height() * scale))));
}

// The preview must be at least 1 x 1, or the upper bound would fall below 0; drag_preview_size
// keeps to that. In a preview 240 wide, a scaled x of 240 becomes 239.
QPoint drag_hot_spot(QPoint in_source, QSize preview, double scale)
{
    return QPoint(std::clamp(int(std::round(in_source.x() * scale)), 0, preview.width() - 1),
                  std::clamp(int(std::round(in_source.y() * scale)), 0, preview.height() - 1));
}

// Replaces any file producers already in the content, so the text's file is the only one offered.
void set_drag_text(DragOutContent& content, const QString& text, const QString& file_name)
{
    content.text = text;
    content.file_producers.clear();
    content.file_producers.emplace_back(file_name, [bytes = text.toUtf8()](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    });
}

std::shared_future<QByteArray> read_file_on_pool(const QString& path)
{
    return run_on_pool<QByteArray>([path] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    });
}

// Leaves the content untouched and returns nothing when the press is outside the selection.
std::optional<QRectF> add_drag_selected_text(DragOutContent& content, const PinOCRManager* ocr, QPoint press_global,
                                             const QString& base)
{
    const PinTextSelection* selection = ocr ? ocr->selection() : nullptr;
    if (!selection || !selection->selection_contains(press_global))
        return std::nullopt;
    const OcrTextLayout& layout = selection->layout();
    set_drag_text(content, layout.has_selection() ? layout.selected_text() : QString(), base + QStringLiteral(".txt"));
    return layout.selection_bounds();
}

void add_drag_image(DragOutContent& content, const QImage& image, const ToolSettingsManager* settings,
                    const QString& base)
{
    // The image is already at hand, so the promise is fulfilled at once and a reader of the future
    // never waits.
    std::promise<QImage> ready;
    ready.set_value(image);
    content.image = ready.get_future().share();

    const QString chosen = settings ? settings->screenshot_format() : QStringLiteral("PNG");
    const SaveOptions options = settings ? save_options_from_settings(*settings) : SaveOptions{};
    // The format settled here serves both the encoder and the file's extension, so the two agree;
    // "PNG" gives ".png".
    const QString format = format_for_image_size(chosen, image.width(), image.height(), options);
    const std::shared_future<QByteArray> bytes = start_encoding(image, format, options);
    content.file_producers.emplace_back(base + QLatin1Char('.') + format.toLower(),
                                        [bytes](const QString& path) { return write_encoded(bytes, path); });
}

PinDragOut prepare_pin_drag_out(const PinContext& context, QPoint press_global)
{
    PinDragOut drag;
    const ToolSettingsManager* settings = context.settings;
    const QString base = settings ? capture_file_name(*settings, PIN_NAME_KIND, QString()) : QStringLiteral("pinned");
    const QRectF pressed = context.content->fill_drag_out(drag.content, press_global, base);
    add_preview(drag, context, press_global, pressed);
    return drag;
}

bool drag_pin_out(const PinContext& context, QPoint press_global)
{
    PinDragOut drag = prepare_pin_drag_out(context, press_global);
    // The context is the window's: it goes with a window closed during the drag.
    QPointer<QWidget> window(&context.window);
    // Moving the content out leaves drag.preview and drag.hot_spot intact for the call below.
    auto* data = new DragOutMimeData(std::move(drag.content), drag_out_temp_dir());
    exec_drag_out(&context.window, data, drag.preview, drag.hot_spot);
    return !window.isNull();
}

} // namespace velqa
