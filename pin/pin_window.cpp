/*
 * Runs one pinned picture as a frameless, always-on-top window that can be dragged, zoomed, faded,
 * locked or made click-through. The constructor builds the collaborators in dependency order
 * around one shared context, whose raw pointers and mode flags the methods here consult. Mouse and
 * key events reach the view first, so eventFilter intercepts them and either hands them to the
 * window's own gestures or lets the view's tool have them. Size is derived from the base image
 * size, the image transform and the zoom scale, and resizeEvent then carries it over to the view
 * and the overlays. The closing flag is raised before cleanup runs, so teardown happens once and
 * late calls turn back at their guards.
 */
#include "pin/pin_window.h"

#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/pin_canvas.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/shortcut_matching.h"
#include "pin/content/image_pin_content.h"
#include "pin/content/pin_first_copy.h"
#include "pin/content/pin_pixels.h"
#include "pin/output/pin_output.h"
#include "pin/pin_border_overlay.h"
#include "pin/pin_canvas_view.h"
#include "pin/pin_click_through_bar.h"
#include "pin/pin_geometry.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/recognition/pin_window_translation.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velqa {

namespace {

const char* const PIN_WINDOW_LOG_TAG = "PinWindow";
const char* const PIN_WINDOW_CONTEXT = "PinWindow";
constexpr int WHEEL_STEP = 120;

// Rounds to the nearest pixel rather than truncating: (10.6, 20.4) becomes (11, 20).
QPoint rounded(QPointF point)
{
    return point.toPoint();
}

// Shows the scale as a whole percentage; a zoom of 0.5 reads "50%".
void show_zoom_indicator(const PinContext& context, double zoom)
{
    context.show_indicator(QStringLiteral("%1%").arg(round_half_even(zoom * 100)));
}

// The wheel action the event's modifiers are bound to, if any.
std::optional<QString> wheel_action_for(const ToolSettingsManager* settings, QInputEvent* event)
{
    // The ids are tried in this order and the first match wins, so if two actions share a binding,
    // "zoom" comes before "fine_zoom" and "fine_zoom" before "opacity".
    for (const char* id : {"zoom", "fine_zoom", "opacity"}) {
        const QString action = QString::fromLatin1(id);
        if (mouse_binding_matches(ToolSettingsManager::mouse_pin_binding(settings, action), event,
                                  QStringLiteral("wheel")))
            return action;
    }
    return std::nullopt;
}

// The frame colour depends on the lock, on whether this pin is active and on the theme colour, so
// it has to be worked out again when one of them changes; the focus handler and
// update_border_overlay do that.
QColor border_color(const PinContext& context)
{
    return pin_border_color(context.modes.locked, context.is_active(), AppearanceSettings::instance().theme_color);
}

} // namespace

