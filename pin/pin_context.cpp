/*
 * Answers the questions the pin's parts share about modes, focus and settings, and renders the pin
 * for output. The lock checks build on each other: lock_refuses asks lock_blocks, which reads a
 * setting, and then shows the hint through the indicator. Rendering goes from rendered_image,
 * which suspends drawing, to current_image, which swaps the canvas background for a
 * full-resolution or a clear one, renders, and puts the shown one back.
 */
#include "pin/pin_context.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/tool_controller.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_first_copy.h"
#include "pin/pin_indicator.h"
#include "toolbar/toolbar.h"
#include "ui/i18n.h"

#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QWidget>

namespace velqa {

namespace {

const char* const PIN_CONTEXT_CONTEXT = "PinWindow";

} // namespace

PinContext::PinContext(QWidget& window, ToolSettingsManager* settings, PinFrame& frame)
    : window(window), settings(settings), frame(frame)
{
}

// Defined here, where PinContent is a complete type, as the unique_ptr to it needs for its delete.
PinContext::~PinContext() = default;

bool PinContext::animated() const
{
    return content && content->animation();
}

bool PinContext::is_active() const
{
    // A closing pin counts as inactive even while it still has the focus.
    if (modes.closing)
        return false;
    const QWidget* active = QApplication::activeWindow();
    return active && (active == &window || (toolbar && active == toolbar));
}

bool PinContext::pointer_over() const
{
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    // widgetAt may give a child widget, so its top-level window is compared.
    return under && under->window() == &window;
}

QVariant PinContext::setting(const QString& key) const
{
    return pin_setting(settings, key);
}

void PinContext::show_indicator(const QString& text, int ms) const
{
    if (indicator)
        indicator->show(text, ms);
}

bool PinContext::lock_blocks(const QString& action) const
{
    // The action "move" reads pin_lock_block_move; an unlocked pin blocks nothing, whatever the
    // settings say.
    return modes.locked && setting(QStringLiteral("pin_lock_block_") + action).toBool();
}

void PinContext::show_lock_hint() const
{
    if (setting(QStringLiteral("pin_lock_hint")).toBool())
        show_indicator(velqa::tr("Locked, right-click to unlock", PIN_CONTEXT_CONTEXT));
}

bool PinContext::lock_refuses(const QString& action) const
{
    if (!lock_blocks(action))
        return false;
    // The refusal stands even when the pin_lock_hint setting keeps the hint from showing.
    show_lock_hint();
    return true;
}

QImage PinContext::current_image() const
{
    const double dpr = window.devicePixelRatioF();
    if (!canvas) {
        // Without a canvas the content's pixmap is stretched over the window: 300 by 200 at ratio
        // 1.5 gives 450 by 300 pixels.
        QImage image(qRound(window.width() * dpr), qRound(window.height() * dpr), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint(0, 0), window.size()), content->pixmap());
        return image;
    }
    BackgroundItem* background = canvas->scene() ? canvas->scene()->background_item() : nullptr;
    if (!background)
        return canvas->render(base_size, dpr);
    // The full-resolution image for the export, the shown pixels back afterwards.
    const BackgroundItem::Display shown = background->display();
    if (content->renders_own_output()) {
        // The annotations alone, laid on the content's own picture.
        QPixmap clear(qRound(base_size.width() * dpr), qRound(base_size.height() * dpr));
        clear.setDevicePixelRatio(dpr);
        clear.fill(Qt::transparent);
        background->set_display_pixmap(clear, QTransform());
        const QImage annotations = canvas->render(base_size, dpr);
        // Must follow the render, or the view would keep the clear background.
        background->restore_display(shown);
        const QImage picture = content->render_output(dpr, annotations);
        return picture.isNull() ? picture : transform.transform_image(picture);
    }
    background->set_display_pixmap(content->render_pixmap(dpr), QTransform());
    QImage image = canvas->render(base_size, dpr);
    background->restore_display(shown);
    return transform.transform_image(image);
}

QImage PinContext::rendered_image() const
{
    if (!canvas || !canvas->drawing_active() || !canvas->tool_controller())
        return current_image();
    // The tool comes back however the rendering ends.
    struct Restore {
        PinCanvas* canvas;
        QString tool;
        // Runs after the return value is built, so the image is rendered with drawing ended and
        // the caller finds the tool active again.
        ~Restore() { canvas->activate_tool(tool); }
    } restore{canvas, canvas->tool_controller()->current_tool_id()};
    canvas->end_drawing();
    return current_image();
}

void PinContext::leave_annotation_mode() const
{
    if (canvas && canvas->drawing_active())
        canvas->end_drawing();
    if (toolbar && !toolbar->current_tool().isEmpty())
        toolbar->set_current_tool(QStringLiteral("cursor"), false);
}

} // namespace velqa
