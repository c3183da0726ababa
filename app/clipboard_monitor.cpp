#include "app/clipboard_monitor.h"

#include "clipboard/manage/manage_lists.h"
#include "clipboard/system_clipboard_link.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

namespace velqa {

namespace {

const QString kClipboardMonitorTag = QStringLiteral("Clipboard");

// The starter groups are named in the history window's language.
QString starter_group_text(const char* source)
{
    return velqa::tr(source, "ClipboardWindow");
}

} // namespace

ClipboardMonitor::ClipboardMonitor(std::shared_ptr<platform::Clipboard> clipboard,
                                   clipboard::ClipboardManager::ItemCallback receiver,
                                   clipboard::ClipboardManager::RefusalCallback refusals)
    : clipboard_(std::move(clipboard)), receiver_(std::move(receiver)), refusals_(std::move(refusals))
{
}

ClipboardMonitor::~ClipboardMonitor()
{
    if (manager_ && manager_->is_available()) {
        manager_->clear_item_callback();
        manager_->stop_monitoring();
    }
    // The program ends with the monitor: the store closes too, whoever opened it.
    clipboard::ClipboardManager::close_at_exit();
}

bool ClipboardMonitor::set_enabled(bool enable)
{
    return enable ? switch_on() : switch_off();
}

bool ClipboardMonitor::is_running() const
{
    return manager_ && manager_->is_available() && manager_->is_monitoring();
}

bool ClipboardMonitor::switch_on()
{
    try {
        if (!manager_)
            manager_ = &clipboard::ClipboardManager::instance();
        if (!manager_->is_available()) {
            log_warning(LogMessage("剪贴板历史不可用: 它的数据库未能打开"), kClipboardMonitorTag);
            return false;
        }
        if (manager_->is_monitoring())
            return true;
        // The engine reaches the clipboard only through the link, which must outlive the listener.
        if (!link_)
            link_ = std::make_unique<clipboard::SystemClipboardLink>(clipboard_);
        clipboard::seed_starter_groups(*manager_, *ToolSettingsManager::instance(), &starter_group_text);
        manager_->set_refusal_callback(refusals_);
        manager_->start_monitoring(receiver_);
        if (manager_->is_monitoring()) {
            log_info(LogMessage("剪贴板监听已按设置启动"), kClipboardMonitorTag);
            return true;
        }
        log_warning(LogMessage("剪贴板监听启动失败"), kClipboardMonitorTag);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("启动剪贴板监听"), true);
    }
    return false;
}

bool ClipboardMonitor::switch_off()
{
    if (!manager_) {
        log_debug(LogMessage("剪贴板监听已禁用，未创建管理器"), kClipboardMonitorTag);
        return true;
    }
    if (!manager_->is_available()) {
        log_warning(LogMessage("剪贴板管理器不可用，无法停止监听"), kClipboardMonitorTag);
        return false;
    }
    if (!manager_->is_monitoring())
        return true;
    manager_->stop_monitoring();
    if (manager_->is_monitoring())
        return false;
    log_info(LogMessage("剪贴板监听已按设置关闭"), kClipboardMonitorTag);
    return true;
}

} // namespace velqa
