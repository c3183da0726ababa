// The hotkey and in-app key editors on real widgets: recording, the availability badge, duplicate
// marking, the capture handler's interception and the key chip field's clear button.

#include "input/editors/hotkey_editor.h"
#include "input/editors/hotkey_line_edit.h"
#include "input/editors/hotkey_status_icon.h"
#include "input/editors/inapp_key_editor.h"
#include "input/shortcut_manager.h"
#include "platform/fake/fake_global_hotkeys.h"
#include "platform/fake/fake_integration.h"
#include "platform/integration.h"
#include "tests/input/fake_shortcuts.h"
#include "tests/support/x11_driver.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>

namespace velqa {
namespace {

// The tool tips are compared with these texts word for word, so a change of wording in the editor
// has to be made here too.
const QString kAvailable = "Available";
const QString kOtherAppTakeover =
    "Another app uses this shortcut too. This app takes it over while running; clear it to give it back.";
const QString kWindowsTakeover =
    "Windows uses this shortcut too. This app takes it over while running; clear it to give it back.";
const QString kHeld = "Already in use by another app, and it can't be taken over on this system. Free it there or "
                      "choose another shortcut.";
const QString kInUse = "Already in use by another app.";
const QString kReserved = "Reserved by Windows. No app can use it.";
const QString kUnusable = "This key can't be used as a global hotkey.";
const QString kDuplicate = "This hotkey is assigned more than once.";

// One key event as the platform delivers it; through the application so that the shortcut
// manager's filter sees it as it would a real one.
struct Key {
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// With the default of no modifiers, a modifier key's press looks as it does on a platform that
// reports the state before the event.
Key press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return {QEvent::KeyPress, key, mods};
}
Key release(int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    return {QEvent::KeyRelease, key, mods};
}

// Delivery is direct: the target has handled the event when this returns, so its text can be
// checked at once. The event stays on the stack, since sendEvent does not take it over.
void send(QWidget* target, const Key& k)
{
    QKeyEvent event(k.type, k.key, k.modifiers);
    QApplication::sendEvent(target, &event);
}

// A shown window with a hotkey editor, a plain field to move the focus to, and a shortcut manager
// that works without an input hub.
struct Desk {
    Desk() : Desk(std::make_shared<platform::FakeGlobalHotkeys>()) {}
    // service: the hotkey service the manager registers with; hotkeys is set when it is the double.
    explicit Desk(std::shared_ptr<platform::GlobalHotkeys> service)
        : hotkeys(dynamic_cast<platform::FakeGlobalHotkeys*>(service.get()))
    {
        // The double's address was taken in the initialiser list, before the service is moved away
        // here. For any service that is not the double it is null.
        manager = std::make_unique<ShortcutManager>(std::move(service), test::no_input_hub(), true);
        // Gives the manager this window as the only candidate. The lambda keeps the desk's
        // address, so the desk has to stay where it was built.
        manager->candidate_windows_source = [this] { return QList<QWidget*>{&top}; };
        auto* layout = new QVBoxLayout(&top);
        editor = new HotkeyEdit(&top, manager.get());
        other = new QLineEdit(&top);
        layout->addWidget(editor);
        layout->addWidget(other);
        top.show();
        // Focus events reach a field only in an active window, so the window is made active
        // without waiting for a window manager.
        QApplication::setActiveWindow(&top);
    }
    // An editor records only while its field captures, which starts with the focus. The wait is
    // needed because the focus may arrive a little later.
    void focus_editor()
    {
        editor->line_edit()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return editor->line_edit()->capturing(); }, 2000));
    }
    // Marks a chord as taken by another program, by modifier mask and virtual key code: hold(0x2,
    // '1') takes Ctrl+1. It needs the double, so it cannot be used on a desk built with the real
    // service.
    void hold(unsigned modifiers, unsigned key) { hotkeys->held_by_others.insert({modifiers, key}); }

    platform::FakeGlobalHotkeys* hotkeys;
    std::unique_ptr<ShortcutManager> manager;
    // Declared after the manager and so destroyed before it: the editors inside the window can
    // still reach their manager while they go away.
    QWidget top;
    HotkeyEdit* editor;
    QLineEdit* other;
};