// The order of the steps matters: later parts read pointers that earlier ones put into the
// context, and show() comes near the end because it triggers showEvent and layout on members that
// must exist by then.
PinWindow::PinWindow(const QImage& image, QPoint position, ToolSettingsManager* settings,
                     const QList<QGraphicsItem*>& items, std::optional<QPoint> items_origin,
                     std::optional<int> next_number)
    : QWidget(nullptr), context_(*this, settings, *this), parts_(context_, *this)
{
    click_through_opacity_ =
        clamp_pin_opacity(context_.setting(QStringLiteral("pin_click_through_opacity")).toDouble());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Closing deletes the object, so callers must not touch the pin after a close that was
    // accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(QStringLiteral("velqa pin"));

    context_.base_size = image.size();

    opacity_ = clamp_pin_opacity(context_.setting(QStringLiteral("pin_default_opacity")).toDouble());
    if (opacity_ < 1.0)
        setWindowOpacity(opacity_);

    indicator_ = std::make_unique<PinIndicator>(this);
    context_.indicator = indicator_.get();

    // The first geometry may come with a zoom other than 1.0; zoom_scale_ has to take it over,
    // because all later sizes are computed from that value and not from the window's current size.
    const PinFirstView view = pin_first_view(position, settings);
    const InitialPinGeometry first = initial_pin_geometry(position, image.size(), view.screen, view.auto_shrink);
    zoom_scale_ = first.zoom;
    setGeometry(first.rect);

    // The recognised text owns the recognition; "Pin as text" opens its pin through the pins' owner.
    auto ocr = std::make_unique<PinOCRManager>(context_);
    // The raw pointer is taken before the move on the next line, which leaves the local unique_ptr
    // empty. PinRecognisedText owns the object from then on; the context merely refers to it.
    context_.ocr = ocr.get();
    parts_.recognition = std::make_unique<PinRecognisedText>(context_, std::move(ocr), *PinManager::instance());
    parts_.output = std::make_unique<PinOutput>(context_);
    parts_.translation = std::make_unique<PinWindowTranslation>(context_);
    parts_.toolbar = std::make_unique<PinToolbarHolder>(parts_);

    auto* canvas = new PinCanvas(this, context_.base_size, image);
    context_.canvas = canvas;
    // The canvas reports drawing mode through this callback, which keeps the shared flag in step
    // with it. Starting to draw brings hidden annotations back, since strokes would otherwise be
    // added to a scene whose earlier items are invisible.
    canvas->drawing_changed = [this](bool drawing) {
        context_.modes.drawing = drawing;
        if (drawing)
            set_annotations_hidden(false);
        update_control_buttons();
        if (context_.ocr)
            context_.ocr->set_annotating(drawing);
    };
    std::shared_ptr<PinPixels> pixels;
    if (BackgroundItem* background = canvas->scene()->background_item()) {
        // The pixels go into the pin's one store; the item draws from it and keeps none itself.
        pixels = PinPixels::make(background->pixmap());
        background->setTransformationMode(Qt::SmoothTransformation);
        // The lambda holds its own shared_ptr, so the pixels live at least as long as the item
        // that draws from them, whatever happens to the content object.
        background->set_image_provider([pixels] { return pixels->image(); });
        show_pin_pixels(*background, pixels, QTransform());
    } else {
        pixels = PinPixels::make(QPixmap::fromImage(image));
    }
    context_.content = std::make_unique<ImagePinContent>(context_, std::move(pixels));
    if (!items.isEmpty())
        canvas->inherit_items(items, items_origin.value_or(QPoint(0, 0)), next_number);

    const bool cross_tool = settings && settings->value(QStringLiteral("cross_tool_selection")).toBool();
    auto* canvas_view = new PinCanvasView(*this, *this, canvas->scene(), cross_tool);
    context_.view = canvas_view;
    canvas_view->setGeometry(0, 0, width(), height());
    canvas_view->setFrameShape(QFrame::NoFrame);
    canvas_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_view->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    canvas_view->viewport()->setAutoFillBackground(false);
    update_view_transform();
    // Both objects need the filter: mouse, wheel and enter events arrive at the viewport, key
    // presses at the view itself. cleanup() removes both again.
    canvas_view->viewport()->installEventFilter(this);
    canvas_view->installEventFilter(this);
    // A pin that opens at another scale needs its background prepared for that scale. The call is
    // queued, so it runs from the event loop after construction has finished, and it turns back if
    // the pin is closing by then.
    if (std::abs(zoom_scale_ - 1.0) > 1e-9)
        QMetaObject::invokeMethod(this, &PinWindow::refresh_background_for_scale, Qt::QueuedConnection);

    // The window is the timer's context: a pin gone within the delay never starts it.
    QTimer::singleShot(300, this, [this] {
        if (!context_.modes.closing && context_.content->recognises_on_open())
            context_.ocr->request_recognition(false);
    });

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (context_.modes.closing)
            return;
        // Only the frame's colour follows the focus: repainting every pin's picture on each
        // activation made a batch of pins repaint each other over and over.
        if (border_overlay_)
            border_overlay_->set_color(border_color(context_));
        context_.content->focus_changed();
    });
    parts_.thumbnail = std::make_unique<PinThumbnailState>(context_, *this);
    parts_.mouse = std::make_unique<PinMouseBindings>(parts_);
    // Without a settings manager the border is on; otherwise the setting decides.
    context_.modes.border = !settings || context_.setting(QStringLiteral("pin_auto_border")).toBool();
    update_border_overlay();

    // The bindings are held by the controller, not by the pin, so a pin loads them just when none
    // are loaded yet. Registration is undone in cleanup().
    PinShortcutController* shortcuts = PinShortcutController::instance();
    if (!shortcuts->bindings_loaded())
        shortcuts->reload_bindings([this](const QString& id) {
            return context_.settings ? context_.settings->inapp_shortcut(id) : context_.setting(id).toString();
        });
    shortcuts->register_pin(this);
    show();
    // Placed again after show(), when the window has its real size on screen.
    parts_.toolbar->place_buttons();
    log_info({"创建成功: {width}x{height}, 位置: ({x}, {y})",
              {{"width", image.width()}, {"height", image.height()}, {"x", position.x()}, {"y", position.y()}}},
             PIN_WINDOW_LOG_TAG);
    if (!items.isEmpty())
        log_debug({"继承了 {count} 个绘制项目（向量数据）", {{"count", items.size()}}}, PIN_WINDOW_LOG_TAG);
}

// Covers a pin that is deleted without having been closed. The closed signal is not emitted on
// this path; after close_pin() or closeEvent() the flag is already set and cleanup is not
// repeated.
PinWindow::~PinWindow()
{
    if (!context_.modes.closing) {
        context_.modes.closing = true;
        cleanup();
    }
    delete click_through_bar_;
}

void PinWindow::apply_settings()
{
    if (context_.modes.closing)
        return;
    // The new value is used the next time click-through is switched on; a pin already in that mode
    // keeps its present opacity.
    click_through_opacity_ =
        clamp_pin_opacity(context_.setting(QStringLiteral("pin_click_through_opacity")).toDouble());
    apply_corner_preference();
    update_control_buttons();
}

void PinWindow::apply_corner_preference()
{
    // With no settings manager this is false, so the corners become square.
    const bool round = context_.settings && context_.setting(QStringLiteral("pin_rounded_corners")).toBool();
    // Rounding is restored just on a window that was squared here before; one that never was is
    // left as it is.
    if (round && !square_corners_applied_)
        return;
    if (round) {
        set_window_rounded_corners(winId(), true);
        square_corners_applied_ = false;
        return;
    }
    set_window_rounded_corners(winId(), false);
    square_corners_applied_ = true;
}

