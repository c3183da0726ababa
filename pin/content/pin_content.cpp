/*
 * Holds the answers a pin content gives when its kind does not override them: the kept pixmap is
 * the picture, quick save and upload have nothing of their own, and a drag offers recognised text
 * or else the image. It also supplies the two checks a background redraw rests on, the size the
 * image has in the window and whether that size was already drawn.
 */
#include "pin/content/pin_content.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "pin/image_transform.h"
#include "pin/output/pin_drag_out.h"
#include "pin/pin_context.h"
#include "pin/pin_geometry.h"
#include "save/quick_save.h"

#include <QDir>
#include <QImage>

namespace velqa {

namespace {

const char* const CONTENT_LOG_TAG = "PinWindow";

} // namespace

PinContent::PinContent(const PinContext& context, QPixmap pixmap) : context_(context), pixmap_(std::move(pixmap)) {}

PinContent::~PinContent() = default;

QPixmap PinContent::render_pixmap(double) const
{
    // The scale is ignored here: the full-size picture is returned as it is.
    return pixmap_;
}

void PinContent::shutdown()
{
    pixmap_ = QPixmap();
}

std::optional<QuickSaveResult> PinContent::quick_save(ToolSettingsManager&)
{
    return std::nullopt;
}

std::optional<QImage> PinContent::upload_frame() const
{
    return std::nullopt;
}

QRectF PinContent::fill_drag_out(DragOutContent& content, QPoint press_global, const QString& file_base)
{
    // Text is tried first; the image is added only when no selected text was taken, so the two are
    // not offered together.
    if (const std::optional<QRectF> text = add_drag_selected_text(content, context_.ocr, press_global, file_base))
        return *text;
    add_drag_image(content, context_.current_image(), context_.settings, file_base);
    return {};
}

BackgroundItem* PinContent::background() const
{
    PinCanvas* canvas = context_.canvas;
    return canvas && canvas->scene() ? canvas->scene()->background_item() : nullptr;
}

std::optional<QSize> PinContent::shown_image_size() const
{
    const QSizeF scale = context_.display_scale;
    if (!background() || scale.width() <= 0 || scale.height() <= 0)
        return std::nullopt;
    // A quarter turn shows the scene's width along the window's height.
    const QSize base = context_.base_size;
    // The result stays in the unturned scene's orientation. A 400 x 200 base turned into a 100 x
    // 200 window gives scale_x = 200 / 400 and scale_y = 100 / 200, hence 200 x 100.
    const bool turned = context_.transform.quarter_turn();
    const double scale_x = turned ? context_.window.height() / double(base.width()) : scale.width();
    const double scale_y = turned ? context_.window.width() / double(base.height()) : scale.height();
    return QSize(scaled_side(base.width(), scale_x), scaled_side(base.height(), scale_y));
}

bool PinContent::shows_size(QSize size)
{
    if (background_valid_ && size == background_size_)
        return true;
    // The size is recorded before anything is drawn, so a caller that gets false must draw now;
    // the next call with the same size returns true until invalidate_background().
    background_valid_ = true;
    background_size_ = size;
    return false;
}

void log_pin_save(bool ok, const QString& path)
{
    const QString file_path = QDir::toNativeSeparators(path);
    if (ok)
        log_info({"保存成功: {file_path}", {{"file_path", file_path}}}, CONTENT_LOG_TAG);
    else
        log_error({"保存失败: {file_path}", {{"file_path", file_path}}}, CONTENT_LOG_TAG);
}

} // namespace velqa
