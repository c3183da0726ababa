#include "screenshot/screenshot_window.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/items/background_item.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_model.h"
#include "capture/capture_service.h"
#include "capture/system_cursor.h"
#include "core/logger.h"
#include "core/window_helpers.h"
#include "input/shortcut_manager.h"
#include "input/shortcut_matching.h"
#include "screenshot/action_tools.h"
#include "screenshot/dialog_stacking.h"
#include "screenshot/editor_open_timeline.h"
#include "screenshot/editor_surface.h"
#include "screenshot/first_frame_watch.h"
#include "screenshot/initial_selection_gate.h"
#include "screenshot/magnifier_widget.h"
#include "screenshot/screenshot_shortcut_handler.h"
#include "screenshot/selection_features.h"
#include "screenshot/selection_overlay_widget.h"
#include "screenshot/session_companions.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_watermark.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsTextItem>
#include <QMouseEvent>
#include <QTimer>
#include <QWindow>

#include <exception>
#include <utility>
#include <vector>

namespace velqa {

namespace {

const char* const SCREENSHOT_WINDOW_TAG = "ScreenshotWindow";
constexpr int REACTIVATE_MS = 50;
constexpr int REACTIVATE_MAX_STEP_MS = 400;
constexpr int REACTIVATE_LIMIT_MS = 3000;
constexpr int TRIM_DELAY_MS = 1500;

bool double_left_bound(const ToolSettingsManager* settings)
{
    for (const QString& action : finishing_mouse_actions())
        if (ToolSettingsManager::mouse_capture_binding(settings, action).split('+').last() ==
            QLatin1String("doubleleft"))
            return true;
    return false;
}

QString effective_smart_selection_mode(const ToolSettingsManager* settings)
{
    const QString mode = settings->value(QStringLiteral("smart_selection_mode")).toString();
    if (mode == QLatin1String("off") || mode == QLatin1String("window") || mode == QLatin1String("element"))
        return mode;
    return settings->smart_selection() ? QStringLiteral("window") : QStringLiteral("off");
}

// The parts of the construction, timed one after the other.
class PartTimer {
  public:
    PartTimer() { clock_.start(); }
    void mark(const QString& label, std::optional<double> fixed = std::nullopt)
    {
        const double now = clock_.nsecsElapsed() / 1e6;
        parts_.emplace_back(label, fixed.value_or(now - last_));
        last_ = now;
    }
    void total() { parts_.emplace_back(QStringLiteral("总计"), clock_.nsecsElapsed() / 1e6); }
    QString text() const
    {
        QStringList out;
        for (const auto& [label, ms] : parts_)
            out << QStringLiteral("%1=%2ms").arg(label, QString::number(ms, 'f', 1));
        return out.join(QStringLiteral(" | "));
    }