// ---- lifecycle ---------------------------------------------------------------------------------

void PinWindow::close_pin()
{
    // A second call, for instance from a slot connected to closed, ends here, so the signal goes
    // out once.
    if (context_.modes.closing)
        return;
    log_debug("开始关闭", PIN_WINDOW_LOG_TAG);
    // Set before cleanup() so that events and callbacks arriving during teardown stop at their
    // guards. It also tells closeEvent(), reached through close() below, that cleanup and the
    // signal are already done.
    context_.modes.closing = true;
    cleanup();
    emit closed();
    close();
}

// Releases the pin's resources without emitting closed and without closing the window. From then
// on closeEvent() ignores close requests, so the window object is not deleted through
// WA_DeleteOnClose.
void PinWindow::end_with_program()
{
    if (!context_.modes.closing) {
        context_.modes.closing = true;
        cleanup();
    }
    ended_with_program_ = true;
}

void PinWindow::closeEvent(QCloseEvent* event)
{
    if (ended_with_program_) {
        event->ignore();
        return;
    }
    // Reached with the flag unset when the close did not come through close_pin(), such as one
    // from the window system; it then does the same teardown and emits the same signal.
    if (!context_.modes.closing) {
        context_.modes.closing = true;
        cleanup();
        emit closed();
    }
    QWidget::closeEvent(event);
}

// Must run once per pin, since it uses the parts without checking that they were shut down before;
// its callers ensure this by testing and setting modes.closing. Translation, content and
// recognition stop before the view and canvas they may refer to go away.
void PinWindow::cleanup()
{
    log_debug("清理资源...", PIN_WINDOW_LOG_TAG);
    parts_.translation->shutdown();
    context_.content->shutdown();
    if (PinShortcutController* shortcuts = PinShortcutController::current())
        shortcuts->unregister_pin(this);
    indicator_->stop();
    if (click_through_bar_) {
        click_through_bar_->close();
        click_through_bar_->deleteLater();
        click_through_bar_ = nullptr;
    }
    parts_.toolbar->close();
    parts_.recognition->shutdown();
    if (CanvasView* view = context_.view) {
        // The filters go before the teardown, so events the view gets while it is dismantled no
        // longer come back to this window.
        view->viewport()->removeEventFilter(this);
        view->removeEventFilter(this);
        view->teardown();
        view->deleteLater();
        // deleteLater() leaves the view alive until the event loop runs; the null pointer is what
        // makes eventFilter(), resizeEvent() and update_view_transform() treat it as gone at once.
        context_.view = nullptr;
    }
    if (context_.canvas) {
        context_.canvas->teardown();
        context_.canvas = nullptr;
    }
    log_info("资源清理完成", PIN_WINDOW_LOG_TAG);
}

void PinWindow::point_out()
{
    // A running animation is not restarted: a second one would take a displaced position as its
    // start and leave the window there.
    if (attention_animation_)
        return;
    auto* animation = new QPropertyAnimation(this, "pos", this);
    const QPoint start = pos();
    animation->setDuration(200);
    animation->setLoopCount(2);
    animation->setStartValue(start);
    animation->setEndValue(start);
    // Eleven keys between the equal start and end values trace a circle of radius 5 that begins
    // and ends at the present position. For i = 3 the angle is a quarter turn and the offset (-5,
    // -5); for i = 6 it is (-10, 0); for i = 9 it is (-5, 5). Two loops of 200 ms take 400 ms.
    for (int i = 1; i <= 11; ++i) {
        const double a = i * 2 * M_PI / 12;
        animation->setKeyValueAt(i / 12.0, QPoint(start.x() + static_cast<int>(std::round((std::cos(a) - 1) * 5)),
                                                  start.y() + static_cast<int>(std::round(-5 * std::sin(a)))));
    }
    attention_animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinWindow::set_content(const ContentMaker& make)
{
    if (context_.modes.closing)
        return;
    // The new content is made while the old one is still in place, so a maker that returns null
    // leaves the pin unchanged.
    std::unique_ptr<PinContent> content = make(context_, *this);
    if (!content)
        return;
    // The earlier content lets go of the view (a drop target, a scaling in flight) first.
    context_.content->shutdown();
    context_.content = std::move(content);
    // A content that is not annotated sends the toolbar away, for good.
    if (!context_.content->takes_annotations())
        parts_.toolbar->hide_toolbar();
    // An animation shows no toolbar, so neither its hover button.
    update_control_buttons();
}

void PinWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_corner_preference();
    // A window manager frames the window again at every map: the frame's input region is set
    // once the window is exposed in it.
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
    // The mode can be set while the window is hidden, and hideEvent() hides the bar, so both the
    // native flag and the bar are restored at each show.
    if (context_.modes.click_through) {
        set_window_click_through(winId(), true);
        if (click_through_bar_)
            click_through_bar_->setVisible(true);
    }
}

