#pragma once
// What the application does with pins: the editor's pins (with their annotations), the pin
// requests of starts and of the file manager, the clipboard image, and the tray's part: the pins
// submenu's state and actions, saving all pins into a folder the user chooses, and a word
// whenever the pins change, for a fresh menu. GUI thread.

#include <QObject>
#include <QStringList>

namespace velqa {

class AppContext;
class CaptureTriggers;
class PinManager;
class PinRequestQueue;
struct TrayMenuActions;
struct TrayMenuState;

void add_pin_tray_actions(TrayMenuActions& actions);
void add_pin_tray_state(TrayMenuState& state);
// Asks for a folder and writes every pin there; reports only failures.
void save_all_pins_as(PinManager& manager);

class PinWiring : public QObject {
    Q_OBJECT

  public:
    // The queue of pin requests, a child of the context's owner. The hotkey pins the selection
    // of capture's editor while one is open.
    PinWiring(AppContext& app, CaptureTriggers& capture);

    // The editor's pins are made here from now on; pins_changed follows the pins.
    void install();
    // The process end: the editor's pins go nowhere any more.
    void remove();
    // A request's files, pinned together once a short burst of requests has ended.
    void enqueue(const QStringList& paths);
    void pin_files(const QStringList& paths);
    // The hotkey: the editor's selection while a session runs, otherwise the clipboard's image.
    void pin_clipboard_image();

  signals:
    // A pin opened or closed, or all were hidden or shown: what the tray's pins submenu shows.
    void pins_changed();

  private:
    AppContext& app_;
    CaptureTriggers& capture_;
    PinRequestQueue* queue_ = nullptr;
};

} // namespace velqa
