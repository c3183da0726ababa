#include "longshot/scroll_global_input.h"

#include "core/logger.h"
#include "input/hub/input_hub.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_context.h"
#include "longshot/scroll_preview_card.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velqa {

namespace {

const QString kKeyWatcher = QStringLiteral("stitch");
constexpr unsigned kLeftShift = 0xA0;
constexpr unsigned kRightShift = 0xA1;
constexpr int kShiftWheelStep = 120;

InputHubRect hub_rect(const QRect& rect)
{
    return {rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
}

QString next_mouse_capture_id()
{
    static int counter = 0;
    return QStringLiteral("stitch-mouse-%1").arg(++counter);
}

} // namespace

ScrollGlobalInput::ScrollGlobalInput(ScrollContext& context, ScrollPreviewCard& preview)
    : context_(context), preview_(preview), mouse_capture_id_(next_mouse_capture_id())
{
    const QRect& rect = context_.capture_rect;
    if (QWidget* under = QApplication::widgetAt((rect.left() + rect.right()) / 2, (rect.top() + rect.bottom()) / 2))
        origin_window_ = under->window();
    connect_hub();
}

ScrollGlobalInput::~ScrollGlobalInput() = default;

void ScrollGlobalInput::connect_hub()
{
    try {
        InputHub* hub = InputHub::instance();
        hub_ = hub;
        connections_.push_back(connect(hub, &InputHub::key, this, &ScrollGlobalInput::on_key, Qt::QueuedConnection));
        connections_.push_back(
            connect(hub, &InputHub::mouse_captured, this, &ScrollGlobalInput::on_mouse_captured, Qt::QueuedConnection));
        qApp->installEventFilter(this);
    } catch (const std::exception& e) {
        log_info(LogMessage("[ERROR] 接入全局按键失败: {e}", {{"e", QString::fromUtf8(e.what())}}), kScrollLogTag);
    }
}

void ScrollGlobalInput::stop_watching_windows()
{
    qApp->removeEventFilter(this);
}

void ScrollGlobalInput::disconnect_hub()
{
    if (!hub_)
        return;
    hub_->capture_mouse(mouse_capture_id_, std::nullopt);
    for (const QMetaObject::Connection& connection : connections_)
        disconnect(connection);
    connections_.clear();
    hub_->unwatch_keys(kKeyWatcher);
    hub_ = nullptr;
}

QString ScrollGlobalInput::action_binding(const QString& id) const
{
    // Actions this window cannot run yet get no binding, so no click is ever taken for them.
    return scroll_action_runs(id) ? ToolSettingsManager::mouse_long_binding(context_.settings, id) : QString();
}

bool ScrollGlobalInput::mouse_capture_wanted() const
{
    return context_.stitcher != nullptr && context_.window.isVisible() && !context_.busy() &&
           QApplication::activeModalWidget() == nullptr;
}

// The toolbar, the preview card and any window that would take the click itself stay clickable.
std::vector<InputHubRect> ScrollGlobalInput::mouse_capture_exclusions() const
{
    std::vector<InputHubRect> excluded;
    const QWidget* window = &context_.window;
    const QWidget* toolbar = context_.toolbar;
    const PreviewPanel* preview = preview_.panel();
    const QWidget* active = QApplication::activeWindow();
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget == window || widget == origin_window_.data() || !widget->isVisible())
            continue;
        const bool own = widget == toolbar || widget == preview;
        if (!own && widget != active && !widget->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            continue;
        if (widget == preview)
            excluded.push_back(hub_rect(preview->content_rect().translated(preview->geometry().topLeft())));
        else
            excluded.push_back(hub_rect(widget->geometry()));
    }
    return excluded;
}

void ScrollGlobalInput::update_mouse_capture()
{
    if (!hub_)
        return;
    std::optional<InputHubMouseCapture> capture;
    if (mouse_capture_wanted()) {
        InputHubBindings bindings =
            ScrollMouseBindings::usable_bindings([this](const QString& id) { return action_binding(id); });
        if (!bindings.empty())
            capture =
                InputHubMouseCapture{hub_rect(context_.capture_rect), mouse_capture_exclusions(), std::move(bindings)};
    }
    if (!capture)
        mouse_bindings_.clear();
    hub_->capture_mouse(mouse_capture_id_, capture);
}

void ScrollGlobalInput::schedule_mouse_capture_refresh()
{
    if (!hub_ || refresh_queued_)
        return;
    refresh_queued_ = true;
    QTimer::singleShot(0, this, [this] {
        refresh_queued_ = false;
        update_mouse_capture();
    });
}

// Bursts of window events cost one refresh of the capture's area and exclusions.
bool ScrollGlobalInput::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            schedule_mouse_capture_refresh();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollGlobalInput::on_mouse_captured(const QString& id, const QStringList& modifiers, const QString& button,
                                          bool pressed, int x, int y, qulonglong time)
{
    if (id != mouse_capture_id_ || !mouse_capture_wanted())
        return;
    const std::optional<QString> action =
        mouse_bindings_.on_report(MouseReport{button, pressed, QPoint(x, y), modifiers, time}, context_.capture_rect,
                                  [this](const QString& binding_id) { return action_binding(binding_id); });
    if (action)
        context_.frame.handle_action(*action);
}

void ScrollGlobalInput::start_key_watch()
{
    if (!hub_)
        return;
    shift_down_ = false;
    hub_->watch_keys(kKeyWatcher, {kLeftShift, kRightShift});
    log_debug(LogMessage("[OK] 键盘监听器已启动（横向模式，按Shift触发）"), kScrollLogTag);
}

void ScrollGlobalInput::stop_key_watch()
{
    if (!hub_)
        return;
    hub_->unwatch_keys(kKeyWatcher);
    log_debug(LogMessage("[OK] 键盘监听器已停止"), kScrollLogTag);
}

// In horizontal mode each Shift press scrolls the page one notch to the right; the change watch
// then takes the frame.
void ScrollGlobalInput::on_key(const QString& watcher, int vk, bool pressed)
{
    if (context_.busy() || watcher != kKeyWatcher || !context_.horizontal())
        return;
    if (vk != int(kLeftShift) && vk != int(kRightShift))
        return;
    if (!pressed) {
        shift_down_ = false;
        return;
    }
    if (shift_down_)
        return;
    shift_down_ = true;
    log_debug(LogMessage("⌨️ 检测到Shift按下，往右滚一格"), kScrollLogTag);
    send_wheel(kShiftWheelStep, true);
    log_debug(LogMessage("[OK] 发送横向滚动指令: 向右滚动 {amount} 格", {{"amount", 1}}), kScrollLogTag);
}

} // namespace velqa