void PinWindow::hideEvent(QHideEvent* event)
{
    // The bar is hidden but kept; the mode stays on, and showEvent() brings the bar back.
    if (click_through_bar_)
        click_through_bar_->hide();
    QWidget::hideEvent(event);
}

void PinWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (context_.toolbar)
        context_.toolbar->request_reposition();
    if (click_through_bar_ && click_through_bar_->isVisible())
        click_through_bar_->reposition();
}

void PinWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The members are tested one by one because a resize can arrive while some of them do not
    // exist, either during construction or after cleanup() has cleared the view.
    if (CanvasView* view = context_.view) {
        view->setGeometry(0, 0, width(), height());
        // A thumbnail has its own view mapping; applying the normal one here would overwrite it.
        if (context_.modes.thumbnail)
            parts_.thumbnail->update_view();
        else
            update_view_transform();
    }
    if (border_overlay_)
        border_overlay_->setGeometry(0, 0, width(), height());
    if (parts_.toolbar)
        parts_.toolbar->place_buttons();
    if (context_.toolbar)
        context_.toolbar->request_reposition();
    if (click_through_bar_ && click_through_bar_->isVisible())
        click_through_bar_->reposition();
    if (context_.content)
        context_.content->window_resized();
}

// ---- geometry ----------------------------------------------------------------------------------

void PinWindow::apply_wheel_action(const QString& action, int direction)
{
    if (context_.modes.closing)
        return;
    // Opacity is handled before the lock is asked, so a locked pin can still be faded, while
    // zooming counts as a "move" and may be refused.
    if (action == QLatin1String("opacity")) {
        set_window_opacity_value(
            stepped_opacity(opacity_, context_.setting(QStringLiteral("pin_opacity_step")).toInt(), direction));
        context_.show_indicator(QStringLiteral("α %1%").arg(round_half_even(opacity_ * 100)));
        return;
    }
    const bool fine = action == QLatin1String("fine_zoom");
    if (!fine && action != QLatin1String("zoom"))
        return;
    if (context_.lock_refuses(QStringLiteral("move")))
        return;
    // The setting is a percentage: 10 gives a step of 0.1.
    const double step =
        context_.setting(fine ? QStringLiteral("pin_fine_zoom_step") : QStringLiteral("pin_zoom_step")).toDouble() /
        100.0;
    // Written as a negation so that NaN is turned away along with zero and negative steps. A
    // setting that is not a number converts to 0 and so disables the zoom.
    if (!(step > 0))
        return;
    const double target = next_zoom_step(zoom_scale_, step, direction);
    QPointF fractions;
    if (const std::optional<QPointF> anchor =
            parse_zoom_anchor(context_.setting(QStringLiteral("pin_zoom_anchor")).toString()))
        fractions = *anchor;
    else {
        // Without a configured anchor the zoom holds the point under the cursor. At x = 50 in a
        // window 200 wide the fraction is 0.25; a cursor outside the window is clamped to the
        // nearest edge, and max(…, 1) avoids dividing by zero.
        const QPoint local = mapFromGlobal(QCursor::pos());
        fractions = QPointF(std::clamp(local.x() / double(std::max(width(), 1)), 0.0, 1.0),
                            std::clamp(local.y() / double(std::max(height(), 1)), 0.0, 1.0));
    }
    zoom_to(target, fractions.x(), fractions.y());
}

void PinWindow::zoom_to(double scale, double fx, double fy, std::optional<QPointF> anchor)
{
    if (context_.modes.closing)
        return;
    // The size is computed from the transformed base size, not from the current geometry, so
    // rounding errors do not add up over many steps. A 400x200 base at 0.5 gives 200x100.
    const QSize shown_base = context_.transform.transformed_size(context_.base_size);
    const double m = clamp_pin_zoom(scale, shown_base);
    const QSize size = scaled_size(shown_base, m);
    const QRect current = geometry();
    // This is the screen point to hold still. With left = 100, width = 400 and fx = 0.25 it is x =
    // 200. A border drag passes its own anchor, taken from the geometry at the press, so that the
    // fixed edge does not drift as the window is resized.
    const QPointF point =
        anchor.value_or(QPointF(current.left() + current.width() * fx, current.top() + current.height() * fy));
    zoom_scale_ = m;
    // The resize event that follows updates the view's transform, so it is not done here.
    setGeometry(zoomed_geometry(point, QPointF(fx, fy), size));
    refresh_background_for_scale();
    if (context_.canvas)
        context_.canvas->invalidate();
    update();
    show_zoom_indicator(context_, zoom_scale_);
}

void PinWindow::reset_size()
{
    if (context_.modes.closing || context_.modes.thumbnail)
        return;
    zoom_scale_ = 1.0;
    // Keeps the top-left corner, unlike set_image_transform(), which keeps the centre.
    setGeometry(QRect(geometry().topLeft(), context_.transform.transformed_size(context_.base_size)));
    if (context_.canvas)
        context_.canvas->invalidate();
    // Called explicitly because setGeometry() sends no resize event when the size stays the same.
    update_view_transform();
    refresh_background_for_scale();
    update_border_overlay();
    update();
    show_zoom_indicator(context_, zoom_scale_);
}

