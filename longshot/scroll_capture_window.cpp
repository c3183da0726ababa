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
    : QWidget(parent), context_(*this, settings, *this, rect), parts_(context_)
{
    parts_.stitching = std::make_unique<ScrollStitchDriver>(parts_);
    parts_.auto_scroll = std::make_unique<ScrollAutoScroll>(parts_);
    parts_.frames = std::make_unique<ScrollFrameSource>(parts_);
    set_up_window();
    parts_.edges = std::make_unique<ScrollEdgeExtension>(parts_);
    parts_.input = std::make_unique<ScrollGlobalInput>(parts_);
    parts_.output = std::make_unique<ScrollOutput>(parts_);
    parts_.hand_over = std::make_unique<ScrollHandOver>(parts_);
    parts_.controls = std::make_unique<ScrollControls>(parts_);
    parts_.preview = std::make_unique<ScrollPreviewCard>(parts_);
    parts_.placement = std::make_unique<ScrollWindowPlacement>(parts_);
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
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::StrongFocus);
    setGeometry(context_.capture_rect.adjusted(-kBorder, -kBorder, kBorder, kBorder));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kBorder, kBorder, kBorder, kBorder);
    layout->setSpacing(0);
    content_ = new QWidget(this);
    content_->setFixedSize(context_.capture_rect.size());
    layout->addWidget(content_);
}

ScrollOutput& ScrollCaptureWindow::output() const
{
    return *parts_.output;
}

ScrollHandOver& ScrollCaptureWindow::hand_over() const
{
    return *parts_.hand_over;
}

ScrollAutoScroll& ScrollCaptureWindow::auto_scroll() const
{
    return *parts_.auto_scroll;
}

void ScrollCaptureWindow::handle_action(const QString& id)
{
    parts_.output->run(id);
}

// ---- what the parts ask ------------------------------------------------------------------------

void ScrollCaptureWindow::stop_and_capture()
{
    parts_.edges->cancel(true);
    context_.scroller->stop(QStringLiteral("user"));
    context_.scroller->capture_now();
    parts_.frames->take_final_frame();
}

void ScrollCaptureWindow::follow_rect(const QRect& rect)
{
    content_->setFixedSize(rect.size());
    layout()->activate();
    setGeometry(rect.adjusted(-kBorder, -kBorder, kBorder, kBorder));
}

void ScrollCaptureWindow::close_finished()
{
    emit finished();
    close();
}

void ScrollCaptureWindow::cancel()
{
    log_info(LogMessage("[ERROR] 取消长截图"), kScrollLogTag);
    context_.frame_count = 0;
    teardown();
    emit cancelled();
    close();
}

void ScrollCaptureWindow::teardown()
{
    if (context_.modes.torn_down)
        return;
    context_.modes.torn_down = true;
    parts_.input->stop_watching_windows();
    parts_.edges->cancel(false);
    ++context_.revision;
    parts_.frames->stop_watch();
    context_.scroller->stop_by_user();
    context_.frame_count = 0;
    parts_.stitching->shutdown();
    set_own_windows_excluded(false);
    parts_.controls->close();
    parts_.preview->close();
    parts_.frames->stop();
    parts_.placement->stop();
    parts_.input->disconnect_hub();
}

// ---- window ------------------------------------------------------------------------------------

void ScrollCaptureWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor colour = context_.scroller->is_running() ? QColor(0x52, 0xC4, 0x1A) : QColor(0x00, 0x78, 0xD7);
    painter.setPen(QPen(colour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(1, 1, width() - 3, height() - 3));
}

void ScrollCaptureWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    apply_input_region();
    set_own_windows_excluded(true);
    parts_.placement->on_shown();
    QTimer::singleShot(kFirstFrameDelayMs, this, [this] { parts_.frames->take_first_frame(); });
}

void ScrollCaptureWindow::closeEvent(QCloseEvent* event)
{
    teardown();
    QWidget::closeEvent(event);
}

void ScrollCaptureWindow::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    parts_.placement->place_companions();
}

void ScrollCaptureWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    apply_input_region();
    parts_.placement->place_companions();
}

void ScrollCaptureWindow::mousePressEvent(QMouseEvent* event)
{
    if (!parts_.edges->press(event))
        QWidget::mousePressEvent(event);
}

void ScrollCaptureWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!parts_.edges->move(event))
        QWidget::mouseMoveEvent(event);
}

void ScrollCaptureWindow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!parts_.edges->release(event))
        QWidget::mouseReleaseEvent(event);
}

void ScrollCaptureWindow::keyPressEvent(QKeyEvent* event)
{
    if (!parts_.edges->key(event))
        QWidget::keyPressEvent(event);
}

// Only the border takes the mouse; clicks and the wheel inside reach the application below.
void ScrollCaptureWindow::apply_input_region()
{
    if (!testAttribute(Qt::WA_WState_Created))
        return;
    if (platform::integration().window_system()->set_input_region(winId(), platform::border_rects(size(), kBorder)) ==
        platform::kErrorSuccess)
        log_debug(LogMessage("[OK] 窗口已设置为鼠标穿透模式"), kScrollLogTag);
}

void ScrollCaptureWindow::set_own_windows_excluded(bool excluded)
{
    for (QWidget* widget : {static_cast<QWidget*>(this), static_cast<QWidget*>(context_.toolbar),
                            static_cast<QWidget*>(parts_.preview->panel())})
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
    const QRect clipped = rect.intersected(virtual_desktop_geometry());
    if (clipped.width() < 2 || clipped.height() < 2)
        return nullptr;
    if (ScrollCaptureWindow* open = current_scroll_capture())
        open->close();
    auto* window = new ScrollCaptureWindow(clipped, nullptr, settings);
    qApp->setProperty(kWindowProperty, QVariant::fromValue<QObject*>(window));
    QObject::connect(window, &QObject::destroyed, qApp, [window] {
        if (qApp->property(kWindowProperty).value<QObject*>() == window)
            qApp->setProperty(kWindowProperty, QVariant());
        schedule_working_set_trim(1000);
    });
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

} // namespace velqa