TEST(HotkeyEditor, RecordsChordsAsTheyArePressed)
{
    struct Case {
        const char* name;
        const char* before;
        std::vector<Key> keys;
        QStringList shown; // every text the field showed, in order
        const char* after;
    };
    // An empty list of shown texts means that the keys must not change the field even for a
    // moment. Where two modifiers are held and one is let go, the text follows: "ctrl+",
    // "ctrl+alt+", then "alt+". When the last one goes without a key, the binding from before
    // comes back.
    const Case cases[] = {
        // a modifier key's own event without its bit, then with it
        {"chord, state before the event",
         "ctrl+1",
         {press(Qt::Key_Control), press(Qt::Key_Shift, Qt::ControlModifier),
          press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier)},
         {"ctrl+", "ctrl+shift+", "ctrl+shift+c"},
         "ctrl+shift+c"},
        {"chord, state after the event",
         "ctrl+1",
         {press(Qt::Key_Control, Qt::ControlModifier), press(Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier),
          press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier)},
         {"ctrl+", "ctrl+shift+", "ctrl+shift+c"},
         "ctrl+shift+c"},
        {"modifiers keep the table order",
         "",
         {press(Qt::Key_Shift), press(Qt::Key_Control, Qt::ShiftModifier)},
         {"shift+", "ctrl+shift+"},
         "ctrl+shift+"},
        {"a lone modifier restores the old binding",
         "ctrl+1",
         {press(Qt::Key_Control), release(Qt::Key_Control, Qt::ControlModifier)},
         {"ctrl+", "ctrl+1"},
         "ctrl+1"},
        {"releasing one of two modifiers keeps the other",
         "ctrl+1",
         {press(Qt::Key_Control), press(Qt::Key_Alt, Qt::ControlModifier),
          release(Qt::Key_Control, Qt::ControlModifier | Qt::AltModifier)},
         {"ctrl+", "ctrl+alt+", "alt+"},
         "alt+"},
        {"escape alone", "ctrl+1", {press(Qt::Key_Escape)}, {}, "ctrl+1"},
        {"tab alone", "ctrl+1", {press(Qt::Key_Tab)}, {}, "ctrl+1"},
        {"ctrl with tab", "", {press(Qt::Key_Tab, Qt::ControlModifier)}, {"ctrl+tab"}, "ctrl+tab"},
        {"a bare letter", "ctrl+1", {press(Qt::Key_A)}, {}, "ctrl+1"},
        {"a bare function key", "ctrl+1", {press(Qt::Key_F9)}, {"f9"}, "f9"},
        {"a bare print screen", "", {press(Qt::Key_Print)}, {"print"}, "print"},
        {"backspace clears", "ctrl+1", {press(Qt::Key_Backspace)}, {""}, ""},
        {"delete clears", "ctrl+1", {press(Qt::Key_Delete)}, {""}, ""},
        {"ctrl with backspace",
         "",
         {press(Qt::Key_Backspace, Qt::ControlModifier)},
         {"ctrl+backspace"},
         "ctrl+backspace"},
        {"the windows key",
         "",
         {press(Qt::Key_Super_L), press(Qt::Key_V, Qt::MetaModifier)},
         {"win+", "win+v"},
         "win+v"},
    };
    Desk desk;
    desk.focus_editor();
    HotkeyLineEdit* field = desk.editor->line_edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the spy is attached, so the starting text is not among the texts shown.
        field->setText(QString::fromLatin1(c.before));
        QSignalSpy spy(desk.editor, &HotkeyEdit::textChanged);
        for (const Key& k : c.keys)
            send(field, k);
        QStringList shown;
        for (const QList<QVariant>& args : spy)
            shown.append(args.at(0).toString());
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(desk.editor->text(), QString::fromLatin1(c.after));
        // Tab and Escape would otherwise move or drop the focus; the field has to keep it to go on
        // recording with the next case.
        EXPECT_TRUE(field->hasFocus());
    }
}

// Qt reports the symbol the held modifiers give a key; a hotkey names the key, so the platform's
// answer of which key an event came from wins, and Qt's key stays where the platform has none.
TEST(HotkeyEditor, RecordsTheKeyThePlatformNamesOverQtsSymbol)
{
    struct Case {
        const char* name;
        quint32 scan_code;
        int qt_key;
        Qt::KeyboardModifiers modifiers;
        const char* after;
    };
    // Scan code 17 is known as '8', so Qt's asterisk is recorded as "ctrl+shift+8". Scan code 80
    // maps to a code without a hotkey name and 99 is not in the table, so both fall back to Qt's
    // key. For 119 the platform's answer is Delete, which alone still clears.
    const Case cases[] = {
        {"shifted digit", 17, Qt::Key_Asterisk, Qt::ControlModifier | Qt::ShiftModifier, "ctrl+shift+8"},
        {"shifted slash", 61, Qt::Key_Question, Qt::AltModifier | Qt::ShiftModifier, "shift+alt+/"},
        {"a key the platform gives no hotkey name", 80, Qt::Key_8, Qt::ControlModifier, "ctrl+8"},
        {"a key the platform does not know", 99, Qt::Key_F7, Qt::ControlModifier, "ctrl+f7"},
        {"a bare delete still clears", 119, Qt::Key_Delete, Qt::NoModifier, ""},
    };
    // Declared before the scope and the desk, so that both are gone before the integration they
    // use.
    platform::FakeIntegration integration;
    integration.hotkeys->unshifted_keys = {{17, '8'}, {61, 0xBF}, {80, 0x68}, {119, 0x2E}};
    platform::IntegrationScope scope(integration);
    Desk desk;
    desk.focus_editor();
    HotkeyLineEdit* field = desk.editor->line_edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setText(QStringLiteral("ctrl+1"));
        // Only the scan code is filled in; the native virtual key and modifiers are zero, so the
        // key can be named from the scan code or from Qt's key and nothing else.
        QKeyEvent event(QEvent::KeyPress, c.qt_key, c.modifiers, c.scan_code, 0, 0);
        QApplication::sendEvent(field, &event);
        EXPECT_EQ(desk.editor->text(), QString::fromLatin1(c.after));
    }
}

