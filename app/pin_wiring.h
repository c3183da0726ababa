#pragma once
// What the application does with pins: the editor's pins (with their annotations), the pin
// requests of starts and of the file manager, the clipboard image, and the tray's part: the pins
// submenu's state and actions, saving all pins into a folder the user chooses, and a fresh menu
// whenever the pins change. GUI thread.

#include <QObject>
#include <QStringList>

namespace velqa {

class AppContext;
class PinManager;
class PinRequestQueue;
struct TrayMenuActions;
struct TrayMenuState;

void add_pin_tray_actions(TrayMenuActions& actions);
void add_pin_tray_state(TrayMenuState& state);
// Asks for a folder and writes every pin there; reports only failures.
void save_all_pins_as(PinManager& manager);

class PinWiring : public QObject {
  public:
    // The queue of pin requests, a child of the context's owner.
    explicit PinWiring(AppContext& app);

    // The editor's pins are made here from now on; the tray follows the pins.
    void install();
    // The process end: the editor's pins go nowhere any more.
    void remove();
    // A request's files, pinned together once a short burst of requests has ended.
    void enqueue(const QStringList& paths);
    void pin_files(const QStringList& paths);
    // The hotkey: the editor's selection while a session runs, otherwise the clipboard's image.
    void pin_clipboard_image();

  private:
    AppContext& app_;
    PinRequestQueue* queue_ = nullptr;
};

} // namespace velqa
