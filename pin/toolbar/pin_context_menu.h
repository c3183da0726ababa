#pragma once
// The one context menu of a pin, built from a state record taken when it is asked for, shown at
// the pointer and thrown away; a chosen row runs on the pin's parts. GUI thread.

#include <QPoint>
#include <QString>

class QMenu;

namespace velqa {

enum class SettingKeyId : int;
struct PinParts;

struct PinMenuState {
    bool toolbar_visible = false;
    bool always_on_top = false;
    bool click_through = false;
    bool locked = false;
    bool esc_closes = true;
    bool text_pin = false;
    bool has_rich_text = false;
    bool keep_formatting = false;
    int kind = 0; // 1 for an animated pin, 2 for a file pin
    bool paused = false;
    double speed = 1.0;
    int frame_number = 0; // counted from 1
    int frame_count = 0;
    bool thumbnail = false;
    bool border = false;
    bool has_selection = false; // a file pin with selected cards
    bool annotations_hidden = false;
    bool text_selection = false; // the pin has its recognition and its text switch is on
    // The pin's in-place translation: shown, still working, showing the original image.
    bool translation_active = false;
    bool translation_busy = false;
    bool showing_untranslated = false;
};

// A row's label with the display text of its in-app shortcut appended, when it has one.
QString pin_menu_label(const QString& label, SettingKeyId shortcut);

// The pin's modes, its parts' states and its content's kind as the menu shows them.
PinMenuState pin_menu_state(const PinParts& parts);

class PinContextMenu {
  public:
    explicit PinContextMenu(PinParts* parts) : parts_(parts) {}
    void exec(QPoint global);
    // The menu's look and all its rows, the file rows for the card at global; exec shows it.
    void fill(QMenu* menu, QPoint global) const;
    // The rows for a state, for the menu and its tests (with no parts, the rows run nothing).
    void add_menu_items(QMenu* menu, const PinMenuState& state) const;

  private:
    PinParts* parts_;
};

} // namespace velqa
