/*
 * Runs one scrolling capture from opening to result. The constructor builds the parts over one
 * shared context; showing the window prepares it for capture and schedules the first frame, and
 * mouse and key events go to the edge part before Qt's defaults. Toolbar buttons and mouse actions
 * look up the same command table, whose rows call the window or its parts. A session ends through
 * finish() or a plain close, and both meet in teardown(), which does its work once. The current
 * session is found through a property on qApp.
 */
#include "longshot/scroll_capture_window.h"

#include "core/logger.h"
#include "core/window_helpers.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_auto_scroll.h"
#include "longshot/scroll_controls.h"
#include "longshot/scroll_edge_extension.h"
#include "longshot/scroll_frame_source.h"
#include "longshot/scroll_global_input.h"
#include "longshot/scroll_hand_over.h"
#include "longshot/scroll_output.h"
#include "longshot/scroll_preview_card.h"
#include "longshot/scroll_stitch_driver.h"
#include "longshot/scroll_window_placement.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace velqa {

namespace {

constexpr const char* kWindowProperty = "_scroll_window";
constexpr int kFirstFrameDelayMs = 100;

} // namespace

ScrollCaptureWindow::ScrollCaptureWindow(const QRect& rect, QWidget* parent, ToolSettingsManager* settings)
    : QWidget(parent), context_(*this, settings, *this, rect)
{
    make_parts();
}

ScrollCaptureWindow::~ScrollCaptureWindow()
{
    teardown();
}

// Unmanaged on X11: a window manager's frame around the window would take the input that the
// window's own input region lets through.
void ScrollCaptureWindow::set_up_window()
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // close() now also schedules the deletion, so callers must not use the window once control is
    // back in the event loop.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without tracking, moves arrive only while a button is down, and the resize cursor over an
    // extendable edge would not appear on hover.
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    // The frame lies wholly outside the captured pixels. Qt holds back move and resize events for
    // a window not yet shown, so place_companions() is not reached before controls_ exists.
    setGeometry(context_.capture_rect.adjusted(-kBorder, -kBorder, kBorder, kBorder));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);
    content_ = new QWidget(this);
    content_->setFixedSize(context_.capture_rect.size());
    layout->addWidget(content_);
}

// Each part takes the parts it calls, all made before it; the preview card, which most of them
// tell, is made first and shows once the toolbar it is placed beside is there.
void ScrollCaptureWindow::make_parts()
{
    preview_ = std::make_unique<ScrollPreviewCard>(context_);
    stitching_ = std::make_unique<ScrollStitchDriver>(context_, *preview_);
    frames_ = std::make_unique<ScrollFrameSource>(context_);
    auto_scroll_ = std::make_unique<ScrollAutoScroll>(context_, *frames_, *preview_);
    // Has to come before ScrollControls, which places the toolbar from the window's geometry as
    // soon as it is constructed.
    set_up_window();
    placement_ = std::make_unique<ScrollWindowPlacement>(context_, *preview_);
    input_ = std::make_unique<ScrollGlobalInput>(context_, *preview_);
    edges_ = std::make_unique<ScrollEdgeExtension>(context_, *stitching_, *frames_, *input_, *placement_, *preview_);
    output_ = std::make_unique<ScrollOutput>(context_, *frames_, *input_, *preview_);
    hand_over_ = std::make_unique<ScrollHandOver>(context_, *output_, *preview_);
    controls_ = std::make_unique<ScrollControls>(context_);
    connect_toolbar();
    preview_->open();
}

void ScrollCaptureWindow::connect_toolbar()
{
    FloatingToolbar* toolbar = context_.toolbar;
    // A button runs the window's command row that answers it, the one its mouse binding runs.
    toolbar->set_button_commands({.run = [this](const QString& button) { run_scroll_button(*this, button); },
                                  .face = [](const QString& button) { return scroll_button_face(button); }});
}

void ScrollCaptureWindow::choose_crop()
{
    context_.toolbar->open_crop_menu([this](const QString& side) { stitching_->crop(side); });
}

ScrollOutput& ScrollCaptureWindow::output() const
{
    return *output_;
}

ScrollHandOver& ScrollCaptureWindow::hand_over() const
{
    return *hand_over_;
}

ScrollAutoScroll& ScrollCaptureWindow::auto_scroll() const
{
    return *auto_scroll_;
}

void ScrollCaptureWindow::handle_action(const QString& id)
{
    run_scroll_mouse_command(*this, id);
}

void ScrollCaptureWindow::cancel()
{
    finish(ScrollResult::cancelled());
}

// ---- what the parts ask ------------------------------------------------------------------------

void ScrollCaptureWindow::stop_and_capture()
{
    // An unfinished edge drag is rolled back first, so the window and capture_rect agree again
    // before the last frame is asked for.
    edges_->cancel(true);
    context_.scroller->stop(QStringLiteral("user"));
    context_.scroller->capture_now();
    frames_->take_final_frame();
}

