// MainApp's clipboard-history entries: monitoring on and off, the tray's recording switch, and
// the history window that the "Clipboard" hotkey and tray row switch.
#include "app/clipboard_monitor.h"
#include "app/main_app.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/manage/manage_dialog.h"
#include "core/logger.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"

#include <QWindow>

#include <exception>

namespace velqa {

namespace {

const QString kTag = QStringLiteral("Clipboard");

} // namespace

bool MainApp::set_clipboard_monitoring_enabled(bool enable)
{
    return clipboard_monitor_->set_enabled(enable);
}

void MainApp::set_clipboard_recording(bool on)
{
    settings_->set_value(QStringLiteral("clipboard_enabled"), on);
    set_clipboard_monitoring_enabled(on);
    refresh_tray();
}

void MainApp::reshow_manage_dialog()
{
    clipboard::ManageDialog* old = clipboard::ManageDialog::existing_instance();
    if (!old)
        return;
    clipboard::ClipboardManager* store = old->store();
    // A hidden dialog is simply dropped; the next request builds it in the new language and scale.
    if (!clipboard::ManageDialog::destroy_instance())
        return;
    clipboard::ManageDialog* dialog = clipboard::ManageDialog::instance(store);
    if (clipboard_window_)
        clipboard_window_->connect_manage_dialog(dialog);
    dialog->show_and_raise();
}

void MainApp::forward_clipboard_item(const clipboard::ClipboardItem& item)
{
    if (clipboard_window_)
        emit clipboard_window_->new_item_received(item);
}

void MainApp::toggle_clipboard_window()
{
    if (preparing_update_)
        return;
    try {
        if (clipboard_window_ && clipboard_window_->isVisible()) {
            clipboard_window_->close();
            return;
        }
        if (!clipboard_window_) {
            clipboard_window_ = new clipboard::ClipboardWindow();
            connect(clipboard_window_, &clipboard::ClipboardWindow::settings_requested, this,
                    &MainApp::open_clipboard_settings);
        }
        if (screenshot_window_ && screenshot_window_->session_running()) {
            // Over the editor, and clear of the text being typed there.
            clipboard_window_->winId();
            QWidget* editor = screenshot_window_->window();
            editor->winId();
            clipboard_window_->windowHandle()->setTransientParent(editor->windowHandle());
            clipboard_window_->set_avoid_rect(screenshot_window_->text_edit_global_rect());
        }
        clipboard_window_->setWindowState(clipboard_window_->windowState() & ~Qt::WindowMinimized);
        clipboard_window_->show();
        clipboard_window_->raise();
        clipboard_window_->activateWindow();
        log_debug(LogMessage("剪切板窗口已打开"), kTag);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("打开剪切板窗口失败"), true);
    }
}

} // namespace velqa
