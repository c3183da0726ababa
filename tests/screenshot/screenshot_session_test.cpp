// The editor's session logic without a desktop: the in-session keys (and what a text being typed
// keeps), the requested action and the hand-overs, the toolbar's wiring, quick save, the ratio
// lock and the rounded corners.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/mask_overlay_widget.h"
#include "canvas/selection_item.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/background_tasks.h"
#include "save/image_delivery.h"
#include "save/save_image_dialog.h"
#include "screenshot/action_tools.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/export_service.h"
#include "screenshot/lock_ratio_logic.h"
#include "screenshot/rounded_corners_logic.h"
#include "screenshot/rounded_slider_popup.h"
#include "screenshot/screenshot_shortcut_handler.h"
#include "screenshot/screenshot_window.h"
#include "screenshot/selection_info_panel.h"
#include "screenshot/session_companions.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/save/copies_saved_into.h"
#include "tests/save/save_test_support.h"
#include "tests/screenshot/position_picture.h"
#include "tests/screenshot/save_dialog_answer.h"
#include "tests/support/wait_until.h"
#include "toolbar/toolbar.h"
#include "ui/kit/buttons.h"
#include "ui/kit/standard_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QGraphicsTextItem>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoCommand>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velqa::test {
namespace {

// Builds a key press carrying the text a keyboard would send, so that code reading event.text()
// sees a letter as well as its key code.
QKeyEvent key(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
{
    QString text;
    // Qt's letter codes equal the upper-case ASCII letters: with Shift, Key_P gives "P" as it
    // stands, and without it the offset from Key_A moves it to "p". With Ctrl or Alt, and for keys
    // outside A to Z, the text stays empty.
    if (code >= Qt::Key_A && code <= Qt::Key_Z && !(modifiers & (Qt::ControlModifier | Qt::AltModifier)))
        text = QChar(modifiers & Qt::ShiftModifier ? code : code - Qt::Key_A + 'a');
    return QKeyEvent(QEvent::KeyPress, code, modifiers, text, repeat);
}

// Records what the editor hands on; accepts only the kinds it is given.
struct RecordingHandOffs : CaptureHandOffs {
    // Empty by default, so accepts() turns every kind down until a test fills it.
    QList<HandOff> accepted;
    // The answer of scroll_capture(); false plays a receiver that took the request but could not
    // make its window.
    bool scroll_window_made = true;
    QList<QRect> gif_regions;
    QList<QRect> scroll_regions;
    int recognitions = 0;
    bool accepts(HandOff kind) const override { return accepted.contains(kind); }
    void recognize_text(const QImage&, const QRect&, bool) override { ++recognitions; }
    void scan_codes(const QImage&, bool, const std::function<void()>& close_editor) override { close_editor(); }
    void translate_image(const QImage&, const QVariantMap&) override {}
    void record_gif(const QRect& region) override { gif_regions << region; }
    bool scroll_capture(const QRect& region) override
    {
        // Noted before the answer is given, so a region shows up here even when scroll_window_made
        // is false.
        scroll_regions << region;
        return scroll_window_made;
    }
};

class Session : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // These values are set before each test because tests leave them changed: the cursor mode
        // test ends on "Arrows", under which neither W nor Up is taken, and several tests leave a
        // last region behind that the L key would bring back.
        ToolSettingsManager* settings = settings_store();
        settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        settings->set_value(QStringLiteral("inapp_cursor_move_mode"), QStringLiteral("both"));
        set_last_capture_region(std::nullopt);
    }
    void TearDown() override
    {
        // The receivers a test installs are locals of its body and are gone by now, so the pointer
        // to them is cleared before the window's destructor runs.
        set_capture_hand_offs(nullptr);
        // A test may have deleted its window already; the QPointer is null then and deleting null
        // does nothing.
        delete window.data();
    }

    // Opens an editor over a picture of the same size as the geometry. With the default geometry
    // the scene starts at (0, 0), so scene coordinates are also picture pixels and the tests can
    // compare with copy(x, y, w, h). A window opened earlier is not deleted here: a test that
    // opens several deletes each one first.
    void open(const QRectF& geometry = QRectF(0, 0, 300, 200))
    {
        window = new ScreenshotWindow(settings_store(), position_picture(geometry.size().toSize()), geometry);
        // Each window gets a fresh spy, so the count starts at 0 again for every open().
        ended = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
    }
    // Confirms the rectangle in one step, without a drag.
    void select(const QRectF& rect) { window->scene()->confirm_selection(rect); }
    // Hands the key straight to the shortcut handler, past Qt's focus and event delivery. The
    // result tells whether the handler took the key; false means it is left to whoever else wants
    // it, such as a text being typed.
    bool press(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool repeat = false)
    {
        QKeyEvent event = key(code, modifiers, repeat);
        return window->shortcut_handler()->handle_key(&event);
    }
    // A text annotation with the caret in it, as the text tool leaves it.
    QGraphicsTextItem* start_typing()
    {
        // A graphics scene gives an item real focus only while the scene is active. The window is
        // not shown by the test itself, so the activation is sent by hand; without it hasFocus()
        // would stay false after setFocus().
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(window->scene(), &activate);
        auto* text = new QGraphicsTextItem(QStringLiteral("Te"));
        // Also makes the item focusable, so it has to come before setFocus().
        text->setTextInteractionFlags(Qt::TextEditorInteraction);
        text->setPos(60, 40);
        // The scene owns the item from here on and deletes it with itself.
        window->scene()->addItem(text);
        text->setFocus();
        return text;
    }
    // Decodes the PNG bytes on the clipboard, not Qt's own image conversion. Without such data the
    // result is a null image. Copies reach the clipboard after the action returns, so callers run
    // wait_for_clipboard_writes() first.
    QImage clipboard_png() const
    {
        return QImage::fromData(QGuiApplication::clipboard()->mimeData()->data("image/png"), "PNG");
    }