void ScrollCaptureWindow::follow_rect(const QRect& rect)
{
    content_->setFixedSize(rect.size());
    // Applies the new content size to the layout now; with the old minimum size still in force,
    // setGeometry() could not shrink the window back after a drag is cancelled.
    layout()->activate();
    setGeometry(rect.adjusted(-kBorder, -kBorder, kBorder, kBorder));
}

void ScrollCaptureWindow::finish(const ScrollResult& result)
{
    if (!result.kept) {
        log_info(LogMessage("[ERROR] 取消长截图"), kScrollLogTag);
        context_.frame_count = 0;
        teardown();
        emit cancelled();
        close();
        return;
    }
    // A written file ends a frozen session: the teardown finds nothing held by the save.
    context_.modes.saving = false;
    teardown();
    // The window is off the screen before hand_on runs, and finished() follows it, so listeners
    // are told once the result has been passed on.
    hide();
    if (result.hand_on)
        result.hand_on();
    emit finished();
    close();
}

// Starts the stitching over in place, keeping the window, the parts and the current rectangle. An
// edge drag and automatic scrolling are stopped before the direction changes, and the new first
// frame is requested only after the stitcher, scroller, count and preview have been reset.
void ScrollCaptureWindow::turn_direction()
{
    edges_->cancel(true);
    context_.scroller->stop(QStringLiteral("user"));
    ++context_.revision;
    preview_->keep_hint_until(-1);
    // Extensions made so far are taken into base_rect, so the new direction starts from the
    // rectangle as it now stands.
    context_.base_rect = context_.capture_rect;
    context_.direction = context_.horizontal() ? QStringLiteral("vertical") : QStringLiteral("horizontal");
    context_.toolbar->set_direction(context_.direction);
    const bool horizontal = context_.horizontal();
    log_debug(LogMessage(horizontal ? "🔄 切换到横向截图模式" : "🔄 切换到竖向截图模式"), kScrollLogTag);
    stitching_->restart_for_direction();
    context_.scroller->reset_direction();
    context_.frame_count = 0;
    preview_->reset();
    // Until these are set again hit_edge() finds no edge to drag.
    context_.can_extend_start = false;
    context_.can_extend_end = false;
    frames_->capture_now();
    preview_->refresh();
    if (horizontal)
        input_->start_key_watch();
    else
        input_->stop_key_watch();
}

// Reached from finish(), closeEvent() and the destructor, often more than once for one window. The
// flag is set before the first step, so a nested or later call returns at once.
void ScrollCaptureWindow::teardown()
{
    if (context_.modes.torn_down)
        return;
    context_.modes.torn_down = true;
    input_->stop_watching_windows();
    // Runs while the stitcher can still be told to discard a prepared extension, hence before
    // shutdown(); false keeps it from restarting the watch that is about to be stopped.
    edges_->cancel(false);
    ++context_.revision;
    frames_->stop_watch();
    context_.scroller->stop_by_user();
    context_.frame_count = 0;
    stitching_->shutdown();
    // Works on the toolbar and the preview panel too, so it precedes their closing.
    set_own_windows_excluded(false);
    controls_->close();
    preview_->close();
    frames_->stop();
    placement_->stop();
    input_->disconnect_hub();
}

void ScrollCaptureWindow::place_companions()
{
    preview_->place();
    controls_->place();
}

// ---- window ------------------------------------------------------------------------------------

void ScrollCaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = context_.scroller->is_running() ? QColor(0x52, 0xC4, 0x1A) : QColor(0x00, 0x78, 0xD7);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    // The 3 pixel pen is centred on the rectangle: in a 200 wide window the right line lies at x
    // 198 and covers 196.5 to 199.5, so it is not cut off.
    painter.drawRect(QRectF(1, 1, width() - 3, height() - 3));
}

void ScrollCaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_input_region();
    // Comes before the first frame is due, so that border, toolbar and preview are kept out of the
    // captured pixels.
    set_own_windows_excluded(true);
    placement_->on_shown();
    QTimer::singleShot(kFirstFrameDelayMs, this, [this] { frames_->take_first_frame(); });
}

void ScrollCaptureWindow::closeEvent(QCloseEvent* event)
{
    // A close that did not come through finish() still releases the session here, but emits
    // neither finished() nor cancelled().
    teardown();
    QWidget::closeEvent(event);
}

void ScrollCaptureWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    place_companions();
}

void ScrollCaptureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply_input_region();
    place_companions();
}

void ScrollCaptureWindow::mousePressEvent(QMouseEvent* event)
{
    if (!edges_->press(event))
        QWidget::mousePressEvent(event);
}

void ScrollCaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!edges_->move(event))
        QWidget::mouseMoveEvent(event);
}

void ScrollCaptureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!edges_->release(event))
        QWidget::mouseReleaseEvent(event);
}

void ScrollCaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (!edges_->key(event))
        QWidget::keyPressEvent(event);
}

