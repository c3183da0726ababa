#include "pin/pin_window.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/tool_controller.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/shortcut_matching.h"
#include "pin/image_pin_content.h"
#include "pin/pin_border_overlay.h"
#include "pin/pin_click_through_bar.h"
#include "pin/pin_commands.h"
#include "pin/pin_context_menu.h"
#include "pin/pin_drag_out.h"
#include "pin/pin_first_copy.h"
#include "pin/pin_geometry.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_ocr_manager.h"
#include "pin/pin_output.h"
#include "pin/pin_overlay_translation.h"
#include "pin/pin_pixels.h"
#include "pin/pin_recognised_text.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_toolbar.h"
#include "pin/pin_window_translation.h"
#include "settings/appearance_settings.h"
#include "settings/tool_settings_manager.h"
#include "ui/drag_out_mime_data.h"
#include "ui/i18n.h"
#include "ui/kit/plain_label.h"
#include "ui/svg_icons.h"
#include "ui/ui_scale_manager.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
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

const QString INDICATOR_STYLE = QStringLiteral(".QLabel {  color: #2EC4B6;  background: rgba(0, 0, 0, 160);  "
                                               "border-radius: 4px;  padding: 2px 6px;  font-size: 12px;  "
                                               "font-weight: bold;}");

QPoint rounded(QPointF point)
{
    return point.toPoint();
}

// A hover button of the pin's top-right corner, hidden at first; rgb tints its hover and press.
// The property that holds a control button's style sheet until it is first shown.
constexpr char CONTROL_STYLE[] = "velqa_control_style";

QPushButton* make_control_button(QWidget* parent, const QString& icon, const QString& tooltip, const QString& rgb)
{
    auto* button = new QPushButton(parent);
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(24, 24));
    button->setIcon(load_svg_icon(resource_path(icon)));
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    // Styled when first shown (show_control_button): a styled widget keeps its own style and
    // rules, which a pin never hovered would hold for nothing.
    button->setProperty(CONTROL_STYLE, QStringLiteral("QPushButton { background: transparent; border: 2px solid "
                                                      "transparent; border-radius: 14px; padding: 0px; }"
                                                      "QPushButton:hover { background: rgba(%1, 40); border-color: "
                                                      "rgba(%1, 120); }"
                                                      "QPushButton:pressed { background: rgba(%1, 80); "
                                                      "border-color: rgba(%1, 180); }")
                                           .arg(rgb));
    button->hide();
    return button;
}

void show_control_button(QPushButton* button, bool shown)
{
    if (shown && button->styleSheet().isEmpty())
        button->setStyleSheet(button->property(CONTROL_STYLE).toString());
    if (button->isVisible() != shown)
        button->setVisible(shown);
    if (shown)
        button->raise();
}

} // namespace

