#include "app/clipboard_entries.h"

#include "app/app_context.h"
#include "app/capture_triggers.h"
#include "app/clipboard_monitor.h"
#include "app/guarded_step.h"
#include "app/settings_window.h"
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/manage/manage_dialog.h"
#include "core/logger.h"
#include "platform/integration.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QWindow>

#include <exception>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("Clipboard");
const char* const kTrayContext = "MainApp";

} // namespace

ClipboardEntries::ClipboardEntries(AppContext& app, CaptureTriggers& capture, SettingsWindowWiring& settings_window)
    : app_(app), capture_(capture), settings_window_(settings_window)
{
    app.warm_ups.add(
        WarmUpStepId::set_clipboard_monitoring_enabled,
        [this] { set_monitoring_enabled(app_.settings->clipboard_enabled()); },
        [&app] { return app.settings->preload_clipboard(); });
    app.ends.add(EndStepId::close_clipboard_window, [this] { close_window(); });
    app.ends.add(EndStepId::stop_clipboard_monitoring, [this] { stop_monitoring(); });
    app.ends.add(EndStepId::delete_clipboard_window, [this] { delete_window(); });
}

ClipboardEntries::~ClipboardEntries() = default;

void ClipboardEntries::start_monitor()
{
    // The receivers run on the listener's thread: they only queue to the GUI thread.
    monitor_ = std::make_unique<ClipboardMonitor>(
        app_.platform.clipboard(),
        [this](const clipboard::ClipboardItem& item) {
            QMetaObject::invokeMethod(
                this, [this, item] { emit item_received(item); }, Qt::QueuedConnection);
        },
        [this](const clipboard::CopyRefusal& refusal) {
            QMetaObject::invokeMethod(
                this, [this, refusal] { tell_refusal(refusal); }, Qt::QueuedConnection);
        });
    connect(this, &ClipboardEntries::item_received, this, &ClipboardEntries::forward_item);
    // What the store says of itself (a history it could not open, copies it cannot save) goes to
    // the tray like a refused copy; it may come on any thread.
    clipboard::set_store_notice_receiver([this](const QString& text) {
        QMetaObject::invokeMethod(
            this, [this, text] { emit copy_refused(text); }, Qt::QueuedConnection);
    });
    app_.ends.add(EndStepId::delete_clipboard_monitor, [this] { delete_monitor(); });
}

bool ClipboardEntries::set_monitoring_enabled(bool enable)
{
    return monitor_->set_enabled(enable);
}

bool ClipboardEntries::monitoring() const
{
    return monitor_ && monitor_->is_running();
}

void ClipboardEntries::set_recording(bool on)
{
    app_.settings->set_value(QStringLiteral("clipboard_enabled"), on);
    set_monitoring_enabled(on);
    emit recording_changed();
}

void ClipboardEntries::reshow_manage_dialog()
{
    clipboard::ManageDialog* old = clipboard::ManageDialog::existing_instance();
    if (!old)
        return;
    clipboard::ClipboardManager* store = old->store();
    // A hidden dialog is simply dropped; the next request builds it in the new language and scale.
    if (!clipboard::ManageDialog::destroy_instance())
        return;
    clipboard::ManageDialog* dialog = clipboard::ManageDialog::instance(store);
    if (window_)
        window_->connect_manage_dialog(dialog);
    dialog->show_and_raise();
}

void ClipboardEntries::forward_item(const clipboard::ClipboardItem& item)
{
    if (window_)
        emit window_->new_item_received(item);
}

void ClipboardEntries::tell_refusal(const clipboard::CopyRefusal& refusal)
{
    QString text;
    if (refusal.too_late) {
        text = velqa::tr("Not kept in the clipboard history: the copied data did not arrive within %1 seconds",
                         kTrayContext)
                   .arg(refusal.limit / 1000);
    } else {
        text = refusal.format == QLatin1String("CF_UNICODETEXT")
                   ? velqa::tr("Not kept in the clipboard history: the copied text is %1, more than the %2 it holds",
                               kTrayContext)
                   : velqa::tr("Not kept in the clipboard history: the copied data is %1, more than the %2 the "
                               "history holds",
                               kTrayContext);
        text = text.arg(clipboard::format_byte_size(refusal.size), clipboard::format_byte_size(refusal.limit));
    }
    emit copy_refused(text);
}

void ClipboardEntries::toggle_window()
{
    if (app_.preparing_update)
        return;
    try {
        if (window_ && window_->isVisible()) {
            window_->close();
            return;
        }
        if (!window_) {
            window_ = new clipboard::ClipboardWindow();
            connect(window_, &clipboard::ClipboardWindow::settings_requested, &settings_window_,
                    &SettingsWindowWiring::open_clipboard_page);
        }
        ScreenshotWindow* screenshot_window = capture_.screenshot_window();
        if (screenshot_window && screenshot_window->session_running()) {
            // Over the editor, and clear of the text being typed there.
            window_->winId();
            QWidget* editor = screenshot_window->window();
            editor->winId();
            window_->windowHandle()->setTransientParent(editor->windowHandle());
            window_->set_avoid_rect(screenshot_window->text_edit_global_rect());
        }
        window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
        window_->show();
        window_->raise();
        window_->activateWindow();
        log_debug(LogMessage("剪切板窗口已打开"), kTag);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("打开剪切板窗口失败"), true);
    }
}

clipboard::ClipboardWindow* ClipboardEntries::window() const
{
    return window_;
}

clipboard::ClipboardManager* ClipboardEntries::open_store() const
{
    clipboard::ClipboardManager* manager = monitor_ ? monitor_->manager() : nullptr;
    return manager && manager->is_available() ? manager : nullptr;
}

void ClipboardEntries::close_window()
{
    if (window_)
        window_->close();
}

void ClipboardEntries::stop_monitoring()
{
    if (clipboard::ClipboardManager* store = open_store())
        store->stop_monitoring();
}

void ClipboardEntries::delete_window()
{
    delete window_;
}

void ClipboardEntries::delete_monitor()
{
    clipboard::set_store_notice_receiver({});
    monitor_.reset();
}

} // namespace velqa
