// Handing a paste to the previous window: which windows may become the target, following the
// foreground, the settle delay, the keystroke with held modifiers released, giving up on a
// target that never comes to the front, one keystroke for every kind of paste the history
// controller makes, and keys that type the selection (a terminal's) typing the clipboard's text,
// its files' paths or nothing at all, never what the selection held before.
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/paste/paste_handover.h"
#include "clipboard/system_clipboard_link.h"
#include "input/hub/input_hub.h"
#include "platform/fake/fake_clipboard.h"
#include "platform/fake/fake_integration.h"
#include "tests/clipboard/manager_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/png_bytes.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <optional>

using namespace velqa;
using namespace velqa::clipboard;
using Window = platform::FakeForegroundWindows::Window;

namespace paste_handover_test {

// Drives the paste hand-over against a fake platform: a test fills the fake's window table, names
// the window in front, calls the hand-over or the history controller and reads back the keys,
// activations and selection the fake recorded. One fixture calls the hand-over functions directly;
// the two built on the manager fixture go through ClipboardController with stored items and
// settings. Some pastes press their keys only after a delay, so those tests run the event loop
// until the keys, a log line or a timer shows the paste is through. The fake appends to its
// records, so loops over cases clear them first.
constexpr WindowHandle kEditor = 0x100;
constexpr WindowHandle kBrowser = 0x200;
constexpr WindowHandle kOwn = 0x300;
// Windows virtual-key codes. The fake records keys in this numbering, and the 0x2D used for Insert
// further down belongs to it as well.
constexpr unsigned kCtrl = 0x11;
constexpr unsigned kShift = 0x10;
constexpr unsigned kV = 0x56;

// Each pair is a key and whether it goes down. Ctrl encloses V and comes up last, so comparing
// with the whole list also proves that no key is left down.
const std::vector<std::pair<unsigned, bool>> kCtrlV = {{kCtrl, true}, {kV, true}, {kV, false}, {kCtrl, false}};

// The logger writes a template in Chinese or, when the interface speaks another language, its
// English entry.
qsizetype logged(const test::LogCapture& log, const char* chinese, const char* english)
{
    // Adding both counts gives the number of matching lines in whichever language they were
    // written, and a sum of 0 proves the line absent in both. A fragment of the template is
    // enough, since occurrences are counted and not whole lines.
    const QString text = log.text();
    return text.count(QString::fromUtf8(chinese)) + text.count(QString::fromUtf8(english));
}

// Gives each test a fresh fake integration with three known windows: two of other processes and
// one carrying this process's own id, so that a test can put the program itself in front.
class PasteHandoverTest : public ::testing::Test {
  protected:
    PasteHandoverTest()
    {
        // The input hub is process-wide and takes its hooks from the integration it was made
        // under: one an earlier test left would never see this test's foreground changes.
        InputHub::shutdown();
        fake().windows[kEditor] = Window{QStringLiteral("Editor"), 4242};
        fake().windows[kBrowser] = Window{QStringLiteral("Browser"), 4343};
        fake().windows[kOwn] = Window{QStringLiteral("velqa"), QCoreApplication::applicationPid()};
    }
    // A destructor's body runs before the members are destroyed, so a hub made during the test is
    // shut down while the integration it took its hooks from still exists.
    ~PasteHandoverTest() override { InputHub::shutdown(); }

    platform::FakeForegroundWindows& fake() { return *platform.foreground; }