PinWindow::PinWindow(const QImage& image, QPoint position, ToolSettingsManager* settings,
                     const QList<QGraphicsItem*>& items, std::optional<QPoint> items_origin,
                     std::optional<int> next_number)
    : QWidget(nullptr), settings_(settings)
{
    click_through_opacity_ = clamp_pin_opacity(setting(QStringLiteral("pin_click_through_opacity")).toDouble());
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);
    setWindowTitle(QStringLiteral("velqa pin"));

    base_size_ = image.size();

    opacity_ = clamp_pin_opacity(setting(QStringLiteral("pin_default_opacity")).toDouble());
    if (opacity_ < 1.0)
        setWindowOpacity(opacity_);

    indicator_label_ = new PlainLabel(this);
    indicator_label_->setAlignment(Qt::AlignCenter);
    // Its style sheet comes with its first words (show_indicator): a styled widget keeps its own
    // style and rules, which most pins, never zoomed or faded, would hold for nothing.
    // A readout over the pin's corner: a press on it is the pin's (a stroke, a drag).
    indicator_label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    indicator_label_->hide();
    indicator_timer_ = new QTimer(this);
    indicator_timer_->setSingleShot(true);
    indicator_timer_->setInterval(PIN_INDICATOR_MS);
    connect(indicator_timer_, &QTimer::timeout, indicator_label_, &QLabel::hide);

    setGeometry(initial_geometry(position, image.size()));
    toolbar_rule_ = std::make_unique<PinToolbarAutoHide>(static_cast<PinToolbarHost*>(this), this);
    setup_control_buttons();

    canvas_ = new PinCanvas(this, base_size_, image);
    canvas_->drawing_changed = [this](bool drawing) {
        drawing_active_ = drawing;
        if (drawing)
            set_annotations_hidden(false);
        update_control_buttons();
        if (recognition_)
            recognition_->ocr_manager()->set_annotating(drawing);
    };
    std::shared_ptr<PinPixels> pixels;
    if (BackgroundItem* background = canvas_->scene()->background_item()) {
        // The pixels go into the pin's one store; the item draws from it and keeps none itself.
        pixels = PinPixels::make(background->pixmap(), background->image());
        background->setTransformationMode(Qt::SmoothTransformation);
        background->set_image_provider([pixels] { return pixels->image(); });
        show_pin_pixels(*background, pixels, QTransform());
    } else {
        pixels = PinPixels::make(QPixmap::fromImage(image), image);
    }
    content_ = std::make_unique<ImagePinContent>(static_cast<PinContentHost&>(*this), std::move(pixels));
    if (!items.isEmpty())
        canvas_->inherit_items(items, items_origin.value_or(QPoint(0, 0)), next_number);

    const bool cross_tool = settings_ && settings_->value(QStringLiteral("cross_tool_selection")).toBool();
    canvas_view_ = new CanvasView(canvas_->scene(), this, false, cross_tool);
    canvas_view_->setGeometry(0, 0, width(), height());
    canvas_view_->setFrameShape(QFrame::NoFrame);
    canvas_view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    canvas_view_->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    canvas_view_->viewport()->setAutoFillBackground(false);
    update_view_transform();
    canvas_view_->viewport()->installEventFilter(this);
    canvas_view_->installEventFilter(this);
    if (std::abs(zoom_scale_ - 1.0) > 1e-9)
        QMetaObject::invokeMethod(this, &PinWindow::refresh_background_for_scale, Qt::QueuedConnection);

    recognition_ = std::make_unique<PinRecognisedText>(
        static_cast<PinRecognisedTextHost&>(*this),
        std::make_unique<PinOCRManager>(static_cast<PinOCRHost&>(*this), settings_));
    output_ = std::make_unique<PinOutput>(static_cast<PinOutputHost&>(*this));
    translation_ = std::make_unique<PinWindowTranslation>(static_cast<PinTranslationHost&>(*this));
    // The window is the timer's context: a pin gone within the delay never starts it.
    QTimer::singleShot(300, this, [this] {
        if (!closing_ && content_->recognises_on_open())
            recognition_->ocr_manager()->request_recognition(false);
    });

    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this] {
        if (closing_)
            return;
        // Only the frame's colour follows the focus: repainting every pin's picture on each
        // activation made a batch of pins repaint each other over and over.
        if (border_overlay_)
            border_overlay_->set_color(border_color());
        content_->focus_changed();
    });
    thumbnail_ = std::make_unique<PinThumbnailState>(static_cast<PinThumbnailHost&>(*this));
    mouse_bindings_ = std::make_unique<PinMouseBindings>(static_cast<PinMouseHost&>(*this));
    auto_border_ = !settings_ || setting(QStringLiteral("pin_auto_border")).toBool();
    update_border_overlay();

    register_shortcuts();
    show();
    place_control_buttons();
    log_info({"创建成功: {width}x{height}, 位置: ({x}, {y})",
              {{"width", image.width()}, {"height", image.height()}, {"x", position.x()}, {"y", position.y()}}},
             PIN_WINDOW_LOG_TAG);
    if (!items.isEmpty())
        log_debug({"继承了 {count} 个绘制项目（向量数据）", {{"count", items.size()}}}, PIN_WINDOW_LOG_TAG);
}

PinWindow::~PinWindow()
{
    if (!closing_) {
        closing_ = true;
        cleanup();
    }
    delete click_through_bar_;
}

QVariant PinWindow::setting(const QString& key) const
{
    return pin_setting(settings_, key);
}

void PinWindow::apply_settings()
{
    if (closing_)
        return;
    click_through_opacity_ = clamp_pin_opacity(setting(QStringLiteral("pin_click_through_opacity")).toDouble());
    apply_corner_preference();
    update_control_buttons();
}

void PinWindow::apply_corner_preference()
{
    const bool round = settings_ && setting(QStringLiteral("pin_rounded_corners")).toBool();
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
    if (closing_)
        return;
    log_debug("开始关闭", PIN_WINDOW_LOG_TAG);
    closing_ = true;
    cleanup();
    emit closed();
    close();
}

void PinWindow::request_close(const QString& action)
{
    if (lock_blocks(action)) {
        show_lock_hint();
        return;
    }
    close_pin();
}