// While a chord is half pressed the field shows something like "ctrl+shift+", which is no binding.
// The last whole one is kept beside it and put back if the focus leaves first.
TEST(HotkeyEditor, SavedTextStaysWhileModifiersAreAddedAndComesBackOnFocusLoss)
{
    Desk desk;
    desk.focus_editor();
    HotkeyLineEdit* field = desk.editor->line_edit();
    desk.editor->setText("ctrl+1");
    send(field, press(Qt::Key_Control));
    EXPECT_EQ(field->saved_text(), "ctrl+1");
    send(field, press(Qt::Key_Shift, Qt::ControlModifier));
    EXPECT_EQ(field->saved_text(), "ctrl+1");
    // The field still shows "ctrl+shift+" here, with no release sent, so only the loss of the
    // focus can bring "ctrl+1" back.
    desk.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->capturing(); }, 2000));
    EXPECT_EQ(desk.editor->text(), "ctrl+1");
}

TEST(HotkeyEditor, OnlyRecordedKeysReachTheField)
{
    Desk desk;
    desk.focus_editor();
    HotkeyLineEdit* field = desk.editor->line_edit();
    desk.editor->setText("ctrl+1");
    // Input methods are switched off for the field. The events below are sent to it all the same,
    // as text being composed and as finished text, and neither may get in.
    EXPECT_FALSE(field->testAttribute(Qt::WA_InputMethodEnabled));
    EXPECT_FALSE(field->inputMethodQuery(Qt::ImEnabled).toBool());
    QInputMethodEvent preedit(QStringLiteral("zhong"), {});
    QApplication::sendEvent(field, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中文"));
    QApplication::sendEvent(field, &commit);
    EXPECT_EQ(desk.editor->text(), "ctrl+1");

    // Nor do pasted selections or dropped text.
    EXPECT_FALSE(field->acceptDrops());
    // On X11 a middle click pastes the primary selection, which is not the ordinary clipboard, so
    // the text is put there.
    QApplication::clipboard()->setText(QStringLiteral("粘贴"), QClipboard::Selection);
    QTest::mouseClick(field, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(desk.editor->text(), "ctrl+1");
}

TEST(HotkeyEditor, CheckShowsWhetherTheChordCanBeUsed)
{
    // take_over tells whether the hook can win a chord from its holder, and held whether another
    // program has it. An empty state means that no badge is shown.
    struct Case {
        const char* text;
        bool take_over;
        bool held;
        const char* state;
        QString tool_tip;
        bool available;
    };
    // The same held chord can be usable or not: Ctrl+1 is fine with a notice where the hook takes
    // over, and an error where it cannot. F9 without modifiers is an error in both when held. An
    // empty text counts as usable, while "ctrl+" does not, though it shows no error.
    const Case cases[] = {
        {"", true, false, "idle", "Not set", true},
        {"ctrl+", true, false, "", "", false},
        {"win+l", true, false, "error", kReserved, false},
        {"a", true, false, "error", kUnusable, false},
        {"f9", true, false, "ok", kAvailable, true},
        {"f9", true, true, "error", kInUse, false},
        {"mouseback", false, false, "ok", kAvailable, true},
        // where the hook takes chords over
        {"print", true, false, "ok", kWindowsTakeover, true},
        {"win+v", true, true, "ok", kWindowsTakeover, true},
        {"win+v", true, false, "ok", kAvailable, true},
        {"ctrl+1", true, true, "ok", kOtherAppTakeover, true},
        // where it cannot (X11): held is held, and a free grab is simply ours
        {"print", false, false, "ok", kAvailable, true},
        {"win+v", false, true, "error", kHeld, false},
        {"ctrl+1", false, true, "error", kHeld, false},
        {"f9", false, true, "error", kInUse, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.take_over ? " take-over" : " no take-over") + (c.held ? " held" : ""));
        // Each case gets its own desk, so chords held or registered for one cannot affect the
        // next.
        Desk desk;
        // The service double and the editor are told separately, and they have to agree for the
        // case to make sense.
        desk.hotkeys->take_over = c.take_over;
        desk.editor->set_hook_can_take_over(c.take_over);
        if (c.held) {
            // Only these three texts are ever held in the table. A new held case needs its own
            // branch, as anything else is taken for Ctrl+1.
            if (QString(c.text) == "f9")
                desk.hold(0, 0x78);
            else if (QString(c.text) == "win+v")
                desk.hold(0x8, 'V');
            else
                desk.hold(0x2, '1');
        }
        desk.editor->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(desk.editor->status_icon()->state(), QString::fromLatin1(c.state));
        EXPECT_EQ(desk.editor->status_icon()->toolTip(), c.tool_tip);
        EXPECT_EQ(desk.editor->line_edit()->error_highlight(), QString(c.state) == "error");
        // The field repeats the badge's tool tip only for an error or a takeover. "Available" and
        // "Not set" stay on the badge alone.
        const bool tip_on_field = QString(c.state) == "error" || desk.editor->takeover();
        EXPECT_EQ(desk.editor->line_edit()->toolTip(), tip_on_field ? c.tool_tip : QString());
        EXPECT_EQ(desk.editor->is_usable(), c.available);
    }
}

TEST(HotkeyEditor, BadgeWaitsForTheLastChangeOfACompleteChord)
{
    Desk desk;
    desk.editor->setText("f9");
    ASSERT_EQ(desk.editor->status_icon()->state(), "ok");
    // Changing the inner field directly counts as typing, unlike setText on the editor, so the
    // badge is cleared and not filled again at once. With the key still missing there is nothing
    // to check later either.
    desk.editor->line_edit()->setText("ctrl+");
    EXPECT_EQ(desk.editor->status_icon()->state(), "");
    EXPECT_FALSE(desk.editor->check_pending());
    // A whole chord leaves the badge empty too, but now a check is pending; it runs by itself once
    // no further change comes.
    desk.editor->line_edit()->setText("ctrl+2");
    EXPECT_EQ(desk.editor->status_icon()->state(), "");
    EXPECT_TRUE(desk.editor->check_pending());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desk.editor->status_icon()->state() == "ok"; }, 2000));
}