    // Turns null when the window is deleted, by the test or by itself, which lets
    // ASSERT_TRUE(window) check that the editor still exists.
    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> ended;
};

TEST_F(Session, EscClosesAndConfirmNeedsAConfirmedSelection)
{
    open();
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier)) << "nothing confirmed: ctrl+c is left alone";
    EXPECT_FALSE(press(Qt::Key_Return));
    EXPECT_EQ(ended->count(), 0);
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(ended->count(), 1);
}

TEST_F(Session, ConfirmCopiesTheSelectionAndHeldReturnCopiesOnce)
{
    open();
    select({20, 10, 30, 15});
    // The third argument marks the event as auto-repeat. A confirmed selection is there, so a
    // plain Return would copy and end the session at this point.
    EXPECT_TRUE(press(Qt::Key_Return, Qt::NoModifier, true)) << "a held Return is taken without copying";
    EXPECT_EQ(ended->count(), 0);
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_EQ(ended->count(), 1);
    // The session ends before the clipboard has to be written, so the end of the session is no
    // sign that the picture has arrived.
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    // QImage treats images of different formats as unequal, so the decoded PNG is converted before
    // the comparison.
    EXPECT_EQ(clipboard_png().convertToFormat(QImage::Format_RGB32), position_picture({300, 200}).copy(20, 10, 30, 15));
}

TEST_F(Session, WhileTypingOnlyEscIsTakenAndItEndsTheTyping)
{
    open();
    select({10, 10, 200, 150});
    QGraphicsTextItem* text = start_typing();
    // The rest of the test means something only if the editor sees the typing; otherwise the keys
    // below would act as shortcuts.
    ASSERT_TRUE(window->editing_text());
    const struct {
        int code;
        Qt::KeyboardModifiers modifiers;
        const char* binding;
    } keys_for_the_text[] = {
        {Qt::Key_T, Qt::ShiftModifier, "shift+t (recognition)"},
        {Qt::Key_C, Qt::ShiftModifier, "shift+c (translation)"},
        {Qt::Key_L, Qt::NoModifier, "l (last region)"},
        {Qt::Key_T, Qt::NoModifier, "t (text tool)"},
        {Qt::Key_P, Qt::NoModifier, "p (pen tool)"},
        {Qt::Key_W, Qt::NoModifier, "w (pointer up)"},
        {Qt::Key_Delete, Qt::NoModifier, "delete"},
        {Qt::Key_Return, Qt::NoModifier, "return (copy)"},
        {Qt::Key_C, Qt::ControlModifier, "ctrl+c (copy)"},
        {Qt::Key_Z, Qt::ControlModifier, "ctrl+z (undo)"},
        {Qt::Key_Y, Qt::ControlModifier, "ctrl+y (redo)"},
    };
    // Gives L a region that fits on the desktop. With none stored, L could be refused for that
    // reason and the check would prove nothing about typing.
    set_last_capture_region(QRect(5, 5, 20, 20));
    for (const auto& k : keys_for_the_text)
        EXPECT_FALSE(press(k.code, k.modifiers)) << k.binding;
    // A refused key must also have had no effect: the session is open, the selection has not moved
    // to the stored region and no tool was switched on. The toolbar reports an empty name when
    // none of its tools is current.
    EXPECT_EQ(ended->count(), 0);
    EXPECT_EQ(window->scene()->selection_model()->rect(), QRectF(10, 10, 200, 150));
    EXPECT_EQ(window->toolbar()->current_tool(), QString());

    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_FALSE(text->hasFocus());
    EXPECT_FALSE(window->editing_text());
    EXPECT_EQ(ended->count(), 0) << "Esc ended the typing, not the capture";
    // With the typing over, the same key falls through to closing the session.
    EXPECT_TRUE(press(Qt::Key_Escape));
    EXPECT_EQ(ended->count(), 1);
}

TEST_F(Session, ToolLettersSwitchOnceAndNeedAConfirmedSelection)
{
    open();
    EXPECT_FALSE(press(Qt::Key_P)) << "no selection yet";
    select({10, 10, 100, 80});
    EXPECT_TRUE(press(Qt::Key_P));
    EXPECT_EQ(window->toolbar()->current_tool(), QStringLiteral("pen"));
    // The toolbar and the canvas each keep a current tool; a letter has to change both.
    EXPECT_EQ(window->scene()->tool_controller()->current_tool_id(), QStringLiteral("pen"));
    EXPECT_TRUE(press(Qt::Key_R));
    // The repeat is still reported as taken, so a held letter does not go on to another handler.
    EXPECT_TRUE(press(Qt::Key_R, Qt::NoModifier, true));
    EXPECT_EQ(window->toolbar()->current_tool(), QStringLiteral("rect")) << "a held letter switches once";
    EXPECT_TRUE(press(Qt::Key_R));
    EXPECT_EQ(window->toolbar()->current_tool(), QStringLiteral("rect")) << "a letter never toggles its tool off";
}

TEST_F(Session, CursorMoveKeysFollowTheMode)
{
    const struct {
        const char* mode;
        bool w_moves;
        bool up_moves;
    } modes[] = {{"both", true, true}, {"wasd", true, false}, {"arrows", false, true}, {"Arrows", false, false}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.mode);
        settings_store()->set_value(QStringLiteral("inapp_cursor_move_mode"), QString::fromLatin1(m.mode));
        open();
        // No selection is made in this test: the pointer keys work before one is confirmed, unlike
        // the tool letters.
        EXPECT_EQ(press(Qt::Key_W), m.w_moves);
        EXPECT_EQ(press(Qt::Key_Up), m.up_moves);
        EXPECT_FALSE(press(Qt::Key_Up, Qt::ShiftModifier)) << "a held modifier never moves the pointer";
        // open() would only replace the pointer, so the window goes before the next mode is tried.
        delete window.data();
    }
}

