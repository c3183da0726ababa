#include "clipboard/paste/paste_handover.h"

#include "clipboard/paste/selection_paste.h"

#include "core/logger.h"
#include "input/hub/input_hub.h"
#include "platform/foreground_windows.h"
#include "platform/integration.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace velqa::clipboard {

namespace {

const QString kPasteHandoverTag = QStringLiteral("Clipboard");
const QString kWatcher = QStringLiteral("clipboard");
constexpr int kMaxActivationAttempts = 10;
constexpr int kActivationRetryMs = 20;
constexpr int kPlainSettleMs = 50;
constexpr int kRichSettleMs = 150;

// Windows virtual keys.
constexpr unsigned kVkShift = 0x10;
constexpr unsigned kVkControl = 0x11;
constexpr unsigned kVkAlt = 0x12;
constexpr unsigned kVkLeftWin = 0x5B;
constexpr unsigned kVkRightWin = 0x5C;
constexpr unsigned kHeldModifiers[] = {kVkControl, kVkShift, kVkAlt, kVkLeftWin, kVkRightWin};

std::shared_ptr<platform::ForegroundWindows> windows()
{
    return platform::integration().foreground_windows();
}

void hand_foreground_to(platform::ForegroundWindows& service, WindowHandle window)
{
    if (service.is_minimised(window))
        service.restore(window);
    // Input queues are not shared between programs here: there is nothing to attach.
    service.activate(window);
}

} // namespace

ForegroundWindowTracker::ForegroundWindowTracker(QObject* parent) : QObject(parent) {}

ForegroundWindowTracker::~ForegroundWindowTracker()
{
    stop();
}

const QSet<QString>& excluded_target_classes()
{
    static const QSet<QString> classes = {
        QStringLiteral("Shell_TrayWnd"), QStringLiteral("NotifyIconOverflowWindow"),
        QStringLiteral("TrayNotifyWnd"), QStringLiteral("Progman"),
        QStringLiteral("WorkerW"),
    };
    return classes;
}

bool ForegroundWindowTracker::accepts_window(WindowHandle window) const
{
    if (window == 0)
        return false;
    auto service = windows();
    if (!service->is_live(window) || service->refuses_activation(window))
        return false;
    if (excluded_target_classes().contains(service->class_name(window)))
        return false;
    return !(ignore_filter && ignore_filter(static_cast<quintptr>(window)));
}

bool ForegroundWindowTracker::update_target(WindowHandle window)
{
    if (window == target_ || !accepts_window(window))
        return false;
    target_ = window;
    log_debug({"粘贴目标更新为 {hwnd} ({cls})",
               {{"hwnd", QVariant::fromValue<quint64>(window)}, {"cls", window_class_name(window)}}},
              kPasteHandoverTag);
    return true;
}

WindowHandle ForegroundWindowTracker::target() const
{
    return is_live_window(target_) ? target_ : 0;
}

void ForegroundWindowTracker::start()
{
    update_target(windows()->foreground());
    if (tracking_)
        return;
    InputHub* hub = InputHub::instance();
    connection_ = connect(
        hub, &InputHub::foreground, this,
        [this](quintptr window) {
            if (tracking_)
                update_target(window);
        },
        Qt::QueuedConnection);
    hub->watch_foreground(kWatcher);
    tracking_ = true;
}

bool ForegroundWindowTracker::stop()
{
    if (!tracking_)
        return false;
    tracking_ = false;
    if (InputHub* hub = InputHub::existing())
        hub->unwatch_foreground(kWatcher);
    return disconnect(connection_);
}

int paste_settle_delay_ms(const QMimeData* data)
{
    if (!data || !data->hasText())
        return kPlainSettleMs;
    const bool rich = data->hasHtml() || data->hasFormat(QStringLiteral("text/rtf")) ||
                      data->hasFormat(QStringLiteral("application/rtf"));
    return rich ? kRichSettleMs : kPlainSettleMs;
}

int paste_settle_delay_ms()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return paste_settle_delay_ms(clipboard ? clipboard->mimeData() : nullptr);
}

void paste_to_target(WindowHandle target)
{
    if (target != 0) {
        activate_and_paste(target, 0);
        return;
    }
    if (!foreground_is_own_process())
        send_paste_keys();
}

bool target_pastes_selection(WindowHandle target)
{
    auto service = windows();
    return service->paste_chord(target != 0 ? target : service->foreground()).pastes_selection;
}

void activate_and_paste(WindowHandle target, int attempt)
{
    auto service = windows();
    if (service->foreground() == target) {
        send_paste_keys();
        return;
    }
    if (attempt < kMaxActivationAttempts) {
        hand_foreground_to(*service, target);
        QTimer::singleShot(kActivationRetryMs, QCoreApplication::instance(),
                           [target, attempt] { activate_and_paste(target, attempt + 1); });
        return;
    }
    const QVariant hwnd = QVariant::fromValue<quint64>(target);
    if (foreground_is_own_process()) {
        log_debug({"目标窗口 {hwnd} 未切到前台，放弃本次补按键", {{"hwnd", hwnd}}}, kPasteHandoverTag);
        return;
    }
    log_debug({"目标窗口 {hwnd} 未切到前台，按当前焦点粘贴", {{"hwnd", hwnd}}}, kPasteHandoverTag);
    send_paste_keys();
}

void send_paste_keys()
{
    auto service = windows();
    const WindowHandle foreground = service->foreground();
    const platform::PasteChord chord = service->paste_chord(foreground);
    // Keys that type the selection would otherwise type whatever it held before: a line a shell
    // may run at once.
    if (chord.pastes_selection && !hand_clipboard_to_selection())
        return;
    for (unsigned key : kHeldModifiers)
        if (service->key_is_down(key))
            service->send_key(key, false);
    service->send_key(chord.modifier, true);
    service->send_key(chord.key, true);
    service->send_key(chord.key, false);
    service->send_key(chord.modifier, false);
    log_debug({"粘贴按键已发往 {hwnd}", {{"hwnd", QVariant::fromValue<quint64>(foreground)}}}, kPasteHandoverTag);
}

bool bring_window_to_foreground(WindowHandle window)
{
    if (window == 0)
        return false;
    auto service = windows();
    if (service->is_minimised(window))
        service->restore(window);
    return service->activate(window);
}

bool is_live_window(WindowHandle window)
{
    return window != 0 && windows()->is_live(window);
}

QString window_class_name(WindowHandle window)
{
    return windows()->class_name(window);
}

std::optional<qint64> window_process_id(WindowHandle window)
{
    return windows()->process_id(window);
}

bool foreground_is_own_process()
{
    const WindowHandle foreground = windows()->foreground();
    if (foreground == 0)
        return false;
    return window_process_id(foreground) == QCoreApplication::applicationPid();
}

} // namespace velqa::clipboard