void PinWindow::set_image_transform(const ImageTransform& transform)
{
    // Stored even while closing; the window and its parts are touched just when it is not.
    context_.transform = transform;
    if (!context_.modes.closing) {
        // About the window's centre.
        const QSize size = scaled_size(transform.transformed_size(context_.base_size), zoom_scale_);
        const QRect old = geometry();
        // With left = 100, an old width of 400 and a new width of 300, the new left is 100 + 200 -
        // 150 = 150, so the centre stays at x = 300. Integer division can shift it by a pixel for
        // odd sizes.
        const int left = old.left() + old.width() / 2 - size.width() / 2;
        const int top = old.top() + old.height() / 2 - size.height() / 2;
        setGeometry(QRect(QPoint(left, top), size));
        if (context_.canvas)
            context_.canvas->invalidate();
        // A half turn or a flip leaves the size unchanged and causes no resize event, so the view
        // has to be told here.
        update_view_transform();
        context_.content->invalidate_background();
        refresh_background_for_scale();
        parts_.toolbar->place_buttons();
        if (context_.toolbar && context_.toolbar->isVisible())
            context_.toolbar->request_reposition();
        update();
    }
    transform.log_applied();
}

void PinWindow::replace_base_image(const QImage& image)
{
    // The base size is replaced first, because the geometry below is derived from it. Zoom and
    // transform are kept: with no transform, a 300x100 image at zoom 2 gives a 600x200 window at
    // the same top-left corner.
    context_.base_size = image.size();
    if (context_.canvas)
        context_.canvas->replace_image(image);
    const QRect old = geometry();
    setGeometry(
        QRect(old.topLeft(), scaled_size(context_.transform.transformed_size(context_.base_size), zoom_scale_)));
    update_view_transform();
    context_.content->invalidate_background();
    refresh_background_for_scale();
    update();
}

void PinWindow::update_view_transform()
{
    CanvasView* view = context_.view;
    if (!view || !context_.canvas || !context_.canvas->scene())
        return;
    const QRectF scene_rect = context_.canvas->scene()->sceneRect();
    // An empty scene would lead to a division by zero below.
    if (scene_rect.width() <= 0 || scene_rect.height() <= 0)
        return;
    // Width and height get separate factors, because the window has whole-pixel sizes and its
    // proportions can differ slightly from the scene's. A window 800 wide over a scene 400 wide
    // gives 2.0.
    context_.display_scale = QSizeF(width() / scene_rect.width(), height() / scene_rect.height());
    // scale() multiplies the transform already present, so without the reset the zoom would grow
    // with each call.
    view->resetTransform();
    if (!context_.transform.is_identity())
        view->setTransform(
            context_.transform.display_transform(width(), height(), scene_rect.width(), scene_rect.height()));
    else
        view->scale(context_.display_scale.width(), context_.display_scale.height());
    view->setSceneRect(scene_rect);
    view->centerOn(scene_rect.center());
}

void PinWindow::refresh_background_for_scale()
{
    // May run late, from the queued call in the constructor, or when the pin is partly torn down;
    // each pointer it needs is therefore tested.
    if (context_.modes.closing || !context_.canvas || !context_.canvas->scene() || !context_.content)
        return;
    context_.content->refresh_background();
    parts_.translation->refresh_for_scale();
}

void PinWindow::set_window_opacity_value(double value)
{
    // The clamped value is stored, so the next wheel step starts from what is actually shown.
    opacity_ = clamp_pin_opacity(value);
    setWindowOpacity(opacity_);
}

// ---- modes -------------------------------------------------------------------------------------

void PinWindow::set_locked(bool on)
{
    if (context_.modes.closing || context_.modes.locked == on)
        return;
    context_.modes.locked = on;
    // A drag or border resize under way when the lock is switched on ends here; otherwise the
    // window would go on following the pointer.
    end_drag();
    resizing_ = false;
    update_border_overlay();
    if (context_.setting(QStringLiteral("pin_lock_hint")).toBool())
        context_.show_indicator(on ? velqa::tr("Locked, right-click to unlock", PIN_WINDOW_CONTEXT)
                                   : velqa::tr("Unlocked", PIN_WINDOW_CONTEXT));
}

void PinWindow::set_click_through(bool on)
{
    if (context_.modes.closing || context_.modes.click_through == on)
        return;
    context_.modes.click_through = on;
    end_drag();
    if (on) {
        parts_.toolbar->hide_toolbar();
        // Remembered before the next line changes it, so that leaving the mode can restore it.
        opacity_before_click_through_ = opacity_;
        // Entering the mode can lower the opacity but not raise it: with a click-through opacity
        // of 0.6, a pin at 0.9 goes to 0.6 and one at 0.4 stays at 0.4.
        set_window_opacity_value(std::min(opacity_, click_through_opacity_));
        if (!click_through_bar_)
            click_through_bar_ = new PinClickThroughBar(*this, *this, *this);
        click_through_bar_->set_opacity(opacity_);
        click_through_bar_->setVisible(true);
    } else {
        if (click_through_bar_)
            click_through_bar_->hide();
        if (opacity_before_click_through_)
            set_window_opacity_value(*opacity_before_click_through_);
        opacity_before_click_through_.reset();
    }
    set_window_click_through(winId(), on);
    update_control_buttons();
    context_.show_indicator(on ? velqa::tr("Click-through on", PIN_WINDOW_CONTEXT)
                               : velqa::tr("Click-through off", PIN_WINDOW_CONTEXT));
}