// A text set from outside (a page that loads the stored chords) is tried once, at once; nothing
// tries it again later, when the window may be closing with the program.
TEST(HotkeyEditor, ATextSetFromOutsideIsTriedOnceAtOnce)
{
    Desk desk;
    // Counted after the desk is built, so only registrations caused by the text are compared.
    const int before = desk.hotkeys->register_calls;
    desk.editor->setText("f9");
    EXPECT_EQ(desk.editor->status_icon()->state(), "ok");
    // The badge is found by really registering the chord, so a second try would show up in this
    // count.
    EXPECT_EQ(desk.hotkeys->register_calls, before + 1);
    EXPECT_FALSE(desk.editor->check_pending());
}

TEST(HotkeyEditor, DuplicatesAreMarkedUntilTheNextMarking)
{
    Desk desk;
    auto* second = new HotkeyEdit(&desk.top, desk.manager.get());
    auto* third = new HotkeyEdit(&desk.top, desk.manager.get());
    auto* empty = new HotkeyEdit(&desk.top, desk.manager.get());
    auto* pending = new HotkeyEdit(&desk.top, desk.manager.get());
    desk.editor->setText("ctrl+shift+c");
    // The same chord as the first editor's in another spelling: blanks, case, the order of the
    // modifiers and "control" for "ctrl" make no difference to the comparison.
    second->setText(" Shift + control+C ");
    third->setText("f9");
    pending->setText("ctrl+");
    const QList<HotkeyEdit*> all{desk.editor, second, third, empty, pending};
    // An empty or pending editor also matches another of its kind without being a duplicate.
    auto* empty2 = new HotkeyEdit(&desk.top, desk.manager.get());
    QList<HotkeyEdit*> with_empty = all;
    with_empty.append(empty2);

    // Both editors of a pair are marked, not just the later one, and a marked editor is no longer
    // usable.
    EXPECT_FALSE(mark_duplicate_hotkeys(with_empty, false));
    for (HotkeyEdit* e : {desk.editor, second}) {
        EXPECT_EQ(e->status_icon()->state(), "error");
        EXPECT_EQ(e->status_icon()->toolTip(), kDuplicate);
        EXPECT_FALSE(e->is_usable());
    }
    for (HotkeyEdit* e : {third, empty, pending, empty2})
        EXPECT_TRUE(e->duplicate_error().isEmpty());

    // Only the second editor is changed, yet the next marking has to free the first as well, since
    // its error came from the pair and not from its own text.
    second->setText("ctrl+shift+d");
    EXPECT_TRUE(mark_duplicate_hotkeys(all, false));
    EXPECT_EQ(desk.editor->status_icon()->state(), "ok");
    EXPECT_EQ(second->status_icon()->state(), "ok");
    // With the check every unmarked editor is checked, and the pending one fails it.
    EXPECT_FALSE(mark_duplicate_hotkeys(all, true));
    // Without the pending editor all pass, the empty one too: an editor with no hotkey is not a
    // failure. An empty list passes as well.
    EXPECT_TRUE(mark_duplicate_hotkeys({desk.editor, second, third, empty}, true));
    EXPECT_TRUE(mark_duplicate_hotkeys({}, true));
}