void PinWindow::closeEvent(QCloseEvent* event)
{
    if (!closing_) {
        closing_ = true;
        cleanup();
        emit closed();
    }
    QWidget::closeEvent(event);
}

void PinWindow::cleanup()
{
    log_debug("清理资源...", PIN_WINDOW_LOG_TAG);
    translation_->shutdown();
    content_->shutdown();
    if (toolbar_rule_)
        toolbar_rule_->stop_timers();
    if (PinShortcutController* shortcuts = PinShortcutController::current())
        shortcuts->unregister_pin(this);
    indicator_timer_->stop();
    if (click_through_bar_) {
        click_through_bar_->close();
        click_through_bar_->deleteLater();
        click_through_bar_ = nullptr;
    }
    if (toolbar_) {
        toolbar_->hide_settings_panels();
        toolbar_->close();
        toolbar_->deleteLater();
        toolbar_ = nullptr;
    }
    if (recognition_)
        recognition_->shutdown();
    if (canvas_view_) {
        canvas_view_->viewport()->removeEventFilter(this);
        canvas_view_->removeEventFilter(this);
        canvas_view_->teardown();
        canvas_view_->deleteLater();
        canvas_view_ = nullptr;
    }
    if (canvas_) {
        canvas_->teardown();
        canvas_ = nullptr;
    }
    log_info("资源清理完成", PIN_WINDOW_LOG_TAG);
}

void PinWindow::point_out()
{
    if (attention_animation_)
        return;
    auto* animation = new QPropertyAnimation(this, "pos", this);
    const QPoint start = pos();
    animation->setDuration(200);
    animation->setLoopCount(2);
    animation->setStartValue(start);
    animation->setEndValue(start);
    for (int i = 1; i <= 11; ++i) {
        const double a = i * 2 * M_PI / 12;
        animation->setKeyValueAt(i / 12.0, QPoint(start.x() + static_cast<int>(std::round((std::cos(a) - 1) * 5)),
                                                  start.y() + static_cast<int>(std::round(-5 * std::sin(a)))));
    }
    attention_animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PinWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_corner_preference();
    // A window manager frames the window again at every map: the frame's input region is set
    // once the window is exposed in it.
    if (QWindow* native = windowHandle())
        native->installEventFilter(this);
    if (click_through_) {
        set_window_click_through(winId(), true);
        if (click_through_bar_)
            click_through_bar_->setVisible(true);
    }
}

void PinWindow::hideEvent(QHideEvent* event)
{
    if (click_through_bar_)
        click_through_bar_->hide();
    QWidget::hideEvent(event);
}

void PinWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (toolbar_)
        toolbar_->request_reposition();
    if (click_through_bar_ && click_through_bar_->isVisible())
        click_through_bar_->reposition();
}

void PinWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (canvas_view_) {
        canvas_view_->setGeometry(0, 0, width(), height());
        if (in_thumbnail_mode())
            thumbnail_->update_view();
        else
            update_view_transform();
    }
    if (border_overlay_)
        border_overlay_->setGeometry(0, 0, width(), height());
    place_control_buttons();
    if (toolbar_)
        toolbar_->request_reposition();
    if (click_through_bar_ && click_through_bar_->isVisible())
        click_through_bar_->reposition();
    if (content_)
        content_->window_resized();
}

CanvasView* PinWindow::canvas_view() const
{
    return canvas_view_.data();
}

Toolbar* PinWindow::toolbar()
{
    return toolbar_;
}

bool PinWindow::toolbar_visible() const
{
    return toolbar_ && toolbar_->isVisible();
}

void PinWindow::show_toolbar()
{
    if (closing_ || click_through_ || !content_->takes_annotations() || in_thumbnail_mode())
        return;
    if (!toolbar_) {
        toolbar_ = new PinToolbar(this, *this, *output_, *translation_);
        translation_->attach_toolbar(toolbar_);
    }
    toolbar_->setVisible(true);
}

void PinWindow::hide_toolbar()
{
    if (!toolbar_)
        return;
    toolbar_->hide_settings_panels();
    toolbar_->hide();
    // Releases the pressed tool button and tells the canvas to return to the cursor.
    toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    if (!toolbar_release_) {
        toolbar_release_ = new QTimer(this);
        toolbar_release_->setSingleShot(true);
        connect(toolbar_release_, &QTimer::timeout, this, &PinWindow::release_hidden_toolbar);
    }
    toolbar_release_->start(PinPixels::idle_time());
}

