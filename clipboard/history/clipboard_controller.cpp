#include "clipboard/history/clipboard_controller.h"

namespace velqa::clipboard {

ClipboardController::ClipboardController(ClipboardManager* manager, QObject* parent)
    : QObject(parent), context_(manager, *this), pages_(std::make_unique<HistoryPages>(context_)),
      paste_(std::make_unique<HistoryPaste>(context_)), edits_(std::make_unique<HistoryEdits>(context_)),
      menus_(std::make_unique<HistoryMenus>(context_, *edits_, *paste_))
{
}

ClipboardController::~ClipboardController() = default;

void ClipboardController::on_window_shown()
{
    paste_->follow_target(true);
    pages_->reload();
}

void ClipboardController::on_window_hidden()
{
    paste_->follow_target(false);
}

void ClipboardController::reload()
{
    pages_->reload();
}

} // namespace velqa::clipboard