TEST_F(Session, LastRegionComesBackOnlyWholeOnTheDesktopAndUnderTheCursorTool)
{
    open();
    // The region ends at x = 250 + 80 = 330, past 300. It is refused as a whole and not clipped to
    // the part that is visible.
    set_last_capture_region(QRect(250, 150, 80, 40)); // partly off the 300 x 200 desktop
    EXPECT_FALSE(press(Qt::Key_L));
    EXPECT_FALSE(window->scene()->selection_model()->is_confirmed());

    set_last_capture_region(QRect(30, 40, 50, 60));
    // The region now fits, so the tool is the one reason left for L to be refused.
    window->scene()->set_current_tool(QStringLiteral("pen"));
    EXPECT_FALSE(press(Qt::Key_L)) << "another tool is current";
    window->scene()->set_current_tool(QStringLiteral("cursor"));
    // Created after the refused attempts. Restoring the region has to announce itself as a
    // confirmation does, exactly once.
    QSignalSpy confirmed(window->scene(), &CanvasScene::selectionConfirmed);
    EXPECT_TRUE(press(Qt::Key_L));
    EXPECT_EQ(window->scene()->selection_model()->rect(), QRectF(30, 40, 50, 60));
    EXPECT_TRUE(window->scene()->selection_model()->is_confirmed());
    EXPECT_EQ(confirmed.count(), 1);
}

