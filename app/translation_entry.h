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
    // The smart translation, a child of the context's owner.
    explicit TranslationEntry(AppContext& app);

    // What the "Translation" hotkey runs.
    SelectionTranslationHotkey hotkey();
    // Every item the history records reaches the smart translation too.
    void listen_to(ClipboardEntries& clipboard);
    // The tray row.
    void open_translation();

  private:
    AppContext& app_;
    SmartTranslationController* smart_translation_ = nullptr;
};

} // namespace velqa
