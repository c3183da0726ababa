// The editor's key rows walked over one press at a time with the default bindings: each key in
// each state of the editor, what it runs and whether the editor takes it; and each action button
// of the editor's toolbar, run by the row its key runs.
#include "screenshot/screenshot_commands.h"

#include "input/shortcut_matching.h"
#include "settings/setting_keys.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace velqa::test {
namespace {

// Writes down every call a key makes of the editor.
class RecordingEditor final : public ScreenshotCommandHost {
  public:
    // Holds the calls in the order they came, so a comparison also checks sequence: c over the
    // magnifier must give copy_colour before close_session.
    QStringList calls;
    // What restore_last_region answers. With false the call is still written down, but the press
    // is expected to go on untaken, so a call and a taken key are separate results.
    bool region_comes_back = true;
    bool colour_copied = true;

    void close_session() override { calls << "close_session"; }
    void end_text_edit() override { calls << "end_text_edit"; }
    bool restore_last_region() override
    {
        calls << "restore_last_region";
        return region_comes_back;
    }
    void copy_selection() override { calls << "copy_selection"; }
    void pin_selection() override { calls << "pin_selection"; }
    void undo() override { calls << "undo"; }
    void redo() override { calls << "redo"; }
    void delete_current_item() override { calls << "delete_current_item"; }
    void translate_selection() override { calls << "translate_selection"; }
    void recognize_text() override { calls << "recognize_text"; }
    void scan_code() override { calls << "scan_code"; }
    void start_long_screenshot() override { calls << "start_long_screenshot"; }
    void record_screen() override { calls << "record_screen"; }
    // The action becomes part of the entry, so save and quick_save, which arrive through the same
    // method, stay distinct in the expected lists.
    void run_finishing_action(const QString& action) override { calls << "run_finishing_action " + action; }
    void zoom_magnifier(int step) override { calls << QStringLiteral("zoom_magnifier %1").arg(step); }
    void choose_tool(const QString& tool) override { calls << "choose_tool " + tool; }
    // Writes the step as x,y with y growing downwards: Up arrives as 0,-1 and s as 0,1.
    void move_pointer(QPoint step) override
    {
        calls << QStringLiteral("move_pointer %1,%2").arg(step.x()).arg(step.y());
    }
    void cycle_colour_format() override { calls << "cycle_colour_format"; }
    bool copy_colour() override
    {
        calls << "copy_colour";
        return colour_copied;
    }
};

// Looks the id up in the program's own table of settings, so the cases below run against the
// shipped defaults; changing a default there can change which case passes. The texts are built
// from pointer and length, which needs no terminating zero.
QString default_binding(const QString& id)
{
    for (const SettingKeyRow& row : setting_key_rows())
        if (QLatin1String(row.key.data(), qsizetype(row.key.size())) == id)
            return QString::fromUtf8(row.default_value.text.data(), qsizetype(row.default_value.text.size()));
    // An id that is in no row gives a null string instead of failing the test here.
    return {};
}

// What the editor is in when the press comes.
struct Editor {
    // A selection has been made. Copying, pinning, saving and choosing a tool are expected to wait
    // for it, while undo, Esc and restoring the last region are not.
    bool confirmed = false;
    bool typing = false;
    // The text tool is chosen and waits for the click that makes a text.
    bool text_tool = false;
    bool magnifier = false;
    // Something receives translation and recognition.
    bool hand_offs = false;
    // This and the next flag are handed to the RecordingEditor as its answers; they are not part
    // of the key state the commands are given.
    bool region_comes_back = true;
    bool colour_copied = true;
};

constexpr Editor kIdle{};
constexpr Editor kSelected{.confirmed = true};
// Differs from kSelected only in hand_offs, so the two Shift+C cases differ in nothing but whether
// someone receives the translation.
constexpr Editor kOffering{.confirmed = true, .hand_offs = true};
constexpr Editor kMagnifying{.magnifier = true};
// Has a selection and receivers as well, so that when Shift+T or Return is refused in this state
// the typing is the reason, not something else that is absent.
constexpr Editor kTyping{.confirmed = true, .typing = true, .hand_offs = true};
constexpr Editor kTextToolWaits{.confirmed = true, .text_tool = true, .hand_offs = true};

// The defaults make an empty pair of braces in the table a middle click without modifiers, which
// is how the cases for pinning are written.
struct Press {
    int key = 0; // 0: a middle click
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    bool repeat = false;
};

// Returns the base type because the bindings take keys and mouse presses through one call. The
// caller owns the event and keeps it alive while it is matched.
std::unique_ptr<QInputEvent> event_of(const Press& p)
{
    if (p.key == 0)
        return std::make_unique<QMouseEvent>(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::MiddleButton,
                                             Qt::MiddleButton, p.modifiers);
    // The text of the event stays empty, so a match can rest only on the key code and the
    // modifiers. The last argument marks the press as the auto-repeat of a held key.
    return std::make_unique<QKeyEvent>(QEvent::KeyPress, p.key, p.modifiers, QString(), p.repeat);
}

// The fields taken and calls are checked apart because neither follows from the other: a held
// Ctrl+S is taken with no call, and l without a region makes its call but is not taken.
struct Case {
    const char* what;
    Press press;
    Editor editor;
    bool taken;
    QStringList calls;
};

TEST(ScreenshotCommands, EachKeyInEachStateRunsItsRowOrGoesOn)
{
    constexpr auto ctrl = Qt::ControlModifier;
    constexpr auto shift = Qt::ShiftModifier;
    // Many rows come in pairs that change one thing, the key or the state, to pin down a single
    // condition. The key s is one: before a selection it moves the pointer by 0,1, after it the
    // pointer tool is chosen. When a row's rule changes, look for its partner here too.
    const Case cases[] = {
        {"Esc closes the capture", {Qt::Key_Escape}, kIdle, true, {"close_session"}},
        {"Esc ends the typing, not the capture", {Qt::Key_Escape}, kTyping, true, {"end_text_edit"}},
        {"Ctrl+Esc ends the typing too", {Qt::Key_Escape, ctrl}, kTyping, true, {"end_text_edit"}},
        {"l restores the last region", {Qt::Key_L}, kIdle, true, {"restore_last_region"}},
        {"l without a region to restore goes on",
         {Qt::Key_L},
         {.region_comes_back = false},
         false,
         {"restore_last_region"}},
        {"l is the text's while typing", {Qt::Key_L}, kTyping, false, {}},
        {"Ctrl+C before a selection is left alone", {Qt::Key_C, ctrl}, kIdle, false, {}},
        {"Ctrl+C copies the selection", {Qt::Key_C, ctrl}, kSelected, true, {"copy_selection"}},
        {"Ctrl+C is the text's while typing", {Qt::Key_C, ctrl}, kTyping, false, {}},
        {"a middle click pins the selection", {}, kSelected, true, {"pin_selection"}},
        {"a middle click pins while typing", {}, kTyping, true, {"pin_selection"}},
        {"a middle click before a selection is left alone", {}, kIdle, false, {}},
        {"Ctrl+Z undoes even before a selection", {Qt::Key_Z, ctrl}, kIdle, true, {"undo"}},
        {"Ctrl+Z is the text's while typing", {Qt::Key_Z, ctrl}, kTyping, false, {}},
        {"Ctrl+Y redoes", {Qt::Key_Y, ctrl}, kSelected, true, {"redo"}},
        {"Delete deletes the current item", {Qt::Key_Delete}, kSelected, true, {"delete_current_item"}},
        {"Delete is the text's while typing", {Qt::Key_Delete}, kTyping, false, {}},
        {"Shift+C without a translation receiver is left free", {Qt::Key_C, shift}, kSelected, false, {}},
        {"Shift+C translates", {Qt::Key_C, shift}, kOffering, true, {"translate_selection"}},
        {"Shift+T recognises text", {Qt::Key_T, shift}, kOffering, true, {"recognize_text"}},
        {"Shift+T is the text's while typing", {Qt::Key_T, shift}, kTyping, false, {}},
        {"Ctrl+S saves", {Qt::Key_S, ctrl}, kSelected, true, {"run_finishing_action save"}},
        {"a held Ctrl+S saves once", {Qt::Key_S, ctrl, true}, kSelected, true, {}},
        {"Ctrl+S saves while typing", {Qt::Key_S, ctrl}, kTyping, true, {"run_finishing_action save"}},
        {"Ctrl+S before a selection is left alone", {Qt::Key_S, ctrl}, kIdle, false, {}},
        {"Ctrl+Shift+S saves quickly", {Qt::Key_S, ctrl | shift}, kSelected, true, {"run_finishing_action quick_save"}},
        {"Page Up zooms the magnifier in", {Qt::Key_PageUp}, kMagnifying, true, {"zoom_magnifier 1"}},
        {"Page Down zooms it out", {Qt::Key_PageDown}, kMagnifying, true, {"zoom_magnifier -1"}},
        {"Page Up without the magnifier is left alone", {Qt::Key_PageUp}, kSelected, false, {}},
        {"p chooses the pen", {Qt::Key_P}, kSelected, true, {"choose_tool pen"}},
        {"a held p chooses it once", {Qt::Key_P, Qt::NoModifier, true}, kSelected, true, {}},
        {"p before a selection is left alone", {Qt::Key_P}, kIdle, false, {}},
        {"s chooses the pointer tool once selected", {Qt::Key_S}, kSelected, true, {"choose_tool cursor"}},
        {"s moves the pointer down before a selection", {Qt::Key_S}, kIdle, true, {"move_pointer 0,1"}},
        {"Up moves the pointer up", {Qt::Key_Up}, kSelected, true, {"move_pointer 0,-1"}},
        {"a held modifier never moves the pointer", {Qt::Key_Up, shift}, kIdle, false, {}},
        {"w is the text's while typing", {Qt::Key_W}, kTyping, false, {}},
        {"Shift cycles the colour format", {Qt::Key_Shift, shift}, kMagnifying, true, {"cycle_colour_format"}},
        {"a held Shift goes on", {Qt::Key_Shift, shift, true}, kMagnifying, false, {}},
        {"Shift without the magnifier goes on", {Qt::Key_Shift, shift}, kSelected, false, {}},
        {"c copies the colour and closes", {Qt::Key_C}, kMagnifying, true, {"copy_colour", "close_session"}},
        {"c with no colour copied goes on",
         {Qt::Key_C},
         {.magnifier = true, .colour_copied = false},
         false,
         {"copy_colour"}},
        {"Return copies the selection", {Qt::Key_Return}, kSelected, true, {"copy_selection"}},
        {"the keypad's Enter copies it", {Qt::Key_Enter, Qt::KeypadModifier}, kSelected, true, {"copy_selection"}},
        {"a held Return copies once", {Qt::Key_Return, Qt::NoModifier, true}, kSelected, true, {}},
        {"Return before a selection is left alone", {Qt::Key_Return}, kIdle, false, {}},
        {"Return is the text's while typing", {Qt::Key_Return}, kTyping, false, {}},
        {"Shift+T waits for the text tool's click", {Qt::Key_T, shift}, kTextToolWaits, false, {}},
        {"Shift+C waits for it too", {Qt::Key_C, shift}, kTextToolWaits, false, {}},
        {"e chooses the eraser as the text tool waits", {Qt::Key_E}, kTextToolWaits, true, {"choose_tool eraser"}},
        {"Ctrl+S saves as the text tool waits", {Qt::Key_S, ctrl}, kTextToolWaits, true, {"run_finishing_action save"}},
        {"Return copies as the text tool waits", {Qt::Key_Return}, kTextToolWaits, true, {"copy_selection"}},
        {"Esc closes as the text tool waits", {Qt::Key_Escape}, kTextToolWaits, true, {"close_session"}},
        {"a middle click pins as the text tool waits", {}, kTextToolWaits, true, {"pin_selection"}},
        // A click outside a text ends it and leaves the text tool waiting: its letters are the
        // editor's keys as they are then.
        {"o chooses the ellipse after a text ended", {Qt::Key_O}, kTextToolWaits, true, {"choose_tool ellipse"}},
        {"r chooses the rectangle then", {Qt::Key_R}, kTextToolWaits, true, {"choose_tool rect"}},
        {"an unbound key is left alone", {Qt::Key_Q}, kSelected, false, {}},
        {"an unbound chord while typing is left alone", {Qt::Key_Q, ctrl}, kTyping, false, {}},
    };
    // Asks default_binding for the keys of each id the command rows name. One set of bindings
    // serves all the cases, since what varies is passed in with each press.
    const CommandBindings bindings(command_key_ids(screenshot_commands()), default_binding);
    // With "both" the arrow keys and letters such as s move the pointer, so the table can test Up
    // as well as the letter that a tool also claims.
    const QHash<int, QPoint> pointer_keys = cursor_move_keys(QStringLiteral("both"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<QInputEvent> event = event_of(c.press);
        // Built anew for each case, so no flag from an earlier case can leak into the next one.
        ScreenshotKeyState state;
        state.mouse = c.press.key == 0;
        state.editing = c.editor.typing;
        state.text_tool_waiting = c.editor.text_tool;
        state.confirmed = c.editor.confirmed;
        state.magnifier_on = c.editor.magnifier;
        state.repeat = c.press.repeat;
        // Keypad keys carry a modifier of their own. Taking it out lets the keypad's Enter count
        // as a press without modifiers, like Return; the event itself keeps it.
        state.modifiers = c.press.modifiers & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        // One flag of the case sets both receivers, so the table does not cover a state where only
        // translation or only recognition is received.
        state.translation_taken = c.editor.hand_offs;
        state.recognition_taken = c.editor.hand_offs;
        // A key that moves nothing is not in the hash and yields the default QPoint, a step of
        // 0,0.
        state.pointer_step = pointer_keys.value(c.press.key);
        RecordingEditor editor;
        editor.region_comes_back = c.editor.region_comes_back;
        editor.colour_copied = c.editor.colour_copied;
        // The callback ignores the setting id it is given and answers only whether the pressed key
        // is one of the pointer keys. This is how a press of s can match the row that moves the
        // pointer, although the tool row has the same key.
        const CommandPress press =
            bindings.press(event.get(), [&](SettingKeyId) { return pointer_keys.contains(c.press.key); });
        // Must come before the check of the calls, since running the commands is what fills the
        // list. The result says whether the editor keeps the press or lets it go on.
        EXPECT_EQ(run_screenshot_key_commands(editor, press, state), c.taken);
        EXPECT_EQ(editor.calls, c.calls);
    }
}

// A chord with Ctrl or Alt reaches the editor's keys while a text is typed into; deleting and
// choosing a tool still wait until the typing ends.
TEST(ScreenshotCommands, WhileTypingAltChordsRunButDeleteAndToolsWait)
{
    // Only these three ids get an Alt chord. The first two stand for the rows that wait while
    // typing, the save for one that does not.
    const QHash<QString, QString> chords = {{QStringLiteral("inapp_delete"), QStringLiteral("alt+delete")},
                                            {QStringLiteral("inapp_tool_pen"), QStringLiteral("alt+p")},
                                            {QStringLiteral("inapp_save"), QStringLiteral("alt+s")}};
    // Falls back to the default for an id without a chord, so the other rows keep their usual keys
    // and could still claim a press wrongly.
    const CommandBindings bindings(command_key_ids(screenshot_commands()),
                                   [&](const QString& id) { return chords.value(id, default_binding(id)); });
    // Delete and p appear with typing off and on: the first shows that the chord is bound at all,
    // so that the refusal in the second can come only from the typing.
    const struct {
        int key;
        bool typing;
        bool taken;
        QStringList calls;
    } cases[] = {
        {Qt::Key_Delete, false, true, {"delete_current_item"}}, {Qt::Key_Delete, true, false, {}},
        {Qt::Key_P, false, true, {"choose_tool pen"}},          {Qt::Key_P, true, false, {}},
        {Qt::Key_S, true, true, {"run_finishing_action save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("key %1, typing %2").arg(c.key).arg(c.typing).toStdString());
        QKeyEvent event(QEvent::KeyPress, c.key, Qt::AltModifier);
        ScreenshotKeyState state;
        state.editing = c.typing;
        // Set for every case, so a missing selection cannot be what holds a row back.
        state.confirmed = true;
        // Repeats the modifier the event already carries, because the state has its own field for
        // it; both must agree for the press to be consistent.
        state.modifiers = Qt::AltModifier;
        RecordingEditor editor;
        EXPECT_EQ(run_screenshot_key_commands(editor, bindings.press(&event), state), c.taken);
        EXPECT_EQ(editor.calls, c.calls);
    }
}

// A click runs the row that answers the button, under the row's enabled rule, with the call its
// key makes; the rows answer every action button of the bar once.
TEST(ScreenshotCommands, EachActionButtonRunsTheRowItsKeyRuns)
{
    // Checks the real rows against the real bar: an empty list means each action button has
    // exactly one row. A new action button without a row is reported here.
    EXPECT_EQ(screenshot_button_faults(), QStringList());
    // Rows made up to break each rule once, with only the id and the button filled in, as the
    // check is about those two.
    const ScreenshotCommand planted[] = {
        {.id = "one", .button = "save"}, {.id = "two", .button = "save"}, {.id = "tool", .button = "pen"}};
    // The order of the list counts: first what is wrong with the rows, in row order, then the
    // buttons left over. Row one claims save, so two is a duplicate; pen is not among save and
    // cancel; and no row claimed cancel.
    EXPECT_EQ(
        command_button_faults(std::span<const ScreenshotCommand>(planted), {"save", "cancel"}),
        (QStringList{"two answers save, which another row answers",
                     "tool answers pen, which is no action button of the bar", "no row answers the button cancel"}));
    // The expected calls are those the key cases list for the same action, so confirm gives
    // copy_selection just as Return does. A row whose condition does not hold is expected to make
    // no call: confirm without a selection, or screenshot_translate without a receiver.
    const struct {
        const char* button;
        Editor editor;
        bool ran;
        QStringList calls;
    } cases[] = {
        {"long_screenshot", kSelected, true, {"start_long_screenshot"}},
        {"save", kSelected, true, {"run_finishing_action save"}},
        {"save", kTyping, true, {"run_finishing_action save"}},
        {"quick_save", kSelected, true, {"run_finishing_action quick_save"}},
        {"upload", kSelected, true, {"run_finishing_action upload"}},
        {"screenshot_translate", kOffering, true, {"translate_selection"}},
        {"screenshot_translate", kSelected, false, {}},
        {"text_recognize", kOffering, true, {"recognize_text"}},
        {"scan_code", kSelected, true, {"scan_code"}},
        {"gif", kSelected, true, {"record_screen"}},
        {"undo", kSelected, true, {"undo"}},
        {"redo", kSelected, true, {"redo"}},
        {"cancel", kSelected, true, {"close_session"}},
        {"pin", kSelected, true, {"pin_selection"}},
        {"confirm", kSelected, true, {"copy_selection"}},
        {"confirm", kIdle, false, {}},
        // A tool button checks its tool in the bar; no row of the editor answers it.
        {"pen", kSelected, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // The mouse, repeat and modifier fields keep their defaults, and no event or binding is
        // involved: the button's name alone picks the row.
        ScreenshotKeyState state;
        state.editing = c.editor.typing;
        state.confirmed = c.editor.confirmed;
        state.translation_taken = c.editor.hand_offs;
        state.recognition_taken = c.editor.hand_offs;
        RecordingEditor editor;
        EXPECT_EQ(run_screenshot_button(editor, QString::fromLatin1(c.button), state), c.ran);
        // Also compared when nothing ran, so a row that reports false but has already called the
        // editor would be noticed.
        EXPECT_EQ(editor.calls, c.calls);
    }
}

} // namespace
} // namespace velqa::test