// Only the border takes the mouse; clicks and the wheel inside reach the application below.
void ScrollCaptureWindow::apply_input_region()
{
    // winId() would force the native window into being; showEvent() calls again once it exists.
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (platform::integration().window_system()->set_input_region(winId(), platform::border_rects(size(), kBorder)) ==
        platform::kErrorSuccess)
        log_debug(LogMessage("[OK] 窗口已设置为鼠标穿透模式"), kScrollLogTag);
}

void ScrollCaptureWindow::set_own_windows_excluded(bool excluded)
{
    // Null widgets and those without a native window are passed over, since winId() would create
    // one.
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(context_.toolbar),
                            static_cast<QWidget*>(preview_->panel())})
        if (widget != nullptr && widget->testAttribute(Qt::WA_WState_Created))
            set_window_excluded_from_capture(widget->winId(), excluded);
}

// ---- opening -----------------------------------------------------------------------------------

ScrollCaptureWindow* current_scroll_capture()
{
    return qobject_cast<ScrollCaptureWindow*>(qApp->property(kWindowProperty).value<QObject*>());
}

ScrollCaptureWindow* open_scroll_capture(const QRect& rect, ToolSettingsManager* settings)
{
    // A rectangle from x -50, 51 wide, on a desktop starting at 0 keeps one column and is refused.
    const QRect clipped = rect.intersected(virtual_desktop_geometry());
    if (clipped.width() < 2 || clipped.height() < 2)
        return nullptr;
    // closeEvent() tears the old session down during this call, but the object itself is deleted
    // later from the event loop.
    if (ScrollCaptureWindow* open = current_scroll_capture())
        open->close();
    auto* window = new ScrollCaptureWindow(clipped, nullptr, settings);
    qApp->setProperty(kWindowProperty, QVariant::fromValue<QObject*>(window));
    QObject::connect(window, &QObject::destroyed, qApp, [window] {
        // The old window's destroyed signal can arrive after the property names its successor; the
        // comparison keeps that entry. The pointer is only compared, never followed.
        if (qApp->property(kWindowProperty).value<QObject*>() == window)
            qApp->setProperty(kWindowProperty, QVariant());
        schedule_working_set_trim(1000);
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

namespace {

using Window = ScrollCaptureWindow;
using State = NoCommandState;

// The toolbar's buttons in its order, then what only a mouse binding runs.
const ScrollCommand COMMANDS[] = {
    {.id = "direction", .button = "direction", .run = taken<[](Window& w, const State&) { w.turn_direction(); }>},
    {.id = "auto_scroll",
     .button = "auto_scroll",
     .run = taken<[](Window& w, const State&) { w.auto_scroll().toggle(); }>},
    {.id = "crop", .button = "crop", .run = taken<[](Window& w, const State&) { w.choose_crop(); }>},
    {.id = "save",
     .mouse = "save",
     .button = "save",
     .run = taken<[](Window& w, const State&) { w.output().save_with_dialog(); }>},
    {.id = "recognize_text",
     .button = "recognize_text",
     .run = taken<[](Window& w, const State&) { w.hand_over().recognize_text(); }>},
    {.id = "translate",
     .button = "translate",
     .run = taken<[](Window& w, const State&) { w.hand_over().translate(); }>},
    {.id = "cancel", .mouse = "close", .button = "cancel", .run = taken<[](Window& w, const State&) { w.cancel(); }>},
    {.id = "pin",
     .mouse = "pin",
     .button = "pin",
     .run = taken<[](Window& w, const State&) { w.hand_over().pin_result(); }>},
    {.id = "finish",
     .mouse = "copy",
     .button = "finish",
     .run = taken<[](Window& w, const State&) { w.output().finish(); }>},
    {.id = "quick_save", .mouse = "quick_save", .run = taken<[](Window& w, const State&) { w.output().quick_save(); }>},
};

} // namespace

std::span<const ScrollCommand> scroll_commands()
{
    return COMMANDS;
}

bool run_scroll_button(ScrollCaptureWindow& window, QStringView button)
{
    return run_command_button(scroll_commands(), button, window, State{}, State{});
}

std::optional<CommandButtonFace> scroll_button_face(QStringView button)
{
    return command_button_face(scroll_commands(), button, State{}, {});
}

bool run_scroll_mouse_command(ScrollCaptureWindow& window, QStringView action)
{
    // Matches on the mouse name, not the id: "copy" runs the finish row and "close" the cancel
    // row, while "direction" has no mouse name and gives false.
    const ScrollCommand* row = find_mouse_command(scroll_commands(), action);
    return row && row->run(window, State{});
}

QStringList scroll_button_faults(const QStringList& buttons)
{
    return command_button_faults(scroll_commands(), buttons);
}

bool scroll_action_runs(const QString& id)
{
    return find_mouse_command(scroll_commands(), id) != nullptr;
}

} // namespace velqa