TEST_F(Session, UndoAndRedoAreTakenEvenWithNothingToDo)
{
    open();
    select({0, 0, 100, 100});
    CommandUndoStack* stack = window->scene()->undo_stack();
    // The stack is empty here. The key is taken all the same, so it does not wander on to another
    // handler.
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
    // Pushing a command runs its redo() and moves the index to 1; the base command does nothing.
    // Undo then brings the index to 0 and redo back to 1.
    stack->push(new QUndoCommand(QStringLiteral("step")));
    EXPECT_TRUE(press(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(stack->index(), 0);
    EXPECT_TRUE(press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(stack->index(), 1);
}

TEST_F(Session, RequestedActionRunsOnTheFirstConfirmationInsteadOfTheToolbar)
{
    open();
    // Has to be set before the selection is confirmed, since the confirmation is what sets the
    // action off.
    window->set_requested_action(QStringLiteral("copy"));
    select({5, 6, 7, 8});
    EXPECT_TRUE(window->toolbar()->isHidden());
    EXPECT_EQ(ended->count(), 0) << "dispatched on the next turn";
    // wait_until() lets events run, and the dispatch needs that: it is queued and not called from
    // within the confirmation.
    ASSERT_TRUE(wait_until([&] { return ended->count() == 1; }, 5000));
    ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    EXPECT_EQ(clipboard_png().size(), QSize(7, 8));
    delete window.data();

    open();
    // "edit" is the request that does not finish the capture: the toolbar appears and the request
    // stays readable.
    window->set_requested_action(QStringLiteral("edit"));
    select({5, 6, 70, 80});
    EXPECT_FALSE(window->toolbar()->isHidden());
    EXPECT_EQ(window->requested_action(), QStringLiteral("edit"));
}

TEST_F(Session, CopyPinPinsLikePin)
{
    int pins = 0;
    set_pin_receiver([&](const PinHandOver& pin) {
        ++pins;
        EXPECT_EQ(pin.image.size(), QSize(40, 30));
        // The desktop starts at (0, 0), so the pin's position equals the selection's top left
        // corner.
        EXPECT_EQ(pin.position, QPoint(10, 20));
    });
    open();
    window->set_requested_action(QStringLiteral("copy_pin"));
    select({10, 20, 40, 30});
    // An expectation and not an assertion, so that a timeout still reaches the line that takes the
    // receiver out.
    EXPECT_TRUE(wait_until([&] { return ended->count() == 1; }, 5000));
    // The receiver holds a reference to the local counter and must not outlive this test.
    set_pin_receiver({});
    EXPECT_EQ(pins, 1);
}

TEST_F(Session, HandOversGoOnlyWhereSomethingTakesThem)
{
    // The scene starts at x = -300, so the selection below has a negative x. The regions handed
    // over are expected with that same -250, in desktop coordinates and not counted from the
    // window's left edge.
    open(QRectF(-300, 0, 600, 200)); // a monitor left of the primary one
    RecordingHandOffs receivers;
    set_capture_hand_offs(&receivers);
    window->start_long_screenshot();
    EXPECT_TRUE(receivers.scroll_regions.isEmpty()) << "no selection: only the warning";
    select({-250, 10, 100, 50});

    // accepted is still empty, so each of the three is turned down by accepts() and none of the
    // receivers' other methods is called. The counts checked further down rely on that.
    window->actions()->handle_ocr();
    window->start_gif_recording();
    window->start_long_screenshot();
    EXPECT_EQ(ended->count(), 0) << "nothing takes them: the capture stays";

    // Recognition is left out of the list, which keeps recognitions at 0 to the end.
    receivers.accepted = {HandOff::ScrollCapture, HandOff::GifRecording};
    receivers.scroll_window_made = false;
    window->start_long_screenshot();
    // One entry: the earlier calls were stopped at accepts(). This one got through and failed
    // afterwards, and that failure must keep the session open just as a refusal does.
    EXPECT_EQ(receivers.scroll_regions, QList<QRect>{QRect(-250, 10, 100, 50)});
    EXPECT_EQ(ended->count(), 0) << "no scrolling window was made: the capture stays";

    window->start_gif_recording();
    EXPECT_EQ(receivers.gif_regions, QList<QRect>{QRect(-250, 10, 100, 50)});
    // Recording a GIF gives no answer back, so the session ends as soon as the region is handed
    // over.
    EXPECT_EQ(ended->count(), 1);
    EXPECT_EQ(receivers.recognitions, 0);
}

TEST_F(Session, DraggingTheSelectionHidesTheToolbarUntilItEnds)
{
    open();
    select({50, 50, 100, 60});
    Toolbar* toolbar = window->toolbar();
    ASSERT_FALSE(toolbar->isHidden());
    // Remembered so that the last check can tell a toolbar that stayed put from one that was
    // placed anew.
    const QPoint placed = toolbar->pos();
    window->scene()->selection_model()->begin_drag();
    EXPECT_TRUE(toolbar->isHidden());
    window->scene()->selection_model()->end_drag();
    EXPECT_FALSE(toolbar->isHidden());

    // The zero width makes the rectangle empty although its height is 30. Following it would have
    // moved the toolbar to around (80, 80).
    window->scene()->selection_model()->confirm(QRectF(80, 80, 0, 30));
    EXPECT_EQ(toolbar->pos(), placed) << "a selection without width does not move the toolbar";
}

// The toolbar is no part of the editor's first frame: it is built once that frame is out, or at
// once when a selection asks for it earlier, also by a drag that ends on a confirmed selection.
TEST_F(Session, TheToolbarWaitsForTheFirstFrameUnlessASelectionAsksForItFirst)
{
    struct Case {
        const char* name;
        std::function<void(ScreenshotWindow*)> confirm;
    };
    const std::vector<Case> cases = {
        {"confirmed", [](ScreenshotWindow* w) { w->scene()->confirm_selection(QRectF(20, 20, 90, 60)); }},
        {"dragged",
         [](ScreenshotWindow* w) {
             SelectionModel* model = w->scene()->selection_model();
             // The confirmation comes while the drag is still on, when the toolbar is kept hidden.
             // end_drag() is what has to bring it up, and here it also has to build it.
             model->begin_drag();
             model->confirm(QRectF(20, 20, 90, 60));
             model->end_drag();
         }},
    };
    for (const Case& c : cases) {
        open();
        // findChild() looks for a toolbar that exists already and does not ask the window for one.
        // No events have run since open(), so no frame can have been painted.
        ASSERT_EQ(window->findChild<Toolbar*>(), nullptr) << c.name << ": built before the first frame";
        c.confirm(window);
        // Again without running events: the selection has to build the toolbar within the call and
        // not leave it to the first frame.
        const Toolbar* toolbar = window->findChild<Toolbar*>();
        ASSERT_NE(toolbar, nullptr) << c.name;
        EXPECT_FALSE(toolbar->isHidden()) << c.name;
        delete window.data();
    }

    open();
    // Waiting runs the event loop, which lets the first frame out. No selection is made, so the
    // frame alone causes the toolbar to be built.
    ASSERT_TRUE(wait_until([&] { return window->findChild<Toolbar*>() != nullptr; }, 5000))
        << "built after the first frame";
    EXPECT_TRUE(window->findChild<Toolbar*>()->isHidden()) << "and hidden while nothing is selected";
}

TEST(SettingsPanelPosition, BelowTheToolbarUnlessTheScreenEndsThere)
{
    // The panel keeps 5 px from the toolbar. Below: 100 + 40 + 5 = 145. In the second case 745 +
    // 120 = 865 passes 800, so the panel goes above at 700 - 120 - 5 = 575. In the third 800 + 300
    // = 1100 passes 1000, so x becomes 1000 - 300 - 5 = 695. In the fourth 700 + 300 = 1000 just
    // fits and x is kept.
    const QRect screen(0, 0, 1000, 800);
    const struct {
        QRect toolbar;
        QSize panel;
        QPoint expected;
    } cases[] = {
        {{100, 100, 400, 40}, {300, 120}, {100, 145}},
        {{100, 700, 400, 40}, {300, 120}, {100, 575}}, // flips above
        {{800, 700, 190, 40}, {300, 120}, {695, 575}}, // and is pulled left, 5 px inside
        {{700, 100, 300, 40}, {300, 120}, {700, 145}}, // exactly at the right edge stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(settings_panel_position(c.toolbar, c.panel, screen), c.expected)
            << c.toolbar.x() << "," << c.toolbar.y();
    // An empty screen rectangle sets no limits: the panel stays below at 700 + 40 + 5 = 745, with
    // neither the flip nor the pull to the left.
    EXPECT_EQ(settings_panel_position({800, 700, 190, 40}, {300, 120}, QRect()), QPoint(800, 745));
}

TEST_F(Session, QuickSaveWritesTheExportIntoTheSaveFolderAndCloses)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    // Sends the file into the temporary folder, which is deleted with everything in it when the
    // test ends.
    settings->set_save_path_override(folder.path());
    open();
    select({12, 8, 40, 20});
    ASSERT_TRUE(window->actions()->run_action(QStringLiteral("quick_save")));
    settings->set_save_path_override(QString());
    // Checked without waiting: quick save writes the file and ends the session before run_action()
    // returns.
    EXPECT_EQ(ended->count(), 1);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files[0].endsWith(QStringLiteral(".png"))) << files[0].toStdString();
    EXPECT_EQ(QImage(folder.filePath(files[0])).convertToFormat(QImage::Format_RGB32),
              position_picture({300, 200}).copy(12, 8, 40, 20));
    // Finishing a capture also stores its region, which the L key can bring back in a later
    // session.
    EXPECT_EQ(last_capture_region(), QRect(12, 8, 40, 20));
}

TEST_F(Session, ACancelledSaveDialogKeepsTheEditorAsItWasAndOnlyAWrittenFileEndsIt)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    settings->set_save_path_override(folder.path());
    open();
    select({12, 8, 40, 20});
    // A selected item and one undo step give the editor a state that preparing the export could
    // disturb: the item could lose its selection, or the stack could gain a command.
    auto* item = new QGraphicsRectItem(20, 10, 10, 6);
    item->setFlag(QGraphicsItem::ItemIsSelectable);
    window->scene()->addItem(item);
    item->setSelected(true);
    CommandUndoStack* stack = window->scene()->undo_stack();
    stack->push(new QUndoCommand(QStringLiteral("draw")));
    // Taken before the first dialog, as the state that both cancelled attempts are compared with.
    const QStringList items = scene_state(*window->scene());
    const QRectF selection = window->scene()->selection_model()->rect();

    {
        // The answer has to be in place before the action starts, since run_action() returns only
        // after the dialog has been answered. The block ends this answer before the next one is
        // set up.
        SaveDialogAnswer cancel([](SaveImageDialog* dialog) { dialog->reject(); });
        ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
        EXPECT_EQ(cancel.opened, 1);
    }
    // Were the window deleted, the pointer would be null; the checks below would then crash
    // instead of failing.
    ASSERT_TRUE(window);
    EXPECT_EQ(ended->count(), 0) << "a cancelled save ends nothing";
    EXPECT_EQ(scene_state(*window->scene()), items);
    EXPECT_TRUE(item->isSelected());
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->index(), 1);
    EXPECT_EQ(window->scene()->selection_model()->rect(), selection);
    EXPECT_TRUE(window->scene()->selection_model()->is_confirmed());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    // Escape pressed in the dialog is the dialog's: the editor under it does not take it to end
    // the whole capture.
    {
        SaveDialogAnswer escape([](SaveImageDialog* dialog) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent to the widget that has the focus, as a real key press would be, so that it
            // climbs through the dialog's parents if that widget leaves it alone. The dialog
            // itself is the fallback when nothing in it has the focus.
            QApplication::sendEvent(dialog->focusWidget() ? dialog->focusWidget() : dialog, &press);
        });
        ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
        EXPECT_EQ(escape.opened, 1);
    }
    ASSERT_TRUE(window);
    EXPECT_EQ(ended->count(), 0) << "Escape cancels the dialog, not the capture";
    EXPECT_EQ(scene_state(*window->scene()), items);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());

    {
        SaveDialogAnswer save([](SaveImageDialog* dialog) { dialog->save_button()->click(); });
        ASSERT_TRUE(window->actions()->run_action(QStringLiteral("save")));
        EXPECT_EQ(save.opened, 1);
    }
    settings->set_save_path_override(QString());
    EXPECT_EQ(ended->count(), 1) << "the written file ends the session";
    // One file after three attempts: neither of the cancelled ones left anything in the folder.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// When the editor stays open after a finishing action, the toolbar shows the tool the canvas