TEST(HotkeyEditor, AFocusedEditorRecordsTheProgramsHotkeysInsteadOfRunningThem)
{
    Desk desk;
    int runs = 0;
    ASSERT_TRUE(desk.manager->register_hotkey("ctrl+1", [&runs] { ++runs; }));
    // Read while Ctrl+1 is the only registration, so the first entry is surely its id.
    const int id = desk.hotkeys->registered.begin()->first;
    ASSERT_TRUE(desk.manager->register_hotkey("mouseback", [&runs] { ++runs; }));

    desk.focus_editor();
    // True means that the trigger was handled. While the editor captures, that is by writing the
    // hotkey's text into it, so the callback is not run.
    EXPECT_TRUE(desk.manager->trigger_hotkey(id));
    EXPECT_EQ(desk.editor->text(), "ctrl+1");
    EXPECT_TRUE(desk.manager->dispatch_mouse_hotkey("mouseback", [&runs] { ++runs; }));
    EXPECT_EQ(desk.editor->text(), "mouseback");
    HotkeyEditHandler* handler = desk.editor->line_edit()->capture_handler();
    // Called directly, as for a key caught before it reaches the window; the text goes into the
    // field as it is given.
    EXPECT_TRUE(handler->handle_captured_key("win+shift+s"));
    EXPECT_EQ(desk.editor->text(), "win+shift+s");
    EXPECT_TRUE(handler->handle_hotkey(9999, {})); // an unknown id writes nothing
    EXPECT_EQ(desk.editor->text(), "win+shift+s");
    EXPECT_EQ(runs, 0);

    // Without the focus the handler is gone and the hotkey runs again.
    desk.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desk.editor->line_edit()->capturing(); }, 2000));
    // The handler object outlives the capture and only becomes inactive, so the pointer taken
    // earlier may still be asked here. It must not be used once the editor is deleted below.
    EXPECT_FALSE(handler->is_active());
    desk.manager->trigger_hotkey(id);
    EXPECT_EQ(runs, 1);

    // A destroyed focused editor leaves no handler behind.
    desk.focus_editor();
    // Deleted while it has the focus, so no loss of focus comes first to end the capture in the
    // usual way. The window forgets the child by itself.
    delete desk.editor;
    desk.editor = nullptr;
    desk.manager->trigger_hotkey(id);
    // The hotkey reaches its callback again: one run from before the deletion and one now.
    EXPECT_EQ(runs, 2);
}

// One shown key chip field.
struct ChipWindow {
    ChipWindow()
    {
        auto* layout = new QVBoxLayout(&top);
        field = new KeyChipLineEdit(&top);
        layout->addWidget(field);
        // A fixed size gives the field room for its text and the clear button, whose place is
        // asked for in the test.
        top.resize(300, 60);
        top.show();
    }
    QWidget top;
    KeyChipLineEdit* field;
};

TEST(KeyChipLineEdit, ClearButtonEmptiesOnlyANonEmptyField)
{
    ChipWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.top));
    KeyChipLineEdit* field = w.field;
    field->setText("ctrl+z");
    QSignalSpy spy(field, &QLineEdit::textChanged);
    // Taken while the field has text. The second click goes to the same point when the field is
    // empty and must not report another change.
    const QPoint inside = field->clear_button_rect().center();
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inside);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), "");
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_EQ(spy.count(), 1);
}

TEST(KeyChipLineEdit, PaintsEachStateDifferently)
{
    ChipWindow w;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.top));
    KeyChipLineEdit* field = w.field;
    // Each picture differs from the one before by one change only, a text, the error mark or being
    // disabled, so equal pictures would mean that this state is not drawn.
    const QImage idle = field->grab().toImage();
    field->setText("ctrl+shift+c");
    const QImage labelled = field->grab().toImage();
    field->set_error_highlight(true);
    const QImage error = field->grab().toImage();
    EXPECT_NE(idle, labelled);
    EXPECT_NE(labelled, error);
    field->setEnabled(false);
    const QImage disabled = field->grab().toImage();
    EXPECT_NE(error, disabled);
}

TEST(StatusIcon, RejectsUnknownStatesAndKeepsTheLastOne)
{
    StatusIcon icon;
    icon.set_state("ok", "fine");
    // The state is checked before anything is stored, so the refused call leaves both the old
    // state and the old tool tip.
    EXPECT_THROW(icon.set_state("warning", "nope"), std::invalid_argument);
    EXPECT_EQ(icon.state(), "ok");
    EXPECT_EQ(icon.toolTip(), "fine");
    // The empty string is a valid state as well, the one in which no badge is shown.
    for (const char* state : {"idle", "error", ""}) {
        icon.set_state(state, state);
        EXPECT_EQ(icon.state(), state);
        icon.grab(); // paints every state
    }
}

