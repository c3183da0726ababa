#pragma once
// What a save of the settings window sets going beyond the store: each effect subscribes by the
// settings keys (or, for the shortcut editors, the names) it follows, and runs once after a save
// that applied any of them. GUI thread.

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace velqa {

class ClipboardEntries;
class HotkeyWiring;
class SettingsDialog;
class SettingsWindowWiring;
class ToolSettingsManager;
class UpdateWiring;

class SettingsEffects {
  public:
    using Effect = std::function<void()>;
    using Match = std::function<bool(const QString& applied)>;

    // The effect runs when any of keys was applied.
    void on(const QStringList& keys, Effect effect);
    // The effect runs when any applied name matches.
    void on_match(Match match, Effect effect);
    // Runs the effects of one save in subscription order, each at most once.
    void run(const QSet<QString>& applied) const;

  private:
    struct Subscription {
        Match match;
        Effect effect;
    };
    std::vector<Subscription> subscriptions_;
};

// After a save of the settings window: the effects of what it applied, then the open history
// window and the pins take the new look, and a new language or dialog scale rebuilds the windows
// on the next turn. A new effect is a line here (app/settings_effects.cpp); MainApp hands it every
// save of the window, with the wirings it reaches.
void apply_saved_settings(SettingsDialog& dialog, ToolSettingsManager& settings, SettingsWindowWiring& window,
                          ClipboardEntries& clipboard, HotkeyWiring& hotkeys, UpdateWiring& updates);

} // namespace velqa
