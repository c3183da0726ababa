#include "clipboard/history/clipboard_controller.h"

#include "clipboard/paste/paste_handover.h"
#include "settings/tool_settings_manager.h"

namespace velqa::clipboard {

ClipboardController::ClipboardController(ClipboardManager* manager, QObject* parent)
    : QObject(parent), context_(manager, *this), pages_(std::make_unique<HistoryPages>(context_)),
      tracker_(new ForegroundWindowTracker(this))
{
    apply_settings();
}

ClipboardController::~ClipboardController() = default;

void ClipboardController::apply_settings()
{
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    auto_paste_ = settings->clipboard_auto_paste();
    paste_with_html_ = settings->clipboard_paste_with_html();
}

void ClipboardController::on_window_shown()
{
    follow_target(true);
    pages_->reload();
}

void ClipboardController::on_window_hidden()
{
    follow_target(false);
}

void ClipboardController::reload()
{
    pages_->reload();
}

} // namespace velqa::clipboard