void PinWindow::release_hidden_toolbar()
{
    // A toolbar holds megabytes (its buttons' icons, its settings panels, its windows) and a pin
    // left alone shows none: it is made again when next shown. Once hidden it keeps no tool; one
    // the user moved keeps its place, so it stays.
    if (closing_ || !toolbar_ || toolbar_->isVisible() || toolbar_->user_moved())
        return;
    toolbar_->hide_settings_panels();
    toolbar_->deleteLater();
    toolbar_ = nullptr;
}

void PinWindow::toggle_toolbar()
{
    if (!closing_)
        toolbar_rule_->toggle_toolbar();
}

// ---- output ------------------------------------------------------------------------------------

QImage PinWindow::rendered_image()
{
    QImage image;
    with_drawing_suspended([&] { image = current_image(); });
    return image;
}

bool PinWindow::lock_refuses_move()
{
    if (!lock_blocks(QStringLiteral("move")))
        return false;
    show_lock_hint();
    return true;
}

void PinWindow::enter_thumbnail_region(const QRectF& scene_rect)
{
    if (thumbnail_)
        thumbnail_->enter_region(scene_rect);
}

void PinWindow::drag_content_out(QPoint press_global)
{
    PinDragOut drag = prepare_pin_drag_out(*this, press_global);
    QPointer<PinWindow> self(this);
    auto* data = new DragOutMimeData(std::move(drag.content), drag_out_temp_dir());
    exec_drag_out(this, data, drag.preview, drag.hot_spot);
    if (self)
        recheck_pointer();
}

void PinWindow::run_mouse_command(QStringView action, std::optional<QPoint> global)
{
    run_pin_mouse_command(*this, action, global);
}

void PinWindow::thumbnail_entered()
{
    leave_annotation_mode();
    hide_toolbar();
    recognition_->set_view_active(false);
}

void PinWindow::thumbnail_left()
{
    update_view_transform();
    recognition_->set_view_active(true);
}

void PinWindow::set_toolbar_engaged(bool engaged)
{
    if (toolbar_rule_)
        toolbar_rule_->set_toolbar_engaged(engaged);
}

void PinWindow::with_drawing_suspended(const std::function<void()>& work)
{
    if (!canvas_ || !canvas_->drawing_active() || !canvas_->tool_controller()) {
        work();
        return;
    }
    const QString tool = canvas_->tool_controller()->current_tool_id();
    canvas_->end_drawing();
    struct Restore {
        PinCanvas* canvas;
        QString tool;
        ~Restore()
        {
            if (canvas)
                canvas->activate_tool(tool);
        }
    } restore{canvas_, tool};
    work();
}

QImage PinWindow::current_image() const
{
    const double dpr = devicePixelRatioF();
    if (!canvas_) {
        QImage image(qRound(width() * dpr), qRound(height() * dpr), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(dpr);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRect(QPoint(0, 0), size()), content_->pixmap());
        return image;
    }
    BackgroundItem* background = canvas_->scene() ? canvas_->scene()->background_item() : nullptr;
    if (!background)
        return canvas_->render(base_size_, dpr);
    // The full-resolution image for the export, the shown pixels back afterwards.
    const BackgroundItem::Display shown = background->display();
    background->set_display_pixmap(content_->render_pixmap(dpr), QTransform());
    QImage image = canvas_->render(base_size_, dpr);
    background->restore_display(shown);
    return image_transform_.transform_image(image);
}

// ---- geometry ----------------------------------------------------------------------------------

QRect PinWindow::initial_geometry(QPoint position, QSize image)
{
    const PinFirstView view = pin_first_view(position, settings_);
    const InitialPinGeometry first = initial_pin_geometry(position, image, view.screen, view.auto_shrink);
    zoom_scale_ = first.zoom;
    return first.rect;
}