// goes on with, so that a click on the capture does what the toolbar says.
TEST_F(Session, AnActionThatKeepsTheEditorOpenLeavesItsToolbarOnTheToolItGoesOnWith)
{
    // Finds the question among the visible top-level dialogs and clicks its button by the label
    // "No". It does nothing while no such dialog is up, so it can be called over and over.
    const auto answer_pin_question_no = [] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<StandardDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("No"))
                    button->click();
        }
    };
    // The save dialog runs over the open editor: a cancel goes back to the tool the user drew
    // with. The pin makes the pointer the tool before it asks.
    const struct {
        const char* name;
        const char* action;
        QRectF selection;
        const char* tool_after;
    } cases[] = {
        {"a cancelled save", "save", {12, 8, 40, 20}, "pen"},
        {"a declined pin of a small selection", "pin", {10, 20, 20, 120}, "cursor"},
    };
    int pins = 0;
    set_pin_receiver([&](const PinHandOver&) { ++pins; });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open();
        select(c.selection);
        ASSERT_TRUE(press(Qt::Key_P));
        ASSERT_EQ(window->toolbar()->current_tool(), QStringLiteral("pen"));
        {
            SaveDialogAnswer cancel([](SaveImageDialog* dialog) { dialog->reject(); });
            // The question holds up run_action(), so it has to be answered from a timer firing in
            // the dialog's own event loop. The timer repeats because the moment the dialog appears
            // is not known.
            QTimer answering;
            QObject::connect(&answering, &QTimer::timeout, answer_pin_question_no);
            answering.start(5);
            ASSERT_TRUE(window->actions()->run_action(QString::fromLatin1(c.action)));
        }
        ASSERT_EQ(ended->count(), 0) << "the editor stays open";
        const QString tool = QString::fromLatin1(c.tool_after);
        EXPECT_EQ(window->scene()->tool_controller()->current_tool_id(), tool);
        // The toolbar says so: the pointer is its tool without a checked button.
        EXPECT_EQ(window->toolbar()->current_tool(), tool == QLatin1String("cursor") ? QString() : tool);
        EXPECT_EQ(window->toolbar()->button(QStringLiteral("pen"))->isChecked(), tool == QLatin1String("pen"));
        delete window.data();
    }
    set_pin_receiver({});
    // Counted over both cases: a cancelled save and a declined pin hand nothing on.
    EXPECT_EQ(pins, 0);
}