TEST(InAppKeyEdit, RecordsKeysAndMiddleClicks)
{
    struct Case {
        const char* name;
        bool allow_text_keys;
        const char* before;
        std::vector<Key> keys;
        const char* after;
    };
    // Unlike a global hotkey, an in-app key may be a bare letter or Tab. With text keys
    // disallowed, letters, space and arrows are refused only on their own: Ctrl+A is still
    // recorded. Meta is dropped from the chord, so Meta+A becomes "a".
    const Case cases[] = {
        {"escape keeps the key", true, "ctrl+z", {press(Qt::Key_Escape, Qt::ShiftModifier)}, "ctrl+z"},
        {"escape puts back the key under held modifiers",
         true,
         "ctrl+z",
         {press(Qt::Key_Control), press(Qt::Key_Escape, Qt::ControlModifier)},
         "ctrl+z"},
        {"backspace clears", true, "ctrl+z", {press(Qt::Key_Backspace)}, ""},
        {"tab is recorded", true, "", {press(Qt::Key_Tab)}, "tab"},
        {"a bare letter", true, "", {press(Qt::Key_T, Qt::ShiftModifier)}, "shift+t"},
        {"meta is ignored", true, "", {press(Qt::Key_Meta), press(Qt::Key_A, Qt::MetaModifier)}, "a"},
        {"no text keys: letter", false, "ctrl+z", {press(Qt::Key_A)}, "ctrl+z"},
        {"no text keys: space", false, "ctrl+z", {press(Qt::Key_Space)}, "ctrl+z"},
        {"no text keys: arrow", false, "ctrl+z", {press(Qt::Key_Left)}, "ctrl+z"},
        {"no text keys: ctrl with a letter", false, "", {press(Qt::Key_A, Qt::ControlModifier)}, "ctrl+a"},
        {"held modifiers",
         true,
         "ctrl+z",
         {press(Qt::Key_Control), press(Qt::Key_Alt, Qt::ControlModifier)},
         "ctrl+alt+"},
        {"a lone modifier restores",
         true,
         "ctrl+z",
         {press(Qt::Key_Control), release(Qt::Key_Control, Qt::ControlModifier)},
         "ctrl+z"},
    };
    QWidget top;
    auto* layout = new QVBoxLayout(&top);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new field for each case, and the window is not shown yet: the events are sent straight
        // to the field and need no focus.
        auto* edit = new InAppKeyEdit(&top, true, c.allow_text_keys);
        layout->addWidget(edit);
        edit->setText(QString::fromLatin1(c.before));
        for (const Key& k : c.keys) {
            // Text keys carry their text, as the platform sends them.
            QKeyEvent event(k.type, k.key, k.modifiers,
                            k.key == Qt::Key_A || k.key == Qt::Key_Space ? QString(QChar(k.key)).toLower() : QString());
            QApplication::sendEvent(edit, &event);
        }
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.after));
    }

    auto* edit = new InAppKeyEdit(&top);
    layout->addWidget(edit);
    top.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&top));
    EXPECT_TRUE(edit->isReadOnly());
    EXPECT_TRUE(edit->property("_captures_inapp_mouse_shortcut").toBool());
    // A middle click is recorded like a key, with the modifiers held during it.
    QTest::mouseClick(edit, Qt::MiddleButton, Qt::ShiftModifier, QPoint(10, 10));
    EXPECT_EQ(edit->text(), "shift+mousemiddle");

    // The second argument turns the recording of middle clicks off, so the field stays empty.
    auto* no_middle = new InAppKeyEdit(&top, false, true);
    layout->addWidget(no_middle);
    QTest::mouseClick(no_middle, Qt::MiddleButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(no_middle->text(), "");
}

} // namespace
} // namespace velqa

namespace velqa {
namespace {

// Qt offers a key to the focused widget before it looks for a shortcut. The editors have to claim
// it at that point, or the window's action would run and the field would never see the press.
TEST(KeyEditors, RecordChordsThatAreAlsoWindowShortcuts)
{
    Desk desk;
    auto* inapp = new InAppKeyEdit(&desk.top);
    desk.top.layout()->addWidget(inapp);
    int fired = 0;
    QAction action(&desk.top);
    action.setShortcut(QKeySequence("Ctrl+Shift+S"));
    desk.top.addAction(&action);
    QObject::connect(&action, &QAction::triggered, [&fired] { ++fired; });
    // Window shortcuts match only in the active window, so without this the action could stay
    // silent for the wrong reason.
    desk.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.top));

    desk.focus_editor();
    QTest::keyClick(desk.editor->line_edit(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(desk.editor->text(), "ctrl+shift+s");
    inapp->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return inapp->hasFocus(); }, 2000));
    QTest::keyClick(inapp, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(inapp->text(), "ctrl+shift+s");
    EXPECT_EQ(fired, 0);
    // Elsewhere the shortcut still works.
    desk.other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.other->hasFocus(); }, 2000));
    QTest::keyClick(desk.other, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(fired, 1);
}

// Real keys through the X server, with the modifier states the platform really reports.
TEST(HotkeyEditorOnX11, RecordsRealKeyPresses)
{
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    Desk desk;
    desk.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.top));
    desk.focus_editor();
    desk.editor->setText("ctrl+1");
    QStringList shown;
    // Connected after the starting text is set, so the list holds only what the real keys cause.
    QObject::connect(desk.editor, &HotkeyEdit::textChanged, [&shown](const QString& t) { shown.append(t); });

    constexpr std::uint32_t kControl = 0xffe3, kShift = 0xffe1, kC = 0x63;
    x.chord({kControl, kShift}, kC);
    ASSERT_TRUE(test::wait_until([&] { return shown.size() >= 3; }));
    // The last text stays after the modifiers are let go: releasing them does not undo a chord
    // that has its key.
    EXPECT_EQ(shown, (QStringList{"ctrl+", "ctrl+shift+", "ctrl+shift+c"}));
    EXPECT_EQ(desk.editor->text(), "ctrl+shift+c");

    // Control alone now brings back "ctrl+shift+c" and not the "ctrl+1" set at the start, so a
    // recorded chord has become the saved one.
    shown.clear();
    x.key(kControl, true);
    x.key(kControl, false);
    x.sync();
    ASSERT_TRUE(test::wait_until([&] { return shown.size() >= 2; }));
    EXPECT_EQ(shown, (QStringList{"ctrl+", "ctrl+shift+c"}));
}