void PinWindow::set_click_through_opacity(double value)
{
    if (!context_.modes.click_through)
        return;
    // Applied directly, without the minimum used on entering, so it can also make the pin more
    // opaque than before. The opacity saved on entering is not touched and still comes back on
    // leaving.
    click_through_opacity_ = clamp_pin_opacity(value);
    set_window_opacity_value(click_through_opacity_);
}

// Hidden annotations stay in the scene (undo keeps working) but are not shown, so the view and
// every export show the pinned image alone until they are shown again or the user picks a tool.
void PinWindow::set_annotations_hidden(bool hidden)
{
    if (hidden == context_.modes.annotations_hidden || !context_.canvas)
        return;
    context_.modes.annotations_hidden = hidden;
    // Visibility passes from a parent item to its children, so setting it on top-level items is
    // enough. The drawing_item() test leaves the background and other non-drawing items alone.
    for (QGraphicsItem* item : context_.canvas->scene()->items())
        if (!item->parentItem() && drawing_item(item))
            item->setVisible(!hidden);
    update();
}

void PinWindow::thumbnail_changed(bool entered)
{
    if (entered) {
        context_.leave_annotation_mode();
        parts_.toolbar->hide_toolbar();
    } else {
        // While the thumbnail was shown, resizeEvent() used the thumbnail's mapping; the normal
        // one has to be rebuilt on leaving.
        update_view_transform();
    }
    context_.ocr->set_view_active(!entered);
    update_control_buttons();
}

// ---- border and hover buttons ------------------------------------------------------------------

void PinWindow::set_border(bool on)
{
    if (context_.modes.closing || context_.modes.border == on)
        return;
    context_.modes.border = on;
    update_border_overlay();
    update();
}

void PinWindow::update_border_overlay()
{
    // The frame shows while the pin is locked or while its border is on.
    if (!context_.modes.locked && !context_.modes.border) {
        // The overlay is hidden and kept for reuse rather than deleted.
        if (border_overlay_)
            border_overlay_->hide();
        return;
    }
    if (!border_overlay_)
        border_overlay_ = new PinBorderOverlay(this, border_color(context_));
    else
        border_overlay_->set_color(border_color(context_));
    border_overlay_->setGeometry(0, 0, width(), height());
    border_overlay_->show();
    // The overlay shares its parent with the view, so it has to be raised to be drawn above the
    // picture.
    border_overlay_->raise();
}

void PinWindow::update_control_buttons()
{
    // Events can call this before the constructor has made the toolbar holder, or after closing
    // has begun.
    if (context_.modes.closing || !parts_.toolbar)
        return;
    // The window just reports whether the pointer is inside; the rule decides about the toolbar
    // and hover buttons and acts through the host.
    PinToolbarAutoHide& rule = parts_.toolbar->rule();
    rule.set_pointer_inside(pointer_over_);
    rule.update();
}

void PinWindow::enterEvent(QEnterEvent* event)
{
    pointer_over_ = true;
    update_control_buttons();
    QWidget::enterEvent(event);
}

void PinWindow::leaveEvent(QEvent* event)
{
    // A leave event is not taken as proof that the pointer is gone; the pointer is looked up again
    // and the flag set from that.
    recheck_pointer();
    QWidget::leaveEvent(event);
}

void PinWindow::recheck_pointer()
{
    if (context_.modes.closing)
        return;
    pointer_over_ = context_.pointer_over();
    update_control_buttons();
}

// ---- input -------------------------------------------------------------------------------------

void PinWindow::wheelEvent(QWheelEvent* event)
{
    if (context_.modes.thumbnail) {
        event->ignore();
        return;
    }
    // A page taller than its window scrolls under the bare wheel; a wheel with modifiers keeps
    // its bound zoom or opacity.
    if (event->modifiers() == Qt::NoModifier && context_.content->handle_plain_wheel(event)) {
        event->accept();
        return;
    }
    const QPoint angle = event->angleDelta();
    // Some platforms deliver a wheel turned with Alt held as horizontal movement, so the x delta
    // stands in when y is zero. If both are zero, no action is looked up.
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const std::optional<QString> action = delta != 0 ? wheel_action_for(context_.settings, event) : std::nullopt;
    if (!action) {
        event->ignore();
        return;
    }
    apply_wheel_action(*action, delta);
    event->accept();
}

// What the view does with the keys the pin's shortcut handlers passed on: Select All over the
// recognised text or the file cards, Enter on the cards, Escape out of drawing. Every in-app key
// of the pin is the handlers' alone, so that a key the handlers pass on (in a thumbnail, on a
// click-through pin) runs nothing here either.
bool PinWindow::handle_key(QKeyEvent* event)
{
    if (context_.modes.closing)
        return false;
    // Outside drawing mode the content gets a first chance, then the text selection, then the
    // content again at the end. While drawing, the content sees no keys at all and Escape is the
    // one key left to handle after the selection.
    if (!context_.modes.drawing && context_.content->handle_key_before_selection(event))
        return true;
    if (parts_.recognition->handle_selection_key(event))
        return true;
    if (context_.modes.drawing) {
        if (event->key() != Qt::Key_Escape)
            return false;
        context_.leave_annotation_mode();
        return true;
    }
    return context_.content->handle_key(event);
}