void PinWindow::apply_wheel_action(const QString& action, int direction)
{
    if (closing_)
        return;
    if (action == QLatin1String("opacity")) {
        set_window_opacity_value(
            stepped_opacity(opacity_, setting(QStringLiteral("pin_opacity_step")).toInt(), direction));
        show_indicator(QStringLiteral("α %1%").arg(round_half_even(opacity_ * 100)));
        return;
    }
    const bool fine = action == QLatin1String("fine_zoom");
    if (!fine && action != QLatin1String("zoom"))
        return;
    if (lock_blocks(QStringLiteral("move"))) {
        show_lock_hint();
        return;
    }
    const double step =
        setting(fine ? QStringLiteral("pin_fine_zoom_step") : QStringLiteral("pin_zoom_step")).toDouble() / 100.0;
    if (!(step > 0))
        return;
    const double target = next_zoom_step(zoom_scale_, step, direction);
    QPointF fractions;
    if (const std::optional<QPointF> anchor = parse_zoom_anchor(setting(QStringLiteral("pin_zoom_anchor")).toString()))
        fractions = *anchor;
    else {
        const QPoint local = mapFromGlobal(QCursor::pos());
        fractions = QPointF(std::clamp(local.x() / double(std::max(width(), 1)), 0.0, 1.0),
                            std::clamp(local.y() / double(std::max(height(), 1)), 0.0, 1.0));
    }
    zoom_to(target, fractions.x(), fractions.y());
}

void PinWindow::zoom_to(double scale, double fx, double fy, std::optional<QPointF> anchor)
{
    if (closing_)
        return;
    const QSize shown_base = image_transform_.transformed_size(base_size_);
    const double m = clamp_pin_zoom(scale, shown_base);
    const QSize size = scaled_size(shown_base, m);
    const QRect current = geometry();
    const QPointF point =
        anchor.value_or(QPointF(current.left() + current.width() * fx, current.top() + current.height() * fy));
    zoom_scale_ = m;
    setGeometry(zoomed_geometry(point, QPointF(fx, fy), size));
    refresh_background_for_scale();
    if (canvas_)
        canvas_->invalidate();
    update();
    show_zoom_indicator();
}

void PinWindow::reset_size()
{
    if (closing_ || in_thumbnail_mode())
        return;
    zoom_scale_ = 1.0;
    setGeometry(QRect(geometry().topLeft(), image_transform_.transformed_size(base_size_)));
    if (canvas_)
        canvas_->invalidate();
    update_view_transform();
    refresh_background_for_scale();
    update_border_overlay();
    update();
    show_zoom_indicator();
}

void PinWindow::update_view_transform()
{
    if (!canvas_view_ || !canvas_ || !canvas_->scene())
        return;
    const QRectF scene_rect = canvas_->scene()->sceneRect();
    if (scene_rect.width() <= 0 || scene_rect.height() <= 0)
        return;
    display_scale_x_ = width() / scene_rect.width();
    display_scale_y_ = height() / scene_rect.height();
    canvas_view_->resetTransform();
    if (!image_transform_.is_identity())
        canvas_view_->setTransform(
            image_transform_.display_transform(width(), height(), scene_rect.width(), scene_rect.height()));
    else
        canvas_view_->scale(display_scale_x_, display_scale_y_);
    canvas_view_->setSceneRect(scene_rect);
    canvas_view_->centerOn(scene_rect.center());
}

void PinWindow::refresh_background_for_scale()
{
    if (closing_ || !canvas_ || !canvas_->scene() || !content_)
        return;
    content_->refresh_background();
    translation_->refresh_for_scale();
}

void PinWindow::set_window_opacity_value(double value)
{
    opacity_ = clamp_pin_opacity(value);
    setWindowOpacity(opacity_);
}

void PinWindow::show_indicator(const QString& text, int ms)
{
    if (indicator_label_->styleSheet().isEmpty())
        indicator_label_->setStyleSheet(INDICATOR_STYLE);
    indicator_label_->setText(text);
    indicator_label_->adjustSize();
    indicator_label_->move(8, 8);
    indicator_label_->raise();
    indicator_label_->show();
    indicator_timer_->start(ms);
}

void PinWindow::show_zoom_indicator()
{
    show_indicator(QStringLiteral("%1%").arg(round_half_even(zoom_scale_ * 100)));
}

QString PinWindow::indicator_text() const
{
    return indicator_label_->text();
}

bool PinWindow::indicator_visible() const
{
    return indicator_label_->isVisible();
}

// ---- modes -------------------------------------------------------------------------------------

bool PinWindow::lock_blocks(const QString& action) const
{
    return locked_ && setting(QStringLiteral("pin_lock_block_") + action).toBool();
}

void PinWindow::show_lock_hint()
{
    if (setting(QStringLiteral("pin_lock_hint")).toBool())
        show_indicator(velqa::tr("Locked, right-click to unlock", PIN_WINDOW_CONTEXT));
}

