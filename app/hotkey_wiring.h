#pragma once
// The global hotkeys of the application: the table of functions and what each one's bindings run,
// their registration (and the dialog that names the ones that failed), the user's pause and the
// pause while a game is in front. Its functions call the wirings it is made over. GUI thread.

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace velqa {

class AppContext;
class CaptureTriggers;
class ClipboardEntries;
class GameModeMonitor;
class PinWiring;
class ScreenAnnotationEntry;
class ShortcutManager;
class TranslationEntry;

// One registration failure: the function's label ("Screenshot", "Clipboard (3)") and the text.
using HotkeyFailure = std::pair<QString, QString>;

// A global-hotkey function: its settings key and the action its bindings run.
struct GlobalHotkeyBinding {
    QString function;
    QString display_name; // English source text
    std::function<void()> action;
};

struct GlobalHotkeyResult {
    std::vector<HotkeyFailure> failures;
    // Per function, its four slot texts with the ones not registered left empty.
    std::map<QString, QStringList> registered;
};

// Registers the four slots of every function in order through the manager, logging each, and
// returns what was and what could not be registered. A function without an action is not
// registered at all: its keys stay free for other programs. slot_texts gives the four binding
// texts of a function.
GlobalHotkeyResult bind_global_hotkeys(ShortcutManager& shortcuts, const std::vector<GlobalHotkeyBinding>& bindings,
                                       const std::function<QStringList(const QString&)>& slot_texts);
// The text of the failure dialog.
QString hotkey_failure_message(const std::vector<HotkeyFailure>& failures);

class HotkeyWiring : public QObject {
    Q_OBJECT

  public:
    // Makes the game-mode monitor, a child of the context's owner. The functions run the work of
    // the wirings given.
    HotkeyWiring(AppContext& app, CaptureTriggers& capture, ScreenAnnotationEntry& annotation,
                 ClipboardEntries& clipboard, TranslationEntry& translation, PinWiring& pins);

    // Every function registered anew from the settings; the failures in a dialog when asked.
    void update_hotkey(bool show_errors);
    // The tray's "Disable Global Hotkeys" and "Pause Hotkeys in Games", saved as they switch.
    void set_global_hotkeys_disabled(bool disabled);
    void set_pause_hotkeys_in_games(bool on);
    // The game-mode monitor runs while the setting asks for it.
    void apply_game_mode_setting();
    void on_game_mode_changed(bool game_in_front);
    // The end of the process: the monitor stops.
    void stop_game_mode();
    // Per function, as bind_global_hotkeys left them: the tray shows only these.
    const std::map<QString, QStringList>& registered() const { return registered_; }

  signals:
    // Every function has been registered anew: the gestures follow, and the tray shows the keys.
    void hotkeys_applied();

  private:
    // The functions in their order: a new global hotkey is a row here.
    std::vector<GlobalHotkeyBinding> hotkey_functions() const;
    void show_hotkey_failures(const std::vector<HotkeyFailure>& failures);

    AppContext& app_;
    CaptureTriggers& capture_;
    ScreenAnnotationEntry& annotation_;
    ClipboardEntries& clipboard_;
    TranslationEntry& translation_;
    PinWiring& pins_;
    GameModeMonitor* game_mode_ = nullptr;
    std::map<QString, QStringList> registered_;
};

} // namespace velqa