void PinWindow::keyPressEvent(QKeyEvent* event)
{
    if (handle_key(event))
        return;
    QWidget::keyPressEvent(event);
}

void PinWindow::begin_drag(QPoint global)
{
    // The animation writes the window's position, so it must stop before pos() is read below, or
    // it would go on pulling the window away from the pointer.
    if (attention_animation_)
        attention_animation_->stop();
    dragging_ = true;
    drag_press_global_ = global;
    drag_start_pos_ = pos();
    // A pin locked against moving still enters the dragging state, because drag_to() needs it to
    // notice the attempt and show the hint.
    if (!context_.lock_blocks(QStringLiteral("move")))
        setCursor(Qt::ClosedHandCursor);
}

void PinWindow::drag_to(QPoint global)
{
    if (!dragging_)
        return;
    // The offset is measured from the press, not from the last move, so nothing accumulates.
    // Pressed at (100, 100) with the window at (500, 300), a pointer at (130, 90) puts the window
    // at (530, 290).
    const QPoint d = global - drag_press_global_;
    if (context_.lock_blocks(QStringLiteral("move"))) {
        if (d.manhattanLength() >= QApplication::startDragDistance()) {
            // Ending the drag here makes the hint appear once per attempt. The release that
            // follows then finds no drag and is not taken for a click.
            dragging_ = false;
            context_.show_lock_hint();
        }
        return;
    }
    move(drag_start_pos_ + d);
}

void PinWindow::end_drag()
{
    // Callers use this whether or not a drag is running; without one, the cursor is left as it is.
    if (!dragging_)
        return;
    dragging_ = false;
    setCursor(Qt::ArrowCursor);
}

void PinWindow::mousePressEvent(QMouseEvent* event)
{
    // Configured mouse bindings come before the built-in drag and menu, here and in the other
    // mouse handlers.
    if (parts_.mouse->dispatch(event)) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || context_.modes.drawing) {
        QWidget::mousePressEvent(event);
        return;
    }
    begin_drag(rounded(event->globalPosition()));
    event->accept();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (parts_.mouse->dispatch(event)) {
        event->accept();
        return;
    }
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    drag_to(rounded(event->globalPosition()));
    event->accept();
}

void PinWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (parts_.mouse->dispatch(event)) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && dragging_) {
        end_drag();
        return;
    }
    if (event->button() == Qt::RightButton) {
        show_context_menu(rounded(event->globalPosition()));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PinWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (parts_.mouse->dispatch(event)) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PinWindow::show_context_menu(QPoint global)
{
    if (context_.modes.closing)
        return;
    // exec() runs a nested event loop in which the pin can be closed and deleted, so the guarded
    // pointer is tested before any member is touched again.
    QPointer<PinWindow> self(this);
    PinToolbarAutoHide& rule = parts_.toolbar->rule();
    // Reports an operation to the visibility rule for as long as the menu is open; it is withdrawn
    // afterwards, unless the pin is closing or gone.
    rule.set_operation_active(true);
    PinContextMenu menu(&parts_);
    menu.exec(global);
    if (self && !context_.modes.closing)
        rule.set_operation_active(false);
}

void PinWindow::update_border_cursor(QPoint window_pos)
{
    const BorderEdges edges = border_edges(window_pos, size(), screen() ? screen()->logicalDotsPerInch() : 96.0);
    QWidget* viewport = context_.view ? context_.view->viewport() : this;
    if (!edges.hit()) {
        // Resets just the widget whose cursor was changed here earlier. In drawing mode the cursor
        // is left to the tool, but the widget is still forgotten.
        if (cursor_widget_ && !context_.modes.drawing)
            cursor_widget_->setCursor(Qt::ArrowCursor);
        cursor_widget_ = nullptr;
        return;
    }
    // Edges are -1 for left or top, 1 for right or bottom and 0 for neither. Equal values, such as
    // (-1, -1) at the top left, take the "\" diagonal; (1, -1) at the top right takes the "/" one.
    Qt::CursorShape shape = Qt::SizeHorCursor;
    if (edges.horizontal == 0)
        shape = Qt::SizeVerCursor;
    else if (edges.vertical != 0)
        shape = edges.horizontal == edges.vertical ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor;
    viewport->setCursor(shape);
    cursor_widget_ = viewport;
}

bool PinWindow::filter_border_resize(QEvent* event)
{
    // The cast holds because eventFilter() calls this for mouse press, release, double-click and
    // move events alone.
    auto* mouse = static_cast<QMouseEvent*>(event);
    // Once a resize has begun, it swallows all mouse events until the left button is released, so
    // no tool or binding sees half a gesture.
    if (resizing_) {
        if (event->type() == QEvent::MouseMove) {
            const BorderEdges edges{resize_edges_[0], resize_edges_[1]};
            const QPoint point = rounded(mouse->globalPosition());
            // The zoom is worked out from the press point and the starting size, so each move
            // gives a complete result instead of adding to the previous one.
            const double zoom = border_drag_zoom(edges, resize_press_global_, point, resize_start_geometry_.size(),
                                                 context_.transform.transformed_size(context_.base_size));
            // The side opposite the dragged one is held. Dragging the left edge of a window at x =
            // 100 and 400 wide gives fx = 1 and an anchor at x = 500, so the right edge stays put.
            const double fx = edges.horizontal == -1 ? 1.0 : 0.0;
            const double fy = edges.vertical == -1 ? 1.0 : 0.0;
            const QPointF anchor(resize_start_geometry_.left() + resize_start_geometry_.width() * fx,
                                 resize_start_geometry_.top() + resize_start_geometry_.height() * fy);
            zoom_to(zoom, fx, fy, anchor);
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease && mouse->button() == Qt::LeftButton)
            resizing_ = false;
        return true;
    }
    const PinModes& modes = context_.modes;
    const bool can_resize = !modes.closing && !dragging_ && !modes.drawing && !modes.thumbnail &&
                            context_.setting(QStringLiteral("pin_border_resize")).toBool() &&
                            !context_.lock_blocks(QStringLiteral("move"));
    if (!can_resize)
        return false;
    const QPoint local = mapFromGlobal(rounded(mouse->globalPosition()));
    // Hovering just changes the cursor; returning false lets the move go on to the other handlers.
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        update_border_cursor(local);
        return false;
    }
    // A press with a modifier held does not start a resize, which leaves it to the bindings
    // further down the chain.
    if (event->type() != QEvent::MouseButtonPress || mouse->button() != Qt::LeftButton ||
        mouse->modifiers() != Qt::NoModifier)
        return false;
    const BorderEdges edges = border_edges(local, size(), screen() ? screen()->logicalDotsPerInch() : 96.0);
    if (!edges.hit())
        return false;
    resize_edges_[0] = edges.horizontal;
    resize_edges_[1] = edges.vertical;
    resizing_ = true;
    resize_press_global_ = rounded(mouse->globalPosition());
    resize_start_geometry_ = geometry();
    return true;
}