void PinWindow::set_locked(bool on)
{
    if (closing_ || locked_ == on)
        return;
    locked_ = on;
    end_drag();
    resizing_ = false;
    update_border_overlay();
    if (setting(QStringLiteral("pin_lock_hint")).toBool())
        show_indicator(on ? velqa::tr("Locked, right-click to unlock", PIN_WINDOW_CONTEXT)
                          : velqa::tr("Unlocked", PIN_WINDOW_CONTEXT));
}

void PinWindow::set_click_through(bool on)
{
    if (closing_ || click_through_ == on)
        return;
    click_through_ = on;
    end_drag();
    if (on) {
        hide_toolbar();
        opacity_before_click_through_ = opacity_;
        set_window_opacity_value(std::min(opacity_, click_through_opacity_));
        if (!click_through_bar_)
            click_through_bar_ = new PinClickThroughBar(this);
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
    show_indicator(on ? velqa::tr("Click-through on", PIN_WINDOW_CONTEXT)
                      : velqa::tr("Click-through off", PIN_WINDOW_CONTEXT));
}

void PinWindow::set_click_through_opacity(double value)
{
    if (!click_through_)
        return;
    click_through_opacity_ = clamp_pin_opacity(value);
    set_window_opacity_value(click_through_opacity_);
}

void PinWindow::clear_current_tool()
{
    // The toolbar's cursor reaches the canvas through its tool signal; without one, directly.
    if (toolbar_)
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
    else
        leave_annotation_mode();
}

void PinWindow::leave_annotation_mode()
{
    if (canvas_ && canvas_->drawing_active())
        canvas_->end_drawing();
    if (toolbar_ && !toolbar_->current_tool().isEmpty())
        toolbar_->set_current_tool(QStringLiteral("cursor"), false);
}

// ---- control buttons ---------------------------------------------------------------------------

void PinWindow::setup_control_buttons()
{
    close_button_ = make_control_button(this, QStringLiteral("pin/svg/关闭.svg"),
                                        velqa::tr("Close (ESC)", PIN_WINDOW_CONTEXT), QStringLiteral("231, 76, 60"));
    connect(close_button_, &QPushButton::clicked, this, [this] { request_close(QStringLiteral("click_close")); });
    toolbar_button_ =
        make_control_button(this, QStringLiteral("pin/svg/工具栏.svg"), velqa::tr("Show toolbar", PIN_WINDOW_CONTEXT),
                            QStringLiteral("52, 152, 219"));
    connect(toolbar_button_, &QPushButton::clicked, this, [this] { toggle_toolbar(); });
}

void PinWindow::place_control_buttons()
{
    if (close_button_)
        close_button_->move(width() - 29, 5);
    if (toolbar_button_)
        toolbar_button_->move(width() - 63, 5);
}

void PinWindow::update_control_buttons()
{
    if (!toolbar_rule_ || closing_)
        return;
    toolbar_rule_->set_pointer_inside(pointer_over_);
    toolbar_rule_->update();
}

void PinWindow::set_hover_buttons(bool close_shown, bool toolbar_shown)
{
    // Without a settings store the pin shows no hover buttons.
    close_shown = close_shown && settings_;
    toolbar_shown = toolbar_shown && settings_;
    for (auto [button, shown] : {std::pair{close_button_, close_shown}, std::pair{toolbar_button_, toolbar_shown}}) {
        if (button)
            show_control_button(button, shown);
    }
}

void PinWindow::enterEvent(QEnterEvent* event)
{
    pointer_over_ = true;
    update_control_buttons();
    QWidget::enterEvent(event);
}

void PinWindow::leaveEvent(QEvent* event)
{
    recheck_pointer();
    QWidget::leaveEvent(event);
}

void PinWindow::recheck_pointer()
{
    if (closing_)
        return;
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    pointer_over_ = under && under->window() == this;
    update_control_buttons();
}

// ---- input -------------------------------------------------------------------------------------

std::optional<QString> PinWindow::wheel_action_for(QInputEvent* event) const
{
    for (const char* id : {"zoom", "fine_zoom", "opacity"}) {
        const QString action = QString::fromLatin1(id);
        if (mouse_binding_matches(ToolSettingsManager::mouse_pin_binding(settings_, action), event,
                                  QStringLiteral("wheel")))
            return action;
    }
    return std::nullopt;
}

void PinWindow::wheelEvent(QWheelEvent* event)
{
    if (in_thumbnail_mode()) {
        event->ignore();
        return;
    }
    const QPoint angle = event->angleDelta();
    const int delta = angle.y() != 0 ? angle.y() : angle.x();
    const std::optional<QString> action = delta != 0 ? wheel_action_for(event) : std::nullopt;
    if (!action) {
        event->ignore();
        return;
    }
    apply_wheel_action(*action, delta);
    event->accept();
}

bool PinWindow::handle_zoom_key(QKeyEvent* event)
{
    const QString text = event->text();
    if (text != QLatin1String("+") && text != QLatin1String("-") && text != QLatin1String("="))
        return false;
    if (QWidget* modal = find_app_modal_window(this); (modal && modal != this) || in_thumbnail_mode())
        return false;
    const int modifiers = static_cast<int>(
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier));
    std::vector<int> candidates{modifiers};
    if (text == QLatin1String("+"))
        candidates.push_back(modifiers & ~static_cast<int>(Qt::ShiftModifier));
    const int direction = text == QLatin1String("-") ? -WHEEL_STEP : WHEEL_STEP;
    for (const int candidate : candidates)
        for (const char* id : {"zoom", "fine_zoom", "opacity"}) {
            const QString binding = ToolSettingsManager::mouse_pin_binding(settings_, QString::fromLatin1(id));
            if (!binding.isEmpty() && binding_modifiers(binding) == candidate) {
                apply_wheel_action(QString::fromLatin1(id), direction);
                return true;
            }
        }
    return false;
}

