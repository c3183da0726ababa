#pragma once
// The context menu of the notification-area icon: capture and tool actions with their current
// global hotkeys, two switches, the pins and the exit. A row is there only once the part of the
// program it opens is. A built menu never updates itself; the tray builds a fresh one whenever
// something it shows may have changed. GUI thread only.

#include <QMenu>
#include <QString>
#include <QStringList>

#include <functional>

class QMouseEvent;

namespace velqa {

class UIThemeTokens;

// A QMenu whose items answer the left button and the keyboard only.
class CustomTrayMenu : public QMenu {
  public:
    CustomTrayMenu() = default;

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// What the menu shows, read by its builder at build time.
struct TrayMenuState {
    std::function<QStringList(const QString& function)> hotkey_slots; // four binding slots
    bool annotation_active = false;
    bool global_hotkeys_disabled = false;
    bool pause_hotkeys_in_games = false;
    bool clipboard_recording = false;
    int pin_count = 0;
    bool pins_hidden = false;
    QString style_sheet;
};

// What the items do. An empty function leaves its item without an action.
struct TrayMenuActions {
    std::function<void()> screenshot;
    std::function<void()> delayed_screenshot;
    std::function<void()> screen_recording;
    std::function<void()> clipboard;
    std::function<void()> translation;
    std::function<void()> screen_annotation;
    std::function<void(bool)> disable_global_hotkeys;
    std::function<void(bool)> pause_hotkeys_in_games;
    std::function<void(bool)> record_clipboard;
    std::function<void()> settings;
    std::function<void()> exit;
    // The pins submenu.
    std::function<void()> center_pins;
    std::function<void(bool)> thumbnail_pins; // thumbnail mode on (true) or off for every pin
    std::function<void(bool)> hide_pins;
    std::function<void()> close_pins;
    std::function<void()> save_pins;
};

// The caller owns the menu.
CustomTrayMenu* create_tray_menu(const TrayMenuState& state, const TrayMenuActions& actions);

// "Current pinned windows: {count}" with the actions on all pins; disabled without pins.
void add_pins_submenu(QMenu& menu, const TrayMenuState& state, const TrayMenuActions& actions);

// The label, and after a tab the keys of the first usable binding of the function.
QString tray_action_text(const TrayMenuState& state, const QString& label, const QString& function);

// accent: "#" and six hexadecimal digits.
QString tray_menu_style_sheet(const UIThemeTokens& tokens, const QString& accent);

} // namespace velqa