    // As a member it is complete before the constructor's body runs, which already writes into its
    // window table.
    platform::FakeIntegration platform;
};

TEST_F(PasteHandoverTest, OnlyOrdinaryShownWindowsBecomeTheTarget)
{
    ForegroundWindowTracker tracker;
    // The filter answers true for a window to leave out. Handle 0 and a handle missing from the
    // window table are refused without its help.
    tracker.ignore_filter = [](quintptr window) { return window == kOwn; };
    EXPECT_TRUE(tracker.accepts_window(kEditor));
    EXPECT_FALSE(tracker.accepts_window(0));
    EXPECT_FALSE(tracker.accepts_window(0x999)); // no such window
    EXPECT_FALSE(tracker.accepts_window(kOwn));

    // Each of these two entries has just one flag changed from an ordinary window, so a refusal
    // can be traced to that flag.
    Window hidden{QStringLiteral("Editor"), 1};
    hidden.live = false;
    Window keyboard{QStringLiteral("Keyboard"), 1};
    keyboard.refuses_activation = true;
    fake().windows[0x401] = hidden;
    fake().windows[0x402] = keyboard;
    EXPECT_FALSE(tracker.accepts_window(0x401));
    EXPECT_FALSE(tracker.accepts_window(0x402));

    // Incremented before use, so the five names get the handles 0x501 to 0x505 and no entry
    // replaces another.
    WindowHandle shell = 0x500;
    for (const char* name : {"Shell_TrayWnd", "NotifyIconOverflowWindow", "TrayNotifyWnd", "Progman", "WorkerW"}) {
        SCOPED_TRACE(name);
        fake().windows[++shell] = Window{QLatin1String(name), 1};
        EXPECT_FALSE(tracker.accepts_window(shell));
    }
    // Class names are compared exactly.
    fake().windows[0x600] = Window{QStringLiteral("progman"), 1};
    EXPECT_TRUE(tracker.accepts_window(0x600));
}

TEST_F(PasteHandoverTest, TrackingFollowsTheForegroundAndKeepsTheTargetAfterStop)
{
    test::LogCapture log;
    ForegroundWindowTracker tracker;
    fake().foreground_window = kEditor;
    tracker.start();
    EXPECT_EQ(tracker.target(), kEditor);
    // Offering the window that is already the target reports no change, and the log still holds
    // only the one line written by start().
    EXPECT_FALSE(tracker.update_target(kEditor));
    EXPECT_EQ(logged(log, "粘贴目标更新为", "Paste target is now"), 1);

    tracker.start(); // already tracking: only the current foreground is offered again
    EXPECT_TRUE(tracker.is_tracking());

    // A foreground change reported by the input hook moves the target.
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform.hook_state->foreground_hook; }, 5000));
    // The hook may be installed, and its report delivered, some turns of the event loop later,
    // hence one wait before feeding the change and one after. The fake's foreground_window still
    // names the editor, so the new target can only come from the handle in the report.
    platform::FakeInputHooks::feed_foreground(*platform.hook_state, kBrowser);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tracker.target() == kBrowser; }, 5000));
    // The result tells whether tracking was on, so the second call returns false. The target
    // outlives tracking, which lets a paste use it after stop().
    EXPECT_TRUE(tracker.stop());
    EXPECT_FALSE(tracker.stop());
    EXPECT_EQ(tracker.target(), kBrowser);

    // No foreground change is reported here, so target() has to look at the window at the moment
    // it is asked. Once the window is gone it answers 0, the value for having no target.
    fake().windows[kBrowser].live = false;
    EXPECT_EQ(tracker.target(), 0u);
}

// The longer wait takes plain text and a rich form together: HTML or RTF beside text gives 150 ms.
// HTML alone, an image, plain text or a null pointer gives 50 ms.
TEST_F(PasteHandoverTest, RichTextWaitsLongerBeforeTheKeystroke)
{
    QMimeData plain;
    plain.setText(QStringLiteral("x"));
    QMimeData html;
    html.setText(QStringLiteral("x"));
    html.setHtml(QStringLiteral("<b>x</b>"));
    QMimeData rtf;
    rtf.setText(QStringLiteral("x"));
    rtf.setData(QStringLiteral("text/rtf"), "{\\rtf1 x}");
    QMimeData html_only;
    html_only.setHtml(QStringLiteral("<b>x</b>"));
    QMimeData image;
    image.setImageData(QImage(2, 2, QImage::Format_ARGB32));
    EXPECT_EQ(paste_settle_delay_ms(&plain), 50);
    EXPECT_EQ(paste_settle_delay_ms(&html), 150);
    EXPECT_EQ(paste_settle_delay_ms(&rtf), 150);
    EXPECT_EQ(paste_settle_delay_ms(&html_only), 50);
    EXPECT_EQ(paste_settle_delay_ms(&image), 50);
    EXPECT_EQ(paste_settle_delay_ms(nullptr), 50);
}

TEST_F(PasteHandoverTest, HeldModifiersAreReleasedBeforeThePasteKeys)
{
    // Both keys come up before Ctrl goes down, so the target sees a bare Ctrl+V. The exact
    // comparison below also shows that they are not pressed again afterwards.
    fake().held = {kShift, 0x5C};
    send_paste_keys();
    std::vector<std::pair<unsigned, bool>> expected = {{kShift, false}, {0x5C, false}};
    expected.insert(expected.end(), kCtrlV.begin(), kCtrlV.end());
    EXPECT_EQ(fake().keys, expected);
}