// What the view does with the keys the pin's shortcut handlers passed on: Select All over the
// recognised text or the file cards, Enter on the cards, Escape out of drawing. Every in-app key
// of the pin is the handlers' alone, so that a key the handlers pass on (in a thumbnail, on a
// click-through pin) runs nothing here either.
bool PinWindow::handle_key(QKeyEvent* event)
{
    if (closing_)
        return false;
    if (recognition_->handle_selection_key(event))
        return true;
    if (drawing_active_) {
        if (event->key() != Qt::Key_Escape)
            return false;
        leave_annotation_mode();
        return true;
    }
    return content_->handle_key(event);
}

void PinWindow::keyPressEvent(QKeyEvent* event)
{
    if (handle_key(event))
        return;
    QWidget::keyPressEvent(event);
}

void PinWindow::begin_drag(QPoint global)
{
    if (attention_animation_)
        attention_animation_->stop();
    dragging_ = true;
    drag_press_global_ = global;
    drag_start_pos_ = pos();
    if (!lock_blocks(QStringLiteral("move")))
        setCursor(Qt::ClosedHandCursor);
}

void PinWindow::drag_to(QPoint global)
{
    if (!dragging_)
        return;
    const QPoint d = global - drag_press_global_;
    if (lock_blocks(QStringLiteral("move"))) {
        if (d.manhattanLength() >= QApplication::startDragDistance()) {
            dragging_ = false;
            show_lock_hint();
        }
        return;
    }
    move(drag_start_pos_ + d);
}

void PinWindow::end_drag()
{
    if (!dragging_)
        return;
    dragging_ = false;
    setCursor(Qt::ArrowCursor);
}

void PinWindow::mousePressEvent(QMouseEvent* event)
{
    if (mouse_bindings_->dispatch(event)) {
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton || drawing_active_) {
        QWidget::mousePressEvent(event);
        return;
    }
    begin_drag(rounded(event->globalPosition()));
    event->accept();
}

void PinWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (mouse_bindings_->dispatch(event)) {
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
    if (mouse_bindings_->dispatch(event)) {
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
    if (mouse_bindings_->dispatch(event)) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void PinWindow::handle_right_click(QMouseEvent* event)
{
    show_context_menu(rounded(event->globalPosition()));
}

void PinWindow::show_context_menu(QPoint global)
{
    if (closing_)
        return;
    QPointer<PinWindow> self(this);
    toolbar_rule_->set_operation_active(true);
    PinContextMenu menu(this);
    menu.exec(global);
    if (self && !closing_)
        toolbar_rule_->set_operation_active(false);
}

void PinWindow::update_border_cursor(QPoint window_pos)
{
    const BorderEdges edges = border_edges(window_pos, size(), screen() ? screen()->logicalDotsPerInch() : 96.0);
    QWidget* viewport = canvas_view_ ? canvas_view_->viewport() : this;
    if (!edges.hit()) {
        if (cursor_widget_ && !drawing_active_)
            cursor_widget_->setCursor(Qt::ArrowCursor);
        cursor_widget_ = nullptr;
        return;
    }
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
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (resizing_) {
        if (event->type() == QEvent::MouseMove) {
            const BorderEdges edges{resize_edges_[0], resize_edges_[1]};
            const QPoint point = rounded(mouse->globalPosition());
            const double zoom = border_drag_zoom(edges, resize_press_global_, point, resize_start_geometry_.size(),
                                                 image_transform_.transformed_size(base_size_));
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
    const bool can_resize = !closing_ && !dragging_ && !drawing_active_ && !in_thumbnail_mode() &&
                            setting(QStringLiteral("pin_border_resize")).toBool() &&
                            !lock_blocks(QStringLiteral("move"));
    if (!can_resize)
        return false;
    const QPoint local = mapFromGlobal(rounded(mouse->globalPosition()));
    if (event->type() == QEvent::MouseMove && mouse->buttons() == Qt::NoButton) {
        update_border_cursor(local);
        return false;
    }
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
    if (drawing_active_)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint global = rounded(mouse->globalPosition());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (mouse->button() == Qt::LeftButton) {
            begin_drag(global);
            return true;
        }
        return mouse->button() == Qt::RightButton;
    case QEvent::MouseMove:
        if (dragging_) {
            drag_to(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (mouse->button() == Qt::LeftButton && dragging_) {
            const bool click = (global - drag_press_global_).manhattanLength() < QApplication::startDragDistance();
            end_drag();
            if (click)
                content_->click(global, mouse->modifiers());
            return true;
        }
        if (mouse->button() == Qt::RightButton) {
            show_context_menu(global);
            return true;
        }
        return false;
    case QEvent::MouseButtonDblClick:
        if (mouse->button() == Qt::LeftButton)
            content_->double_click(global);
        return mouse->button() == Qt::LeftButton;
    default:
        return false;
    }
}

bool PinWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (closing_ || !canvas_view_)
        return QWidget::eventFilter(watched, event);
    if (watched == windowHandle()) {
        if (event->type() == QEvent::Expose && click_through_)
            set_window_click_through(winId(), true);
        return QWidget::eventFilter(watched, event);
    }
    if (watched == canvas_view_.data()) {
        if (event->type() == QEvent::KeyPress && handle_key(static_cast<QKeyEvent*>(event)))
            return true;
        return QWidget::eventFilter(watched, event);
    }
    if (watched != canvas_view_->viewport())
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
        if (filter_border_resize(event) || (recognition_ && recognition_->filter_selection(event)) ||
            (!content_->takes_press(static_cast<QMouseEvent*>(event)) &&
             mouse_bindings_->dispatch(static_cast<QMouseEvent*>(event))) ||
            filter_viewing_mouse(event))
            return true;
        if (event->type() == QEvent::MouseMove && !pointer_over_) {
            pointer_over_ = true;
            update_control_buttons();
        }
        return false;
    case QEvent::Wheel:
        if (drawing_active_)
            return false;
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

void PinWindow::register_shortcuts()
{
    PinShortcutController* shortcuts = PinShortcutController::instance();
    if (!shortcuts->bindings_loaded())
        shortcuts->reload_bindings(
            [this](const QString& id) { return settings_ ? settings_->inapp_shortcut(id) : setting(id).toString(); });
    shortcuts->register_pin(this);
}

// ---- thumbnail and border ----------------------------------------------------------------------

bool PinWindow::in_thumbnail_mode() const
{
    return thumbnail_ && thumbnail_->active();
}

void PinWindow::toggle_thumbnail()
{
    if (closing_ || !thumbnail_)
        return;
    thumbnail_->toggle();
    update_control_buttons();
}

bool PinWindow::is_active_pin() const
{
    if (closing_)
        return false;
    const QWidget* active = QApplication::activeWindow();
    return active && (active == this || (toolbar_ && active == toolbar_));
}

QColor PinWindow::border_color() const
{
    return pin_border_color(locked_, is_active_pin(), AppearanceSettings::instance().theme_color);
}

void PinWindow::update_border_overlay()
{
    if (!locked_ && !auto_border_) {
        if (border_overlay_)
            border_overlay_->hide();
        return;
    }
    if (!border_overlay_)
        border_overlay_ = new PinBorderOverlay(this, border_color());
    else
        border_overlay_->set_color(border_color());
    border_overlay_->setGeometry(0, 0, width(), height());
    border_overlay_->show();
    border_overlay_->raise();
}

void PinWindow::toggle_border()
{
    if (closing_)
        return;
    auto_border_ = !auto_border_;
    update_border_overlay();
    update();
}

} // namespace velqa