  private:
    QElapsedTimer clock_;
    double last_ = 0;
    std::vector<std::pair<QString, double>> parts_;
};

} // namespace

const QStringList& finishing_mouse_actions()
{
    // The rows the settings offer, so that every action the user can bind is looked for.
    static const QStringList actions = [] {
        QStringList ids;
        for (const MouseActionSpec& row : capture_mouse_action_specs().rows)
            ids.append(row.id);
        return ids;
    }();
    return actions;
}

ScreenshotWindow::ScreenshotWindow(ToolSettingsManager* settings, const QImage& image, std::optional<QRectF> geometry,
                                   std::shared_ptr<SystemCursor> cursor, EditorSurface* surface, Opening opening)
    : QWidget(surface ? surface : new EditorSurface), settings_(settings ? settings : ToolSettingsManager::instance()),
      surface_(static_cast<EditorSurface*>(parentWidget()))
{
    if (!surface)
        own_surface_ = surface_;
    on_screen_ = opening == Opening::on_screen;
    PartTimer timer;
    if (!image.isNull() && geometry) {
        screenshot_ = image;
        geometry_ = *geometry;
        cursor_ = std::move(cursor);
        timer.mark(QStringLiteral("截屏"), 0.0);
    } else {
        grab_desktop(settings_->capture_include_cursor() ? SystemCursor::grab() : nullptr);
        timer.mark(QStringLiteral("截屏"));
    }
    log_debug(
        {"虚拟桌面: {width}x{height} at ({x}, {y})",
         {{"width", geometry_.width()}, {"height", geometry_.height()}, {"x", geometry_.x()}, {"y", geometry_.y()}}},
        SCREENSHOT_WINDOW_TAG);
    log_debug({"图像尺寸: {width}x{height}", {{"width", screenshot_.width()}, {"height", screenshot_.height()}}},
              SCREENSHOT_WINDOW_TAG);

    // The monitors may have changed since the last session: the surface follows the desktop.
    surface_->attach(this, QRect(static_cast<int>(geometry_.x()), static_cast<int>(geometry_.y()),
                                 static_cast<int>(geometry_.width()), static_cast<int>(geometry_.height())));
    // The manager stacks the window's dialogs below a window it does not keep.
    dialogs_ = new DialogStacking(this);

    build_canvas();
    timer.mark(QStringLiteral("Scene+View"));
    mark_opening(QStringLiteral("canvas"));
    actions_ = std::make_unique<ActionTools>(scene_, settings_, this);
    mask_ = new MaskOverlayWidget(this, scene_->selection_model());
    mask_->setGeometry(rect());
    selection_overlay_ = new SelectionOverlayWidget(this, scene_->selection_item(), scene_->selection_model());
    selection_overlay_->setGeometry(rect());
    selection_overlay_->raise();
    companions_ = std::make_unique<SessionCompanions>(
        this, scene_, view_, settings_, [this] { QTimer::singleShot(0, this, &ScreenshotWindow::close_session); },
        [this](SelectionInfoPanel* panel) {
            return make_selection_features({this, panel, scene_->selection_item(), scene_->selection_model(), mask_,
                                            &actions_->export_service(), settings_});
        });
    if (MagnifierWidget* magnifier = companions_->magnifier())
        set_magnifier(magnifier, {[magnifier] { magnifier->cycle_color_format(); },
                                  [magnifier] { return magnifier->copy_color(); }});
    fullscreen_crosshair_ = settings_->capture_fullscreen_crosshair();
    view_->attach_mask_overlay(fullscreen_crosshair_, mask_);
    timer.mark(QStringLiteral("Action+Mask"));
    mark_opening(QStringLiteral("overlays"));
    timer.total();
    log_debug({"[计时] 初始化完成 | {parts}", {{"parts", timer.text()}}}, SCREENSHOT_WINDOW_TAG);

    connect_scene();
    if (on_screen_)
        install_shortcuts();
    mark_opening(QStringLiteral("wiring"));

    active_ = true;
    if (!on_screen_)
        return;
    gate_ = new InitialSelectionGate(this);
    connect(gate_, &InitialSelectionGate::ready, this, &ScreenshotWindow::on_gate_ready);
    gate_->arm(view_);
}

ScreenshotWindow::~ScreenshotWindow()
{
    try {
        teardown();
    } catch (const std::exception& e) {
        log_exception(e, "销毁截图窗口", true);
    }
    if (EditorSurface* own = own_surface_) {
        setParent(nullptr); // out of the surface before it goes
        delete own;
    }
}

// A session only painted offscreen may be built while a capture waits for its editor: the phases
// of that opening are not its to mark.
void ScreenshotWindow::mark_opening(const QString& phase) const
{
    if (on_screen_)
        EditorOpenTimeline::instance().mark(phase);
}

void ScreenshotWindow::grab_desktop(const std::shared_ptr<SystemCursor>& cursor)
{
    CaptureService service;
    DesktopCapture capture = service.capture_desktop(cursor);
    screenshot_ = std::move(capture.image);
    geometry_ = capture.geometry;
    cursor_ = cursor;
}

void ScreenshotWindow::build_canvas()
{
    scene_ = new CanvasScene(screenshot_, geometry_, true);
    keep_background_image();
    view_ = new CanvasView(scene_, this, double_left_bound(settings_), settings_->cross_tool_selection());
    view_->setGeometry(0, 0, width(), height());
    // The frozen desktop covers the whole view: filling the view with its palette first would
    // only be painted over, and on the first frame it is a whole pass over a new backing store.
    view_->viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    smart_selection_mode_ = effective_smart_selection_mode(settings_);
    smart_selection_enabled_ = smart_selection_mode_ != QLatin1String("off");
    SessionCompanions::prepare_view(view_);
    view_->configure_smart_selection(smart_selection_mode_);
    view_->animate_smart_selection = settings_->smart_selection_animation();
}

void ScreenshotWindow::set_excluded_from_capture(bool exclude)
{
    const char* mode = exclude ? "EXCLUDE" : "NONE";
    if (set_window_excluded_from_capture(native_window()->winId(), exclude))
        log_debug({"SetWindowDisplayAffinity({mode}) 成功", {{"mode", mode}}}, SCREENSHOT_WINDOW_TAG);
    else
        log_debug({"SetWindowDisplayAffinity 失败, GetLastError={error_code}", {{"error_code", last_error()}}},
                  SCREENSHOT_WINDOW_TAG);
}

void ScreenshotWindow::replace_background_image(const QImage& image)
{
    screenshot_ = image;
    if (scene_) {
        scene_->background_item()->set_image(image);
        keep_background_image();
    }
}

// The capture is held once: the background item may keep it in another buffer (an opaque image
// with an alpha channel is shown from an opaque copy), and then the window keeps that one too.
void ScreenshotWindow::keep_background_image()
{
    screenshot_ = scene_->background_item()->image();
}

QWidget* ScreenshotWindow::host_widget()
{
    return view_;
}

void ScreenshotWindow::attach_layer(QWidget* layer)
{
    if (!layer || ended_)
        return;
    layer->setParent(this);
    layer->setGeometry(rect());
    layer->raise();
    if (toolbar_)
        toolbar_->raise();
    layers_.emplace_back(layer);
}

void ScreenshotWindow::install_shortcuts()
{
    shortcuts_ = new ScreenshotShortcutHandler(this, *settings_);
    ShortcutManager::instance()->register_handler(shortcuts_);
}

void ScreenshotWindow::remove_shortcuts()
{
    if (!shortcuts_)
        return;
    ShortcutManager::instance()->unregister_handler(shortcuts_);
    shortcuts_->detach();
    // The manager may be offering it the key that ends the session: freed on a later turn.
    ScreenshotShortcutHandler* handler = std::exchange(shortcuts_, nullptr);
    QTimer::singleShot(0, QCoreApplication::instance(), [handler] { delete handler; });
}

void ScreenshotWindow::on_gate_ready(CanvasView* view)
{
    if (ended_ || !active_ || view != view_)
        return;
    const QCursor shape(fullscreen_crosshair_ ? Qt::BlankCursor : Qt::CrossCursor);
    setCursor(shape);
    previous_focus_ = platform::integration().window_system()->keyboard_focus_window();
    show();
    EditorOpenTimeline::instance().mark(QStringLiteral("map"));
    if (QWindow* native = native_window()->windowHandle())
        native->setCursor(shape);
    activateWindow();
    native_window()->raise();
    setFocus(Qt::ActiveWindowFocusReason);
    EditorOpenTimeline::instance().mark(QStringLiteral("activate"));
    // The toolbar stays hidden until a selection is confirmed: the first frame does not wait
    // for it.
    watch_first_frame(native_window(), view_->viewport(), [this] {
        EditorOpenTimeline::instance().finish(QStringLiteral("first_frame"));
        QTimer::singleShot(0, this, [this] { ensure_toolbar(); });
    });
    reactivate_after(REACTIVATE_MS, QDeadlineTimer(REACTIVATE_LIMIT_MS));
}

// The keyboard is still where it was before the editor opened, or nowhere.
bool ScreenshotWindow::keyboard_stayed_behind() const
{
    const platform::NativeWindow focus = platform::integration().window_system()->keyboard_focus_window();
    return focus == 0 || focus == previous_focus_;
}

// Once more after a moment, against a window manager whose focus change lands late, and again
// while it has still not given the editor the keyboard: on a busy machine it can take the
// requests before the window is mapped and drop them, leaving the keyboard with a window that
// had it before the editor opened, such as the settings window. A dialog or popup opened over the
// editor in the meantime, or any window that took the keyboard since, keeps it.
void ScreenshotWindow::reactivate_after(int delay_ms, QDeadlineTimer deadline)
{
    QTimer::singleShot(delay_ms, this, [this, delay_ms, deadline] {
        if (ended_ || !isVisible() || QApplication::activePopupWidget() || QApplication::activeModalWidget() ||
            dialogs_->has_open_window())
            return;
        const bool first = delay_ms == REACTIVATE_MS;
        if (!first && (isActiveWindow() || !keyboard_stayed_behind()))
            return;
        activateWindow();
        focus_inside(this);
        if (!first)
            platform::integration().window_system()->activate_window(native_window()->winId());
        if (!deadline.hasExpired())
            reactivate_after(std::min(delay_ms * 2, REACTIVATE_MAX_STEP_MS), deadline);
    });
}

void ScreenshotWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (ended_ || !smart_selection_enabled_)
        return;
    initial_smart_selection();
}

