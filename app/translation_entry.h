#pragma once
// The application's entries to translation: the translation hotkey (the selection's smart
// translation, which hears the clipboard history's items while it records) and the tray's
// translation window, empty for typing. GUI thread.

#include "translation_ui/smart_translation_controller.h"

namespace velqa {

class AppContext;
class ClipboardEntries;

class TranslationEntry {
  public:
    // The smart translation, a child of the context's owner; it asks clipboard whether the
    // history records.
    TranslationEntry(AppContext& app, ClipboardEntries& clipboard);

    // What the "Translation" hotkey runs.
    SelectionTranslationHotkey hotkey();
    // Every item the history records reaches the smart translation too, from now on.
    void listen_to_clipboard();
    // The tray row.
    void open_translation();

  private:
    AppContext& app_;
    ClipboardEntries& clipboard_;
    SmartTranslationController* smart_translation_ = nullptr;
};

} // namespace velqa