// Escape in an in-app key field ends the recording and keeps its key: the next key pressed binds
// nothing.
TEST(InAppKeyEditOnX11, EscapeEndsTheRecordingAndKeepsTheKey)
{
    constexpr std::uint32_t kEscape = 0xff1b, kControl = 0xffe3, kX = 0x78;
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    Desk desk;
    auto* inapp = new InAppKeyEdit(&desk.top);
    desk.top.layout()->addWidget(inapp);
    desk.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.top));
    struct Case {
        const char* name;
        std::vector<std::uint32_t> held; // before the Escape
    };
    // With Ctrl held the field shows "ctrl+" when Escape comes, so there the old key has to be put
    // back and not merely left alone.
    const Case cases[] = {{"escape", {}}, {"escape with ctrl held", {kControl}}};
    // Every press of X the application delivers, to whichever widget.
    struct XPresses : QObject {
        int count = 0;
        // Installed on the application, the filter sees events for all receivers and passes them
        // on by returning false. Qt may hand one press to the window and then to a widget, so the
        // count is only compared for growth.
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_X)
                ++count;
            return false;
        }
    } x_presses;
    qApp->installEventFilter(&x_presses);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inapp->setText("enter");
        // Set anew for each case, because Escape drops the focus at the end of the one before.
        inapp->setFocus();
        ASSERT_TRUE(test::wait_until([&] { return inapp->hasFocus(); }));
        for (std::uint32_t modifier : c.held)
            x.key(modifier, true);
        x.tap(kEscape);
        for (std::uint32_t modifier : c.held)
            x.key(modifier, false);
        x.sync();
        EXPECT_TRUE(test::wait_until([&] { return !inapp->hasFocus(); })) << "the recording ended";
        EXPECT_EQ(inapp->text(), "enter");
        // Waiting until the count grows shows that the X really arrived; otherwise the unchanged
        // text could just mean that it had not come yet.
        const int seen = x_presses.count;
        x.tap(kX);
        x.sync();
        ASSERT_TRUE(test::wait_until([&] { return x_presses.count > seen; })) << "the X press came";
        EXPECT_EQ(inapp->text(), "enter") << "a key after Escape binds nothing";
    }
}

// The keypad's keys pressed for real: the binding texts name none of them but the keypad Enter
// ("enter"), so an in-app field keeps its key and says why, as it does for +, and a global field
// does the same for a keypad chord and for a bare letter, on the badge beside it.
// One key pressed with modifiers held around it, through XTest.
void press_holding(test::X11Driver& x, const std::vector<std::uint32_t>& held, std::uint32_t key)
{
    // The modifiers go down before the key and come up after it; with an empty list this is a
    // plain tap.
    for (std::uint32_t modifier : held)
        x.key(modifier, true);
    x.tap(key);
    for (std::uint32_t modifier : held)
        x.key(modifier, false);
    x.sync();
}

TEST(KeyEditorsOnX11, KeysTheTextsCannotHoldAreRefusedWithTheReason)
{
    constexpr std::uint32_t kControl = 0xffe3, kKeypad1 = 0xffb1, kKeypadPlus = 0xffab, kKeypadEnter = 0xff8d,
                            kKeypad5 = 0xffb5, kOne = 0x31, kQ = 0x71;
    const QString keypad = "Keypad keys can't be recorded: press the key on the main keyboard.";
    const QString plus = "The + key can't be recorded: + joins the keys of a shortcut.";
    const QString bare = "A global hotkey needs Ctrl, Alt, Shift or Win with this key.";
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    Desk desk;
    auto* inapp = new InAppKeyEdit(&desk.top);
    desk.top.layout()->addWidget(inapp);
    desk.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.top));
    QStringList refused;
    // A refusal is reported by signal with the reason as its text, and the field also keeps the
    // reason until a key is recorded.
    QObject::connect(inapp, &KeyChipLineEdit::key_refused, [&refused](const QString& why) { refused << why; });
    inapp->setText("ctrl+z");
    inapp->setFocus();
    ASSERT_TRUE(test::wait_until([&] { return inapp->hasFocus(); }));
    struct Case {
        const char* name;
        std::vector<std::uint32_t> held;
        std::uint32_t key;
        const char* text; // what the field holds after it
        QString reason;   // empty: recorded
    };
    // The cases build on one another in a single field: three refusals keep "ctrl+z", the keypad
    // Enter replaces it by "enter", and the main 1 replaces that. Changing the order changes the
    // expected texts.
    const Case cases[] = {
        {"keypad 1", {}, kKeypad1, "ctrl+z", keypad},
        {"keypad plus", {}, kKeypadPlus, "ctrl+z", keypad},
        {"ctrl with keypad 1", {kControl}, kKeypad1, "ctrl+z", keypad},
        {"keypad enter is the keypad's own", {}, kKeypadEnter, "enter", {}},
        {"the main row's 1", {}, kOne, "1", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refused.clear();
        const QString before = inapp->text();
        press_holding(x, c.held, c.key);
        if (c.reason.isEmpty()) {
            // The keys travel through the X server, so the text is awaited. For a refused key
            // there is no new text to wait for, and the signal is awaited instead.
            EXPECT_TRUE(test::wait_until([&] { return inapp->text() == QLatin1String(c.text); }))
                << inapp->text().toStdString();
            // Recording a key clears the reason left by an earlier refusal.
            EXPECT_EQ(inapp->refusal(), QString());
        } else {
            ASSERT_TRUE(test::wait_until([&] { return !refused.isEmpty(); })) << inapp->text().toStdString();
            EXPECT_EQ(refused.back(), c.reason);
            // With Ctrl held the field has shown "ctrl+" in between, so the refusal must also put
            // the old text back.
            EXPECT_EQ(inapp->text(), before);
            EXPECT_FALSE(inapp->text().endsWith('+'));
        }
    }
    // The + of the main keyboard is refused too (Shift+= on the test desktop's layout is its own
    // key event, Qt::Key_Plus, from any keyboard).
    refused.clear();
    send(inapp, press(Qt::Key_Plus, Qt::ShiftModifier));
    ASSERT_EQ(refused, QStringList{plus});
    EXPECT_EQ(inapp->text(), "1");

    desk.focus_editor();
    desk.editor->setText("ctrl+1");
    // The badge is good before the refused keys, so the error seen below comes from them.
    ASSERT_TRUE(test::wait_until([&] { return desk.editor->status_icon()->state() == "ok"; }));
    // The reasons stand in a second array under the same index: Ctrl with keypad 5 is refused as a
    // keypad key, and Q for lack of a modifier.
    const std::pair<std::vector<std::uint32_t>, std::uint32_t> global_cases[] = {{{kControl}, kKeypad5}, {{}, kQ}};
    const QString global_reasons[] = {keypad, bare};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        press_holding(x, global_cases[i].first, global_cases[i].second);
        // The tool tip is awaited and not the state, because the state is still "error" from the
        // first case when the second begins.
        EXPECT_TRUE(test::wait_until([&] { return desk.editor->status_icon()->toolTip() == global_reasons[i]; }))
            << desk.editor->status_icon()->toolTip().toStdString();
        EXPECT_EQ(desk.editor->status_icon()->state(), "error");
        EXPECT_EQ(desk.editor->text(), "ctrl+1");
    }
}