// The target is already in front, so the keys are recorded by the time the call returns. The
// window is readied exactly once, and the keys are those the platform names for it instead of a
// fixed Ctrl+V.
TEST_F(PasteHandoverTest, TheWindowInFrontIsReadiedAndGetsItsOwnChord)
{
    fake().foreground_window = kBrowser;
    fake().chord = {kShift, 0x2D}; // Shift+Insert, as a terminal pastes
    paste_to_target(kBrowser);
    EXPECT_EQ(fake().prepared, std::vector<std::uint64_t>{kBrowser});
    // The chord's keys go down in the order given and come up in reverse, just as Ctrl encloses V
    // in kCtrlV.
    const std::vector<std::pair<unsigned, bool>> shift_insert = {
        {kShift, true}, {0x2D, true}, {0x2D, false}, {kShift, false}};
    EXPECT_EQ(fake().keys, shift_insert);
}

// The toasts shown now, by their text.
QStringList toast_texts()
{
    // Hidden toasts can remain among the top-level widgets, so only visible ones count. The loop
    // of cases below relies on this when it hides what an earlier case showed.
    QStringList texts;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (const auto* toast = qobject_cast<Toast*>(widget); toast && toast->isVisible())
            texts << toast->shown_text();
    return texts;
}

// Reads one named target of the selection as UTF-8. A name that is not offered gives a null
// string, which compares equal to an empty one, so the two look alike to a caller.
QString selection_text(const platform::FakeClipboard& clipboard, const std::string& target)
{
    for (const platform::ClipboardTarget& offered : clipboard.selection())
        if (offered.name == target)
            return QString::fromUtf8(reinterpret_cast<const char*>(offered.bytes.data()),
                                     qsizetype(offered.bytes.size()));
    return {};
}

// A target of the clipboard: a name and its bytes.
platform::ClipboardTarget target(const char* name, const std::string& bytes)
{
    return {name, {bytes.begin(), bytes.end()}};
}

