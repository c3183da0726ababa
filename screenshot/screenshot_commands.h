#pragma once
// The capture editor's commands, written once: the rows its shortcut handler walks in order (the
// first row whose key takes the press, that is enabled and that takes it decides), with the
// texts and icons under which the In-App Shortcuts page shows their keys in the groups
// "Screenshot Window" and "Annotation Tools", and the toolbar action button each answers (its
// click runs the row, so a button and its key run one command). A row runs on the editor through
// ScreenshotCommandHost, which the shortcut handler implements over the window. GUI thread.

#include "input/command.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>
#include <vector>

namespace velqa {

// What the editor's keys ask of the capture editor.
class ScreenshotCommandHost {
  public:
    virtual void close_session() = 0;
    // Ends the typing into the text annotation being edited, if there is one.
    virtual void end_text_edit() = 0;
    // Confirms the last capture region as the selection; false when it cannot come back: another
    // tool than the pointer is current, no region is stored, or it is not whole on the desktop.
    virtual bool restore_last_region() = 0;
    virtual void copy_selection() = 0;
    // Pins the selection and ends the capture.
    virtual void pin_selection() = 0;
    // Each when the scene's undo stack can.
    virtual void undo() = 0;
    virtual void redo() = 0;
    virtual void delete_current_item() = 0;
    // The selection handed to translation, recognition or a code scan.
    virtual void translate_selection() = 0;
    virtual void recognize_text() = 0;
    virtual void scan_code() = 0;
    // The capture handed on to a scrolling capture or a screen recording of its region.
    virtual void start_long_screenshot() = 0;
    virtual void record_screen() = 0;
    // A finishing action of the editor: "save", "quick_save" or "upload".
    virtual void run_finishing_action(const QString& action) = 0;
    virtual void zoom_magnifier(int step) = 0;
    virtual void choose_tool(const QString& tool) = 0;
    virtual void move_pointer(QPoint step) = 0;
    virtual void cycle_colour_format() = 0;
    // Copies the colour value under the magnifier; false when nothing was copied.
    virtual bool copy_colour() = 0;

  protected:
    ~ScreenshotCommandHost() = default;
};

// What the editor's keys decide on, taken when the press comes.
struct ScreenshotKeyState {
    // A mouse event (a middle click passed on), not a key.
    bool mouse = false;
    // A text annotation is being typed into.
    bool editing = false;
    // The text tool is chosen and no text is typed into: the next click makes one.
    bool text_tool_waiting = false;
    // The selection is confirmed.
    bool confirmed = false;
    // The magnifier shows.
    bool magnifier_on = false;
    // A key held down repeats.
    bool repeat = false;
    // The modifiers held, the keypad's aside.
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    // Something receives the editor's translation and recognition hand-offs.
    bool translation_taken = false;
    bool recognition_taken = false;
    // The step of a pointer-move key (the set "inapp_cursor_move_mode" chooses).
    QPoint pointer_step;
};

// The editor's key handlings: every press the capture takes, and what runs while a text
// annotation is typed into.
namespace screenshot_key_scope {
constexpr unsigned session = 1;
constexpr unsigned typing = 2;
// The session's rows that end the capture; a printable key never reaches them while the text
// tool waits for its click.
constexpr unsigned ends_capture = 4;
} // namespace screenshot_key_scope

using ScreenshotCommand = Command<ScreenshotCommandHost, ScreenshotKeyState, ScreenshotKeyState>;

// The rows in the order the handler tries them.
std::span<const ScreenshotCommand> screenshot_commands();
// The rows the In-App Shortcuts page shows, in the page's order (a list of ids of its own).
std::vector<ShortcutRow> screenshot_shortcut_rows();
// What that list gets wrong against the rows, a line each naming the id (a shown row left out, an
// id given twice, an id of no shown row); none when they agree.
QStringList screenshot_page_order_faults();

// The key handlings a press may reach: while a text is typed into, a key without Ctrl or Alt and
// the keys the text needs to write and move are its own, and only its Esc is taken; while the
// text tool waits for its click, a printable key reaches no row that ends the capture.
unsigned screenshot_key_scopes(int key, const ScreenshotKeyState& state);
// Runs the row that answers the editor's toolbar button when it is enabled; false when no row
// answers it or it is not enabled.
bool run_screenshot_button(ScreenshotCommandHost& host, QStringView button, const ScreenshotKeyState& state);
// What the editor's toolbar button shows of its row over the editor's state (greyed where it is
// not enabled, its key's text); none when no row answers it.
std::optional<CommandButtonFace> screenshot_button_face(QStringView button, const ScreenshotKeyState& state,
                                                        const InAppShortcutReader& read);
// What the rows get wrong against the editor's bar, a line each naming the button: an action
// button of the bar no row answers, one two rows answer, a row's button that is no action button
// of the bar; none when they agree.
QStringList screenshot_button_faults();
// Walks the rows over the press; true when one took it.
bool run_screenshot_key_commands(ScreenshotCommandHost& host, const CommandPress& press,
                                 const ScreenshotKeyState& state);

} // namespace velqa