// Quick save writes the original at once after the capture; the copy's automatic save writes it
// on its own task. Either way only an annotated capture has an original to write.
TEST_F(Session, AnAnnotatedCaptureIsSavedWithItsOriginalBesideWhenTheSettingsAsk)
{
    const struct {
        const char* action;
        bool original_on;
        bool annotated;
        int files;
    } cases[] = {
        {"quick_save", true, true, 2}, {"quick_save", true, false, 1}, {"quick_save", false, true, 1},
        {"copy", true, true, 2},       {"copy", true, false, 1},       {"copy", false, true, 1},
    };
    ToolSettingsManager* settings = settings_store();
    // Kept so that the end of the test can put back the saving switch that the loop turns on.
    const bool saving_before = settings->screenshot_save_enabled();
    const QImage plain = position_picture({300, 200}).copy(12, 8, 40, 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + (c.original_on ? " on" : " off") + (c.annotated ? " annotated" : ""));
        QTemporaryDir folder;
        settings->set_save_path_override(folder.path());
        settings->set_value(QStringLiteral("screenshot_save_enabled"), true);
        settings->set_value(QStringLiteral("screenshot_save_original_enabled"), c.original_on);
        open();
        select({12, 8, 40, 20});
        if (c.annotated) {
            // The mark lies inside the selection, at (8, 2) to (16, 10) in the saved image, so the
            // annotated file is sure to differ from the plain picture.
            auto* mark = window->scene()->addRect(QRectF(20, 10, 8, 8), QPen(Qt::NoPen), QBrush(Qt::red));
            mark->setZValue(5);
        }
        ASSERT_TRUE(window->actions()->run_action(QString::fromLatin1(c.action)));
        // "copy" saves on a background task, so the folder is read once that task and the
        // clipboard write are both done. The timeout of 0 only polls the clipboard, leaving the
        // waiting to wait_until(). The folder override stays in place until then.
        EXPECT_TRUE(wait_until([] { return !background_tasks_running() && wait_for_clipboard_writes(0); }, 10000));
        settings->set_save_path_override(QString());
        QStringList files = QDir(folder.path()).entryList(QDir::Files, QDir::Name);
        ASSERT_EQ(files.size(), c.files) << files.join(' ').toStdString();
        if (c.files == 2) {
            // name.png sorts before name_original.png
            EXPECT_EQ(files[1], QFileInfo(files[0]).completeBaseName() + QStringLiteral("_original.png"));
            // The file with the suffix has to be the picture without the mark, and the other one
            // the picture with it.
            EXPECT_EQ(QImage(folder.filePath(files[1])).convertToFormat(QImage::Format_RGB32), plain);
            EXPECT_NE(QImage(folder.filePath(files[0])).convertToFormat(QImage::Format_RGB32), plain);
        }
        delete window.data();
    }
    settings->set_value(QStringLiteral("screenshot_save_enabled"), saving_before);
    settings->set_value(QStringLiteral("screenshot_save_original_enabled"), false);
}

// Ctrl+C with the file's path written to the clipboard, the save folder on a full disk: the
// picture stays on the clipboard naming no file, and the failed save is told with its path.
TEST_F(Session, CopyOntoAFullDiskLeavesThePictureWithoutTheFileItCouldNotWrite)
{
    QTemporaryDir root;
    const SmallDisk disk(root.filePath(QStringLiteral("disk")), 256);
    // Mounting needs rights that not every machine grants; the test is then skipped and not
    // failed.
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    // Takes up the free space beforehand, so that writing the picture fails.
    disk.fill(QStringLiteral("filler"));
    QStringList told;
    // The failure comes from a background task, after the key press has returned, and this
    // listener is how the test learns of it.
    set_failed_save_listener([&](const QString& path, const QString&) { told << path; });
    {
        const CopiesSavedInto saving(settings_store(), disk.folder());
        open();
        select({20, 10, 30, 15});
        EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
        // Waits for the report and for the tasks to finish: the clipboard is judged only once
        // nothing can change it any more.
        EXPECT_TRUE(wait_until([&] { return !told.isEmpty() && !background_tasks_running(); }, 10000));
        ASSERT_TRUE(wait_for_clipboard_writes(5.0));
    }
    // The listener refers to the local list and has to go before the list does.
    set_failed_save_listener({});
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].startsWith(disk.folder() + QLatin1Char('/'))) << told[0].toStdString();
    // No half-written file may stay behind under the name that was reported.
    EXPECT_FALSE(QFileInfo::exists(told[0]));
    EXPECT_EQ(clipboard_png().convertToFormat(QImage::Format_RGB32), position_picture({300, 200}).copy(20, 10, 30, 15));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    // A URL here would make a paste in a file manager look for a file that does not exist. The
    // format below is the one GNOME file managers use for copied files, so it has to be absent as
    // well.
    EXPECT_FALSE(data->hasUrls()) << data->urls().value(0).toString().toStdString();
    EXPECT_FALSE(data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
}

TEST_F(Session, UploadWithoutATargetKeepsTheCaptureOpen)
{
    open();
    select({0, 0, 30, 30});
    // True says that the action was known and taken, not that something was uploaded.
    EXPECT_TRUE(window->actions()->run_action(QStringLiteral("upload")));
    EXPECT_EQ(ended->count(), 0);
}

// ---- ratio lock ---------------------------------------------------------------------------