// Each case plants stale text in the selection, offers new clipboard content and sends the keys.
// Either the selection then holds the expected text under all three text names and the chord is
// pressed, or no key is pressed at all, since the chord would type the stale text.
TEST_F(PasteHandoverTest, KeysThatTypeTheSelectionTypeTheClipboardsTextOrNothing)
{
    const std::vector<std::pair<unsigned, bool>> shift_insert = {
        {kShift, true}, {0x2D, true}, {0x2D, false}, {kShift, false}};
    const std::string png = "\x89PNG\r\n";
    const QString only_text = QStringLiteral("This window takes only text: nothing was pasted");
    const QString controls = QStringLiteral("Text with control characters: nothing was pasted");
    // A file's address is decoded and written as one shell word: /data/q1.txt stays bare, a name
    // with a space gets single quotes, and a quote inside it becomes '\''. A name with control
    // characters takes the $'...' form with octal escapes, so %03 turns into \003 and no raw
    // control byte is typed. A NUL has no such form, and the paste is refused.
    const struct {
        const char* what;
        // A text that only spells out the file beside it gives way to the quoted path, while a
        // text of its own, such as "notes", wins over the file. Some literals are split after a
        // hex escape because the next character is itself a hex digit and would be read as part of
        // the escape.
        std::vector<platform::ClipboardTarget> offered;
        // Line ends become a single line feed and tabs stay: "a\tb\rc\n" is typed as "a\tb\nc\n".
        // Other control characters, DEL and the C1 range included, refuse a plain text as a whole;
        // they are not stripped from it.
        std::optional<QString> typed; // none: no keys, and the user is told
        QString told = {};
    } cases[] = {
        {"text, its line ends as typed here",
         {target("UTF8_STRING", "echo one\r\nls")},
         QStringLiteral("echo one\nls")},
        {"text with its HTML",
         {target("UTF8_STRING", "bold"), target("text/html", "<b>bold</b>")},
         QStringLiteral("bold")},
        {"a picture alone", {target("image/png", png)}, std::nullopt, only_text},
        {"a picture copied from its file",
         {target("image/png", png), target("text/uri-list", "file:///data/shot%201.png\r\n")},
         QStringLiteral("'/data/shot 1.png'")},
        {"a picture whose file a text spells out",
         {target("image/png", png), target("text/uri-list", "file:///data/shot%201.png\r\n"),
          target("UTF8_STRING", "file:///data/shot 1.png\n")},
         QStringLiteral("'/data/shot 1.png'")},
        {"a text of its own beside a file",
         {target("text/uri-list", "file:///data/a.txt\r\n"), target("UTF8_STRING", "notes")},
         QStringLiteral("notes")},
        {"files, each one shell word",
         {target("text/uri-list", "file:///data/q1.txt\r\nfile:///data/it's%3B%20rm%20x\r\n")},
         QStringLiteral("/data/q1.txt '/data/it'\\''s; rm x'")},
        {"a web address only", {target("text/uri-list", "https://example.org/a\r\n")}, std::nullopt, only_text},
        {"a colour's own format", {target("application/x-color", "\x01\x02")}, std::nullopt, only_text},
        {"a file whose name holds control characters",
         {target("text/uri-list", "file:///data/a%03touch%20x%0Ab%1B%5B201~%7F.txt\r\n")},
         QStringLiteral("$'/data/a\\003touch x\\012b\\033[201~\\177.txt'")},
        {"such a file beside a text spelling it",
         {target("text/uri-list", "file:///data/a%03b%0Ac\r\n"), target("UTF8_STRING", "/data/a\x03"
                                                                                       "b\nc\n")},
         QStringLiteral("$'/data/a\\003b\\012c'")},
        {"a file whose name holds a NUL", {target("text/uri-list", "file:///data/a%00b\r\n")}, std::nullopt, controls},
        {"text with tabs and line ends", {target("UTF8_STRING", "a\tb\rc\n")}, QStringLiteral("a\tb\nc\n")},
        {"text with a Ctrl+C", {target("UTF8_STRING", "ls\x03touch x\n")}, std::nullopt, controls},
        {"text with the bracketed paste's end",
         {target("UTF8_STRING", "echo \x1b[201~touch x\n")},
         std::nullopt,
         controls},
        {"text with a DEL", {target("UTF8_STRING", "rm\x7f")}, std::nullopt, controls},
        {"text with a C1 control",
         {target("UTF8_STRING", "a \xc2\x9b"
                                "201~")},
         std::nullopt,
         controls},
    };
    fake().foreground_window = kBrowser;
    // The third field marks a chord that types the selection and not the clipboard, which is why
    // send_paste_keys() has to fill the selection before pressing it.
    fake().chord = {kShift, 0x2D, true};
    auto& system = *platform.clipboard_service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Planted anew for each case; otherwise a case could pass on the text that the one before
        // it left in the selection.
        ASSERT_TRUE(system.offer_selection({target("UTF8_STRING", "echo STALE PRIMARY TEXT\n")}));
        ASSERT_TRUE(system.offer(c.offered, true));
        fake().keys.clear();
        for (QWidget* toast : QApplication::topLevelWidgets())
            if (qobject_cast<Toast*>(toast))
                toast->hide();
        // Filling the selection, pressing the keys and showing the toast are all done when this
        // returns, so the checks follow without a wait.
        send_paste_keys();
        if (c.typed) {
            EXPECT_EQ(fake().keys, shift_insert);
            for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain"})
                EXPECT_EQ(selection_text(system, name), *c.typed) << name;
            EXPECT_TRUE(toast_texts().isEmpty());
        } else {
            EXPECT_TRUE(fake().keys.empty());
            EXPECT_EQ(toast_texts(), QStringList{c.told});
        }
    }

    // A selection that cannot be taken types nothing either.
    ASSERT_TRUE(system.offer({target("UTF8_STRING", "fresh")}, true));
    // The clipboard holds acceptable text here, so the failure to take the selection is the only
    // thing that holds the keys back. Pressing them would type whatever the selection still holds.
    system.refuse_offers(true);
    fake().keys.clear();
    send_paste_keys();
    EXPECT_TRUE(fake().keys.empty());
    system.refuse_offers(false);
}