// In viewing mode the pin itself takes the pointer: a left drag moves it, a right click opens
// its menu, the wheel zooms and fades; in drawing mode the view's tool gets everything.
bool PinWindow::filter_viewing_mouse(QEvent* event)
{
    if (context_.modes.drawing)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = rounded(mouse->globalPosition());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            begin_drag(global);
            return true;
        }
        // The right press is swallowed here and the menu opens on release.
        return mouse->button() == Qt::RightButton;
    case QEvent::MouseMove:
        if (dragging_) {
            drag_to(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && dragging_) {
            // A drag that stayed under the start distance counts as a click. With a distance of
            // 10, a movement of (3, 4) has length 7 and clicks. The window may already have
            // followed the pointer by those few pixels.
            const bool click = (global - drag_press_global_).manhattanLength() < QApplication::startDragDistance();
            // The drag ends before the content handles the click, so whatever the click sets off
            // does not find the pin still dragging.
            end_drag();
            if (click)
                context_.content->click(global, mouse->modifiers());
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            show_context_menu(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton)
            context_.content->double_click(global);
        return mouse->button() == Qt::LeftButton;
    default:
        return false;
    }
}

bool PinWindow::eventFilter(QObject* watched, QEvent* event)
{
    CanvasView* view = context_.view;
    // Comes first because the checks below rely on a live view.
    if (context_.modes.closing || !view)
        return QWidget::eventFilter(watched, event);
    if (watched == windowHandle()) {
        // Sets the click-through state again once the native window is exposed, since a value set
        // earlier may not have survived the mapping.
        if (event->type() == QEvent::Expose && context_.modes.click_through)
            set_window_click_through(winId(), true);
        return QWidget::eventFilter(watched, event);
    }
    if (watched == view) {
        if (event->type() == QEvent::KeyPress && handle_key(static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched != view->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        // The order is a priority: border resize, text selection, configured bindings unless the
        // content claims the press, then the pin's own drag and menu. Evaluation stops at the
        // first handler that takes the event.
        if (filter_border_resize(event) || parts_.recognition->filter_selection(event) ||
            (!context_.content->takes_press(static_cast<QMouseEvent*>(event)) &&
             parts_.mouse->dispatch(static_cast<QMouseEvent*>(event))) ||
            filter_viewing_mouse(event))
            return true;
        // Catches a pointer that is already moving over the view although the flag is unset, so
        // the buttons do not depend on an enter event alone.
        if (event->type() == QEvent::MouseMove && !pointer_over_) {
            pointer_over_ = true;
            update_control_buttons();
        }
        return false;
    case QEvent::Wheel:
        if (context_.modes.drawing)
            return false;
        // Consumed even when wheelEvent() ignores it; passed on, the view would scroll the scene
        // itself.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::Enter:
        pointer_over_ = true;
        update_control_buttons();
        return false;
    default:
        return QWidget::eventFilter(watched, event);
    }
}

} // namespace velqa