TEST(LockRatio, KeepsTheRatioTakenWhenItWentOn)
{
    settings_store();
    SelectionModel model;
    SelectionItem item(&model);
    LockRatioLogic lock(&item);
    // Set up before the lock goes on, since the line with the ratio is written at that moment.
    LogCapture log;
    // 200 / 100 fixes the ratio at 2 for the proposals below, whatever shape they have.
    lock.set_enabled(true, QRectF(100, 100, 200, 100));
    EXPECT_TRUE(log.text().contains(QStringLiteral("ratio=2.0000"))) << log.text().toStdString();
    // A side handle sets one length and the other grows around its centre: Right gives 300 / 2 =
    // 150 high, centred on y = 150, hence 75. Top gives 150 * 2 = 300 wide, centred on x = 200,
    // hence 50. A corner handle holds the opposite corner: TopLeft keeps (300, 200), so y = 200 -
    // 150 = 50. Moving changes no size and passes through.
    const struct {
        int handle;
        QRectF proposed;
        QRectF expected;
    } cases[] = {
        {SelectionHandle::Right, {100, 100, 300, 100}, {100, 75, 300, 150}},
        {SelectionHandle::BottomRight, {100, 100, 300, 120}, {100, 100, 300, 150}},
        {SelectionHandle::TopLeft, {0, 100, 300, 100}, {0, 50, 300, 150}},
        {SelectionHandle::Top, {100, 50, 200, 150}, {50, 50, 300, 150}},
        {SelectionHandle::Move, {140, 130, 200, 100}, {140, 130, 200, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lock.constrain(c.proposed, c.handle), c.expected) << "handle " << c.handle;
}

TEST(LockRatio, OnWithoutAHeightLocksNothingAndOffFreesTheResize)
{
    settings_store();
    SelectionModel model;
    SelectionItem item(&model);
    LockRatioLogic lock(&item);
    LogCapture log;
    // A height of 0 would mean a division by zero, so no ratio is stored and constrain() returns
    // proposals unchanged, even though the lock was switched on.
    lock.set_enabled(true, QRectF(0, 0, 0, 0));
    EXPECT_FALSE(lock.ratio().has_value());
    EXPECT_FALSE(log.text().contains(QStringLiteral("ratio="))) << "no ratio, no line";
    const QRectF free(10, 10, 300, 40);
    EXPECT_EQ(lock.constrain(free, SelectionHandle::Right), free);
    // First a real ratio of 1, then off. The 300 x 40 proposal is far from square, so getting it
    // back unchanged shows that the old ratio no longer applies.
    lock.set_enabled(true, QRectF(0, 0, 100, 100));
    lock.set_enabled(false, std::nullopt);
    EXPECT_EQ(lock.constrain(free, SelectionHandle::Right), free);
}

TEST_F(Session, TheInformationPanelsButtonsSwitchTheEditorsCornersAndBorder)
{
    open();
    select({10, 20, 100, 60});
    SelectionInfoPanel* panel = window->companions()->info_panel();
    // Renders anew at each call, so every check sees the buttons as they are at that moment.
    const auto exported = [&] { return window->actions()->export_service().render_selection({10, 20, 100, 60}); };
    // The corner has to be opaque at the start, or its alpha of 0 further down would prove
    // nothing.
    ASSERT_EQ(qAlpha(exported().pixel(0, 0)), 255);

    panel->rounded_button()->setChecked(true);
    EXPECT_EQ(qAlpha(exported().pixel(0, 0)), 0) << "rounded corners cut the export";
    EXPECT_EQ(qAlpha(exported().pixel(50, 30)), 255);
    panel->rounded_button()->setChecked(false);
    EXPECT_EQ(qAlpha(exported().pixel(0, 0)), 255);

    // Taken after the rounding is off again, so the comparisons below concern the border button
    // alone.
    const QImage plain = exported();
    panel->border_button()->setChecked(true);
    EXPECT_NE(exported(), plain) << "the border or shadow is added to the export";
    panel->border_button()->setChecked(false);
    EXPECT_EQ(exported(), plain);
    // Both settings are put back to off, so that a later test starts with plain corners and no
    // border.
    for (const char* key : {"screenshot_rounded_enabled", "screenshot_border_enabled"})
        settings_store()->set_value(QLatin1String(key), false);
}

// ---- rounded corners ----------------------------------------------------------------------

class RoundedCorners : public ::testing::Test {
  protected:
    // Builds a RoundedCornersLogic on the fixture's own button, joined to a real window's
    // selection, mask and export service. The tests can then drive it directly and see its effect
    // on both the export and the mask.
    void SetUp() override
    {
        settings_store()->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        window =
            std::make_unique<ScreenshotWindow>(settings_store(), position_picture({300, 200}), QRectF(0, 0, 300, 200));
        // A button that is not checkable ignores setChecked(), so this has to come before the
        // logic restores its state.
        button.setCheckable(true);
        logic = new RoundedCornersLogic(window.get(), &button, window->scene()->selection_item(),
                                        window->mask_overlay(), &window->actions()->export_service(),
                                        window->scene()->selection_model(), settings_store());
    }
    void TearDown() override
    {
        // Detaches the logic while the window and the button it points to still exist.
        logic->uninstall();
        settings_store()->set_value(QStringLiteral("screenshot_rounded_enabled"), false);
        // One test relies on a radius of 16 without setting it, so every test puts that value
        // back.
        settings_store()->set_value(QStringLiteral("screenshot_rounded_radius"), 16);
    }
    QImage export_of(const QRectF& rect) { return window->actions()->export_service().render_selection(rect); }

    // Declared before the window and therefore destroyed after it, so the button is still there
    // while the window goes down.
    QPushButton button;
    std::unique_ptr<ScreenshotWindow> window;
    RoundedCornersLogic* logic = nullptr;
};

TEST_F(RoundedCorners, ExportsGetTransparentCornersAndOpaqueInsides)
{
    logic->set_enabled(true);
    logic->on_radius_changed(12);
    const QImage image = export_of({20, 20, 100, 60});
    ASSERT_EQ(image.size(), QSize(100, 60));
    // With radius 12 the arc's centre is (12, 12). The centre of pixel (1, 1) lies 10.5 away on
    // each axis, about 14.8 in all, so it is cut as well.
    for (const QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 59), QPoint(99, 59), QPoint(1, 1)})
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    // (12, 0) is where the arc meets the top edge, the first pixel there that is kept whole. (8,
    // 8) is within the corner's square but only about 5 from the arc's centre.
    for (const QPoint inside : {QPoint(50, 30), QPoint(12, 0), QPoint(0, 30), QPoint(8, 8)})
        EXPECT_EQ(qAlpha(image.pixel(inside)), 255) << inside.x() << "," << inside.y();
    // Export pixel (50, 30) is capture pixel (20 + 50, 20 + 30) = (70, 50): the cut must not shift
    // or tint what is inside.
    EXPECT_EQ(QColor(image.pixel(50, 30)).rgb(), qRgb(70, 50, 77));

    // Reads the value from the store that holds the path, not from the logic, to show that the
    // change was written to the settings.
    const auto stored = [](const char* path) {
        return settings_store()->store_for_path(QLatin1String(path))->value(QLatin1String(path));
    };
    EXPECT_EQ(stored("app/screenshot_rounded_radius").toInt(), 12);
    EXPECT_TRUE(stored("app/screenshot_rounded_enabled").toBool());
}