// By X11 convention STRING is Latin-1. The é fits as the single byte E9 and is offered, while the
// Japanese text has no Latin-1 form, so the target is left out and no reader gets a text with
// characters replaced.
TEST(SelectionPaste, OnlyTextThatLatin1HoldsWholeIsOfferedAsString)
{
    platform::FakeIntegration platform;
    platform::FakeForegroundWindows& windows = *platform.foreground;
    windows.windows[kBrowser] = Window{QStringLiteral("XTerm"), 4343};
    windows.foreground_window = kBrowser;
    windows.chord = {kShift, 0x2D, true};
    const struct {
        QString text;
        QByteArray string_bytes; // empty: no STRING target
    } cases[] = {
        {QStringLiteral("caf\u00e9"), QByteArray("caf\xe9")},
        {QStringLiteral("\u65e5\u672c"), QByteArray()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray utf8 = c.text.toUtf8();
        ASSERT_TRUE(platform.clipboard_service->offer({target("UTF8_STRING", utf8.toStdString())}, true));
        send_paste_keys();
        // Stays empty when no STRING target is found, which is how the second case states its
        // expectation.
        QByteArray string_bytes;
        for (const platform::ClipboardTarget& offered : platform.clipboard_service->selection())
            if (offered.name == "STRING")
                string_bytes =
                    QByteArray(reinterpret_cast<const char*>(offered.bytes.data()), qsizetype(offered.bytes.size()));
        EXPECT_EQ(string_bytes, c.string_bytes);
    }
}

// The window is restored within the call, but the keys follow only after it has come to the front
// and the delay has passed. So the first check is immediate and the next one waits.
TEST_F(PasteHandoverTest, TheTargetIsBroughtBackRestoredThenPasted)
{
    fake().foreground_window = kOwn;
    fake().windows[kEditor].minimised = true;
    paste_to_target(kEditor);
    EXPECT_FALSE(fake().windows[kEditor].minimised);
    // Waits for the number of keys and compares the list afterwards, so that a wrong order shows
    // up as differing keys and not as a timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return fake().keys.size() == kCtrlV.size(); }, 5000));
    EXPECT_EQ(fake().keys, kCtrlV);
    EXPECT_EQ(fake().foreground_window, kEditor);
}

// With target 0 the window in front decides. The program's own window gets nothing, another
// program's gets the keys, and a foreground of 0, where no window is known, gets them too.
TEST_F(PasteHandoverTest, WithoutATargetOnlyAnotherProgramsFocusGetsTheKeys)
{
    fake().foreground_window = kOwn;
    paste_to_target(0);
    EXPECT_TRUE(fake().keys.empty());
    fake().foreground_window = kBrowser;
    paste_to_target(0);
    EXPECT_EQ(fake().keys, kCtrlV);
    // Without this the last check would see the keys of the case before it as well.
    fake().keys.clear();
    fake().foreground_window = 0;
    paste_to_target(0);
    EXPECT_EQ(fake().keys, kCtrlV);
}

// The target is asked to come forward ten times and then given up. What is in front at that point
// decides the rest: over the program's own window the keystroke is dropped, over another program
// it goes there.
TEST_F(PasteHandoverTest, ATargetThatNeverComesToTheFrontIsGivenUp)
{
    const struct {
        const char* what;
        WindowHandle in_front;
        const char* line;
        const char* english;
        bool keys;
    } cases[] = {
        {"own window in front", kOwn, "放弃本次补按键", "the keystroke is dropped", false},
        {"another program in front", kBrowser, "按当前焦点粘贴", "pasting into the current focus", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::LogCapture log;
        fake().keys.clear();
        fake().activations.clear();
        // The fake still records each activation request but leaves the foreground where it is, so
        // the attempts run to their limit.
        fake().windows[kEditor].never_comes_to_front = true;
        fake().foreground_window = c.in_front;
        activate_and_paste(kEditor, 0);
        // The log line marks the end of the attempts. Looking at the keys any earlier would find
        // none in either case and prove nothing.
        EXPECT_TRUE(QTest::qWaitFor([&] { return logged(log, c.line, c.english) > 0; }, 5000));
        EXPECT_EQ(fake().activations.size(), 10u);
        EXPECT_EQ(fake().keys.empty(), !c.keys);
    }
}

class ControllerKeystroke : public test::ManagerTest {
  protected:
    ControllerKeystroke()
    {
        fake().windows[kEditor] = Window{QStringLiteral("Editor"), 4242};
        fake().foreground_window = kEditor;
    }

    platform::FakeForegroundWindows& fake() { return *platform.foreground; }

    platform::FakeIntegration platform;
    // This link has a clipboard of its own, apart from the platform's. That is enough for plain
    // Ctrl+V, where just the keys are checked; the terminal fixture below has to share one.
    velqa::clipboard::SystemClipboardLink link{std::make_shared<platform::FakeClipboard>()};
};

TEST_F(ControllerKeystroke, EveryKindOfPastePressesControlVOnce)
{
    world().settings->set_value(QStringLiteral("clipboard_auto_paste"), true);
    const qint64 text = add(QStringLiteral("a, b"));
    const qint64 colour = add(QStringLiteral("#ff0000"));
    // A file item is stored as JSON with a list of paths, and the second argument gives its kind.
    const qint64 file = add(QStringLiteral(R"({"files": ["/data/q1.txt"]})"), QStringLiteral("file"));
    ClipboardController controller(&manager());
    controller.on_window_shown();

    const struct {
        const char* what;
        // Each entry reaches the keystroke through a different method or option of the controller,
        // and its result tells whether the paste was carried out.
        std::function<bool()> paste;
    } cases[] = {
        {"as copied", [&] { return controller.paste().paste_item(text); }},
        {"in order",
         [&] { return controller.paste().special_paste_text(text, QStringLiteral("special_paste_in_order")); }},
        {"plain text",
         [&] { return controller.paste().special_paste_text(text, QStringLiteral("special_paste_plain_text")); }},
        {"transformed",
         [&] { return controller.paste().special_paste_text(text, QStringLiteral("transform_uppercase")); }},
        {"colour format", [&] { return controller.paste().paste_color_format(colour, 0); }},
        {"file names", [&] { return controller.paste().special_paste_file(file, QStringLiteral("file_paste_names")); }},
        {"given text", [&] { return controller.paste().paste_text(QStringLiteral("typed")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fake().keys.clear();
        ASSERT_TRUE(c.paste());
        // Started after the paste's own timers with the same delay, this one fires after them.
        bool settled = false;
        QTimer::singleShot(paste_settle_delay_ms(), [&settled] { settled = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return settled; }, 5000));
        // Compared once the delay has run out and not as soon as four entries are there, so a
        // second keystroke would be caught: it would make eight entries.
        EXPECT_EQ(fake().keys, kCtrlV);
    }
    controller.on_window_hidden();
}

// The history's pastes over a terminal in front: what its Shift+Insert types comes from the
// selection, which the hand-over fills from what the paste wrote, or leaves alone and presses
// nothing.
class TerminalKeystroke : public test::ManagerTest {
  protected:
    TerminalKeystroke()
    {
        // The hub has to be made anew under this fixture's platform, for the reason given in
        // PasteHandoverTest.
        InputHub::shutdown();
        fake().windows[kEditor] = Window{QStringLiteral("XTerm"), 4242};
        fake().foreground_window = kEditor;
        fake().chord = {kShift, 0x2D, true};
    }
    ~TerminalKeystroke() override { InputHub::shutdown(); }

    platform::FakeForegroundWindows& fake() { return *platform.foreground; }

    // An image copied elsewhere, recorded with its picture.
    qint64 copied_image(QColor colour)
    {
        const QByteArray png = test::png_of(colour);
        // Guards the id, so that the callback may run on another thread than the one waiting for
        // it below.
        std::mutex lock;
        std::optional<qint64> captured;
        manager().start_monitoring([&](const ClipboardItem& item) {
            std::lock_guard guard(lock);
            captured = item.id;
        });
        // Copied only after monitoring has begun, so that the monitor meets it as a change and
        // records it the way it records any copy.
        platform.clipboard_service->copy({{"image/png", {png.begin(), png.end()}}});
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                std::lock_guard guard(lock);
                return captured.has_value();
            },
            5000));
        // The callback refers to local variables of this function, so monitoring must end before
        // they go out of scope.
        manager().stop_monitoring();
        // Gives 0 when nothing was recorded within the five seconds; the expectation above has
        // then already marked the test as failed.
        return captured.value_or(0);
    }

    platform::FakeIntegration platform;
    // Shares the platform's clipboard, because the hand-over reads there what the paste has just
    // written when it fills the selection.
    velqa::clipboard::SystemClipboardLink link{platform.clipboard_service};
};

TEST_F(TerminalKeystroke, AnItemTypesItselfItsPathsOrNothingWithAWord)
{
    world().settings->set_value(QStringLiteral("clipboard_auto_paste"), true);
    const qint64 text = add(QStringLiteral("ls -l"));
    const qint64 file = add(QStringLiteral(R"({"files": ["/data/my notes.txt"]})"), QStringLiteral("file"));
    const qint64 red = copied_image(Qt::red);
    const qint64 blue = copied_image(Qt::blue);
    ClipboardController controller(&manager());
    controller.on_window_shown();
    const std::vector<std::pair<unsigned, bool>> shift_insert = {
        {kShift, true}, {0x2D, true}, {0x2D, false}, {kShift, false}};
    const struct {
        const char* what;
        std::function<bool()> paste;
        std::optional<QString> typed;
    } cases[] = {
        {"text", [&] { return controller.paste().paste_item(text); }, QStringLiteral("ls -l")},
        {"a file", [&] { return controller.paste().paste_item(file); }, QStringLiteral("'/data/my notes.txt'")},
        {"an image", [&] { return controller.paste().paste_item(red); }, std::nullopt},
        {"two images stitched",
         [&] {
             // Two ids in one call make one stitched picture, which has neither text nor a file
             // path to type.
             return controller.paste().paste_items({red, blue});
         },
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string stale = "echo STALE\n";
        ASSERT_TRUE(platform.clipboard_service->offer_selection({{"UTF8_STRING", {stale.begin(), stale.end()}}}));
        fake().keys.clear();
        // Made anew for each case, so the refusal logged for the single image cannot satisfy the
        // wait of the stitched one.
        test::LogCapture log;
        // True for the images as well: the result says that the paste went ahead, not that keys
        // were pressed.
        ASSERT_TRUE(c.paste());
        if (c.typed) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fake().keys == shift_insert; }, 5000));
            EXPECT_EQ(selection_text(*platform.clipboard_service, "UTF8_STRING"), *c.typed);
            continue;
        }
        // No key is expected, so the refusal's log line is the sign that the paste has reached its
        // end. An empty key list seen before that would prove nothing.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return logged(log, "剪贴板内容没有文本，只接受文本的窗口不粘贴",
                              "nothing is pasted into a window that takes only text") > 0;
            },
            10000));
        EXPECT_TRUE(fake().keys.empty());
        // A refused paste leaves the selection as it found it, with the stale text still there and
        // not typed.
        EXPECT_EQ(selection_text(*platform.clipboard_service, "UTF8_STRING"), QStringLiteral("echo STALE\n"));
    }
    controller.on_window_hidden();
}

