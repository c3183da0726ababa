#pragma once
// The clipboard page's two actions that act on the open store at once, without waiting for the
// dialog's save: the single-file storage switch, kept in step with the store's real journal
// mode, and clearing the history after a confirmation. Each of them, and the data folder's move,
// refuses while an import or the removal of an unfinished one runs through the store
// (store_busy.h): a move
// would leave the import writing into the file it deletes, and a clear or a switch would cut
// through the import's steps. GUI thread only.

#include "clipboard/store_busy.h"

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace velqa {

// The switch card's registered name; the dialog's save routine does not read it.
inline constexpr const char* kSingleFileToggleName = "_clipboard_single_file_toggle";

// The switch was flipped: the open store changes its mode, or the switch goes back and a message
// over its window says why.
void on_single_file_toggled(QWidget* toggle, bool checked);
// The switch (a SwitchSettingCard; anything else is left alone) set to the store's mode without
// a change signal, enabled only while a store is open.
void sync_single_file_switch(QObject* control);

// Everything (pinned and grouped items too) or only what is neither pinned nor grouped; the
// store is compacted afterwards either way. False when no store is open or the store failed.
bool clear_clipboard_history(bool include_pinned_and_grouped);
// Asks first (not while the store is busy: then it says why and clears nothing); after a
// successful clear refresh_size is asked to run in 800 ms.
void clear_clipboard_history_confirmed(QWidget* dialog, const std::function<void(int delay_ms)>& refresh_size);

} // namespace velqa