TEST_F(RoundedCorners, TheRadiusShrinksToTheImageAndZeroOrOffCutsNothing)
{
    logic->set_enabled(true); // radius 16
    const QImage small = export_of({0, 0, 20, 10});
    EXPECT_EQ(qAlpha(small.pixel(0, 0)), 0) << "r = min(16, 10, 5) = 5";
    // The first pixel past an arc of radius 5. With the full radius of 16 it would have been cut
    // too.
    EXPECT_EQ(qAlpha(small.pixel(5, 0)), 255);
    // Half of 1 in whole numbers is 0, which gives a radius without any corner to cut.
    const QImage dot = export_of({3, 3, 1, 1});
    EXPECT_EQ(qAlpha(dot.pixel(0, 0)), 255) << "r = 0 leaves the image as it is";
    logic->on_radius_changed(0);
    EXPECT_EQ(qAlpha(export_of({0, 0, 40, 40}).pixel(0, 0)), 255);
    logic->on_radius_changed(16);
    logic->set_enabled(false);
    EXPECT_EQ(qAlpha(export_of({0, 0, 40, 40}).pixel(0, 0)), 255);
}

TEST_F(RoundedCorners, TheMaskDimsTheCutCornersOnlyWhenTheHoleHoldsTwoRadii)
{
    // Makes the overlay as large as the desktop, so that its pixels match scene coordinates.
    window->mask_overlay()->resize(300, 200);
    // Renders the overlay alone onto a transparent image: an alpha above 0 means the mask dims
    // that pixel, and 0 means it lies in the clear hole of the selection.
    const auto corner_alpha = [&](const QRectF& selection, QPoint at) {
        window->scene()->confirm_selection(selection);
        QImage shot(300, 200, QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        window->mask_overlay()->render(&shot);
        return qAlpha(shot.pixel(at));
    };
    logic->set_enabled(true);
    logic->on_radius_changed(20);
    // The hole holds two radii, 40 of 100. Pixel (51, 51) is inside the selection but about 26
    // from the arc's centre at (70, 70), more than the radius of 20.
    EXPECT_GT(corner_alpha({50, 50, 100, 100}, {51, 51}), 0) << "the cut-off corner is dimmed";
    EXPECT_EQ(corner_alpha({50, 50, 100, 100}, {100, 100}), 0) << "the middle stays clear";
    logic->on_radius_changed(40);
    // The mask gives up rounding when two radii do not fit, where the export shrinks the radius to
    // 35. With the same settings the two therefore differ for a narrow selection.
    EXPECT_EQ(corner_alpha({50, 50, 70, 100}, {51, 51}), 0) << "70 < 80: the mask draws nothing";
    EXPECT_EQ(qAlpha(export_of({50, 50, 70, 100}).pixel(0, 0)), 0) << "the export still cuts min(40, 35, 50)";
}

TEST_F(RoundedCorners, SwitchingOnShowsTheRadiusPopupAndTheRestoredStateFiresNothing)
{
    // Set before the new logic is built, because its constructor is what reads the stored state.
    settings_store()->set_value(QStringLiteral("screenshot_rounded_enabled"), true);
    // Releases the button first, so that one logic at a time is attached to it.
    logic->uninstall();
    int toggles = 0;
    // Connected before the construction, so a toggled signal sent while the state is restored
    // would be counted. The button must end up checked without one, or opening the editor would
    // look like the user switching the corners on.
    QObject::connect(&button, &QPushButton::toggled, [&] { ++toggles; });
    logic = new RoundedCornersLogic(window.get(), &button, window->scene()->selection_item(), window->mask_overlay(),
                                    &window->actions()->export_service(), window->scene()->selection_model(),
                                    settings_store());
    EXPECT_TRUE(button.isChecked());
    EXPECT_EQ(toggles, 0);
    // Moving the slider has to reach both the logic's radius and the number shown beside it.
    logic->popup()->slider()->setValue(30);
    EXPECT_EQ(logic->radius(), 30);
    EXPECT_EQ(logic->popup()->value_label()->text(), QStringLiteral("30"));
}

} // namespace
} // namespace velqa::test