// A text the terminal would refuse for its control characters is refused before anything is
// done: the item stays where it stood and no line says it was pasted; only the refusal is told.
TEST_F(TerminalKeystroke, ATextWithControlCharactersIsRefusedBeforeItChangesAnything)
{
    world().settings->set_value(QStringLiteral("clipboard_auto_paste"), true);
    // With this on, a paste that went through would move the item to the top, which makes an
    // unchanged order real evidence of a refusal.
    world().settings->set_value(QStringLiteral("clipboard_move_to_top_on_paste"), true);
    const qint64 risky = add(QStringLiteral("echo one\u0003 echo two"));
    // Added second so that the risky item is not on top already. The assertion on the first id
    // below confirms this starting point, without which the order could not show a move.
    const qint64 newer = add(QStringLiteral("the newest"));
    ClipboardController controller(&manager());
    controller.on_window_shown();
    const auto order = [] {
        QList<qint64> ids;
        for (const ClipboardItem& item :
             manager().history_page(0, 10, std::nullopt, {}, std::nullopt, std::nullopt, false))
            ids << item.id;
        return ids;
    };
    const QList<qint64> before = order();
    ASSERT_EQ(before.first(), newer);
    fake().keys.clear();
    test::LogCapture log;
    // The refusal is decided within the call, so the checks need no wait. The result is false
    // here, unlike for the images above, whose paste is carried out without a keystroke.
    EXPECT_FALSE(controller.paste().paste_item(risky));
    EXPECT_EQ(order(), before) << "the refused item moved";
    EXPECT_EQ(logged(log, "已粘贴项", "Pasted item"), 0);
    // Exactly one line: the refusal is not logged a second time by a later stage of the paste.
    EXPECT_EQ(
        logged(log, "要粘贴的内容含有终端会执行的控制字符，不粘贴", "holds control characters a terminal would act on"),
        1);
    EXPECT_TRUE(toast_texts().contains(QStringLiteral("Text with control characters: nothing was pasted")));
    EXPECT_TRUE(fake().keys.empty());
    controller.on_window_hidden();
}

} // namespace paste_handover_test