void ScreenshotWindow::initial_smart_selection()
{
    SelectionModel* model = scene_->selection_model();
    if (model->is_confirmed())
        return;
    const QPoint pos = QCursor::pos();
    const QRectF rect = view_->smart_selection_rect_at(QPointF(pos));
    if (!(rect.width() > 0) || !(rect.height() > 0))
        return;
    model->set_drawn(true);
    view_->show_selection_candidate(rect, false);
    log_debug({"智能选区初始化: 鼠标位置({x}, {y}) -> 选区{rect}",
               {{"x", pos.x()},
                {"y", pos.y()},
                {"rect",
                 QStringLiteral("(%1, %2, %3, %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())}}},
              SCREENSHOT_WINDOW_TAG);
}

void ScreenshotWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (ended_)
        return;
    for (QWidget* layer :
         {static_cast<QWidget*>(view_), static_cast<QWidget*>(mask_), static_cast<QWidget*>(selection_overlay_)})
        if (layer)
            layer->setGeometry(0, 0, width(), height());
    for (const QPointer<QWidget>& layer : layers_)
        if (layer)
            layer->setGeometry(0, 0, width(), height());
}

QString ScreenshotWindow::mouse_action_for(const QString& button, QMouseEvent* event) const
{
    for (const QString& action : finishing_mouse_actions())
        if (mouse_binding_matches(ToolSettingsManager::mouse_capture_binding(settings_, action), event, button))
            return action;
    return {};
}

bool ScreenshotWindow::editing_text() const
{
    if (!scene_)
        return false;
    // The scene's focus text, also while Qt holds no window of the program active (it can lag
    // behind an editor that holds the keyboard): its view hands it the keys all the same, so
    // they are the text's, never the editor's commands.
    auto* text = dynamic_cast<QGraphicsTextItem*>(scene_->focusItem());
    return text && (text->textInteractionFlags() &
                    (Qt::TextEditable | Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

void ScreenshotWindow::handle_right_click(QMouseEvent* event)
{
    const QString action = mouse_action_for(QStringLiteral("right"), event);
    if (action.isEmpty() || !actions_)
        return;
    if (action == QLatin1String("close") || !editing_text())
        actions_->run_action(action);
}

std::optional<bool> ScreenshotWindow::has_double_click_action(QMouseEvent* event)
{
    return !mouse_action_for(QStringLiteral("doubleleft"), event).isEmpty();
}

bool ScreenshotWindow::handle_double_click(QMouseEvent* event)
{
    if (!actions_)
        return false;
    const QString action = mouse_action_for(QStringLiteral("doubleleft"), event);
    return !action.isEmpty() && actions_->run_action(action);
}

QObject* ScreenshotWindow::end_session()
{
    if (!follow_up_parent_ && active_) {
        follow_up_parent_ = new QObject(this);
        hide();
        emit session_ended();
    }
    return follow_up_parent_ ? follow_up_parent_ : this;
}

void ScreenshotWindow::close_session()
{
    if (!active_)
        return;
    deleteLater();
    teardown();
    schedule_working_set_trim(TRIM_DELAY_MS);
}

void ScreenshotWindow::closeEvent(QCloseEvent* event)
{
    if (!ended_)
        close_session();
    QWidget::closeEvent(event);
}

void ScreenshotWindow::teardown()
{
    if (!active_)
        return;
    active_ = false;
    ended_ = true;
    remove_shortcuts();
    if (gate_)
        gate_->stop();
    // The keyboard goes back while this window is still mapped: unmapping it first would make the
    // server revert the focus to the root, and the window manager's answer to that lands after
    // ours whenever it runs late, taking the focus to its own window instead.
    if (isVisible())
        platform::integration().window_system()->give_keyboard_focus(previous_focus_);
    hide();
    const bool announced = follow_up_parent_ != nullptr;
    try {
        release_resources();
    } catch (...) {
        if (!announced)
            emit session_ended();
        throw;
    }
    if (!announced)
        emit session_ended();
}

void ScreenshotWindow::setVisible(bool visible)
{
    QWidget::setVisible(visible);
    if (surface_)
        surface_->show_with(this, visible);
}

void ScreenshotWindow::release_resources()
{
    set_magnifier(nullptr); // the companions own it
    if (companions_)
        companions_->detach();
    companions_.reset();
    if (excluded_from_capture) {
        set_excluded_from_capture(false);
        excluded_from_capture = false;
    }
    delete follow_up_parent_;
    follow_up_parent_ = nullptr;
    screenshot_ = QImage();
    cursor_.reset();
    actions_.reset();
    magnifier_ = nullptr;
    magnifier_keys_ = {};
    if (Toolbar* toolbar = std::exchange(toolbar_, nullptr)) {
        toolbar->disconnect(this);
        toolbar->panels().disconnect_receiver(this);
        toolbar->watermark().disconnect(this);
        toolbar->panels().hide_settings_panels();
        toolbar->hide();
        toolbar->deleteLater();
    }
    if (view_)
        view_->teardown();
    if (scene_) {
        scene_->disconnect(this);
        scene_->selection_model()->disconnect(this);
        scene_->background_item()->release_caches();
        scene_->background_item()->setPixmap(QPixmap());
        for (QGraphicsItem* item : scene_->items())
            if (auto* pixmap = dynamic_cast<QGraphicsPixmapItem*>(item))
                pixmap->setPixmap(QPixmap());
        scene_->deleteLater();
        scene_ = nullptr;
    }
    if (view_) {
        view_->setScene(nullptr);
        view_->setParent(nullptr);
        view_->deleteLater();
        view_ = nullptr;
    }
    // The log tells the user's sessions apart; a session only painted offscreen is none.
    if (on_screen_)
        log_info("截图会话资源释放完成", SCREENSHOT_WINDOW_TAG);
}

} // namespace velqa