// Shift gives these keys another symbol on the test desktop's US layout; the field names the key,
// and the recorded chord, registered as the program's hotkey, runs when the keys are pressed.
TEST(HotkeyEditorOnX11, ShiftedChordsNameTheKeyAndRunOnceSaved)
{
    constexpr std::uint32_t kControl = 0xffe3, kShift = 0xffe1, kAlt = 0xffe9;
    struct Case {
        const char* name;
        std::vector<std::uint32_t> modifiers;
        std::uint32_t keysym;
        const char* recorded;
    };
    // The recorded text keeps the fixed order of modifiers whatever was pressed first, so Alt then
    // Shift gives "shift+alt+/". Naming the key also makes Ctrl+Shift+= recordable, whose shifted
    // symbol is the plus that a text cannot hold.
    const std::vector<Case> cases = {
        {"ctrl shift 8", {kControl, kShift}, '8', "ctrl+shift+8"},
        {"ctrl shift 1", {kControl, kShift}, '1', "ctrl+shift+1"},
        {"ctrl shift equals", {kControl, kShift}, '=', "ctrl+shift+="},
        {"alt shift slash", {kAlt, kShift}, '/', "shift+alt+/"},
    };
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    auto press_chord = [&x](const Case& c) {
        for (std::uint32_t modifier : c.modifiers)
            x.key(modifier, true);
        x.tap(c.keysym);
        // Modifiers are released in the reverse order of pressing, the last one first.
        for (auto it = c.modifiers.rbegin(); it != c.modifiers.rend(); ++it)
            x.key(*it, false);
        x.sync();
    };
    // The platform's own hotkey service, so the chord is really registered with the X server. The
    // desk's pointer to the double is null here.
    Desk desk(platform::integration().global_hotkeys());
    desk.top.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk.top));
    desk.focus_editor();
    QStringList recorded;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, or the wait below would be satisfied by the chord of the case
        // before.
        desk.editor->setText(QString());
        press_chord(c);
        // The chord is complete once the field shows a key after its modifiers.
        EXPECT_TRUE(test::wait_until([&] {
            const QString text = desk.editor->text();
            return !text.isEmpty() && !text.endsWith(QLatin1Char('+'));
        }));
        EXPECT_EQ(desk.editor->text(), QString::fromLatin1(c.recorded));
        recorded.append(desk.editor->text());
    }

    // The focus has to leave first: a capturing editor would record the hotkey again instead of
    // letting it run.
    desk.other->setFocus();
    ASSERT_TRUE(test::wait_until([&] { return !desk.editor->line_edit()->capturing(); }));
    int runs = 0;
    // The text goes to the manager just as the editor recorded it, so it must be one that
    // registration can read back. The first case is Ctrl+Shift+8.
    ASSERT_TRUE(desk.manager->register_hotkey(recorded.front(), [&runs] { ++runs; }));
    press_chord(cases.front());
    EXPECT_TRUE(test::wait_until([&runs] { return runs == 1; }));
    // The callback refers to the local counter, which is destroyed before the desk and its
    // manager, so the hotkey is given up here.
    desk.manager->unregister_all();
}

} // namespace
} // namespace velqa
