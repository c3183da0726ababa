// The screen annotation controller over a fake desktop: its modes and the toolbar's check marks,
// the start tool, kept drawings, clearing, the board, the arrow style edit, the shortcut keys,
// the foreground hand-back and the preparation before a capture.
#include "annotation_fixture.h"

#include "annotation/annotation_board.h"
#include "annotation/annotation_key_grab.h"
#include "annotation/annotation_toolbar.h"
#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight.h"
#include "annotation/cursor_highlight_layer.h"
#include "annotation/screen_annotation_shortcuts.h"
#include "canvas/canvas_scene.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/arrow_item.h"
#include "canvas/items/text_item.h"
#include "settings/tool_settings_manager.h"
#include "ui/widget_helpers.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

using namespace velqa;
using velqa::test::AnnotationTest;
using velqa::test::fake_platform;

namespace {

bool checked(AnnotationToolbar* bar, const char* id)
{
    return bar->button(QString::fromLatin1(id))->isChecked();
}

// Reads what the fake window system was last told about this window; no real mouse event is
// involved.
bool click_through(AnnotationView* view)
{
    return fake_platform().windows->click_through[platform::NativeWindow(view->winId())];
}

// Hands the key straight to the handler, whatever has the focus. The result is whether the handler
// took the key; false leaves it to the widget that would otherwise get it.
bool press_key(ScreenAnnotation& annotation, int key, bool repeat = false,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), repeat);
    return annotation.shortcut_handler()->handle_key(&event);
}

} // namespace

TEST_F(AnnotationTest, ModesFollowTheToolsAndTheToolbarShowsThem)
{
    make_annotation();
    // Connected before the start, so that the first change to pointer mode is counted too.
    QSignalSpy modes(annotation.get(), &ScreenAnnotation::mode_changed);
    annotation->start();
    ASSERT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    AnnotationView* view = annotation->view();
    AnnotationToolbar* bar = annotation->toolbar();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(click_through(view));
    EXPECT_TRUE(checked(bar, "annotation_pointer"));
    // One view spans all screens, so a drawing can cross from one to the next.
    EXPECT_EQ(view->geometry(), virtual_desktop_geometry());

    annotation->select_tool("pen");
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
    EXPECT_FALSE(click_through(view));
    EXPECT_FALSE(checked(bar, "annotation_pointer"));
    EXPECT_EQ(view->current_tool_id(), "pen");
    // The choice is stored at once and not at the stop; the start tool "last" reads it.
    EXPECT_EQ(settings->screen_annotation_last_tool(), "pen");

    annotation->select_tool("mosaic"); // not a tool of the screen
    EXPECT_EQ(view->current_tool_id(), "pen");

    // Hiding while drawing returns to the pointer first; showing again is pointer mode.
    annotation->toggle_hidden();
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Hidden);
    EXPECT_FALSE(view->isVisible());
    EXPECT_TRUE(checked(bar, "annotation_hide"));
    // While hidden, no tool is marked as the current one on the toolbar.
    EXPECT_EQ(bar->current_tool(), QString());
    annotation->toggle_hidden();
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    EXPECT_TRUE(view->isVisible());
    EXPECT_TRUE(checked(bar, "annotation_pointer"));
    EXPECT_FALSE(checked(bar, "annotation_hide"));

    // A drawing tool chosen while hidden shows the layer again.
    annotation->toggle_hidden();
    annotation->select_tool("rect");
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
    EXPECT_TRUE(view->isVisible());

    annotation->stop();
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Inactive);
    // The view is still there to be asked: with drawings kept, a stop hides it and does not delete
    // it. The toolbar does go.
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(annotation->toolbar(), nullptr);
    QList<int> seen;
    for (const QList<QVariant>& args : modes)
        seen << args.at(0).toInt();
    // 0 is inactive, 1 pointer, 2 drawing and 3 hidden. Start gives 1, the pen 2, hiding 1 and
    // then 3, showing 1, hiding again 3, the rectangle 2, and the stop 1 and then 0. Leaving
    // drawing passes through the pointer, while a tool chosen when hidden goes straight from 3 to
    // 2.
    EXPECT_EQ(seen, (QList<int>{1, 2, 1, 3, 1, 3, 2, 1, 0}));
}

TEST_F(AnnotationTest, StartToolComesFromTheSettings)
{
    struct Case {
        const char* start_tool;
        const char* last_tool;
        ScreenAnnotation::Mode mode;
        const char* tool;
    };
    // The last tool matters only when the start tool is "last". If it names a tool the screen does
    // not have, such as "mosaic", the start falls back to the pointer.
    const Case cases[] = {
        {"cursor", "arrow", ScreenAnnotation::Pointer, "cursor"},
        {"pen", "arrow", ScreenAnnotation::Drawing, "pen"},
        {"last", "arrow", ScreenAnnotation::Drawing, "arrow"},
        {"last", "mosaic", ScreenAnnotation::Pointer, "cursor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start_tool) + "/" + c.last_tool);
        set("screen_annotation_start_tool", c.start_tool);
        set("screen_annotation_last_tool", c.last_tool);
        make_annotation();
        annotation->start();
        EXPECT_EQ(annotation->mode(), c.mode);
        EXPECT_EQ(annotation->view()->current_tool_id(), c.tool);
        // Every row gets a controller of its own, so that no view or tool is carried over.
        annotation.reset();
    }
}

TEST_F(AnnotationTest, WithoutACompositorItSaysSoAndShowsNothing)
{
    // The argument makes the fake desktop one without a compositor.
    make_annotation(false);
    QSignalSpy unavailable(annotation.get(), &ScreenAnnotation::unavailable);
    QSignalSpy modes(annotation.get(), &ScreenAnnotation::mode_changed);
    annotation->toggle();
    EXPECT_EQ(unavailable.size(), 1);
    // The signal carries the text of the notice, which must say something.
    EXPECT_FALSE(unavailable.at(0).at(0).toString().isEmpty());
    // The refusal comes before any change of mode, so listeners never see a start that is taken
    // back.
    EXPECT_EQ(modes.size(), 0);
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Inactive);
    EXPECT_EQ(annotation->view(), nullptr);
    EXPECT_EQ(annotation->toolbar(), nullptr);
}

TEST_F(AnnotationTest, KeptDrawingsReturnWithTheirUndoHistory)
{
    make_annotation();
    annotation->start();
    annotation->select_tool("pen");
    draw({{100, 100}, {160, 120}, {220, 180}});
    ASSERT_EQ(drawings(), 1);
    annotation->stop();
    annotation->start();
    EXPECT_EQ(drawings(), 1);
    // The mode is not kept with the drawings: it stopped while drawing and comes back with the
    // pointer.
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    annotation->undo();
    // Undo reaches the stroke from before the stop, so the history was kept along with the
    // picture.
    EXPECT_EQ(drawings(), 0);
    // Puts the stroke back, so that the empty layer after the next start means something.
    annotation->redo();

    // With the setting off the layer goes at the stop, and the next start is empty.
    set("screen_annotation_keep_drawings", false);
    // A QPointer turns null when its object is deleted, which makes the deletion visible without
    // touching the old view.
    QPointer<AnnotationView> old = annotation->view();
    annotation->stop();
    // The view goes through a deferred delete, and no event loop is running here to deliver it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(old.isNull());
    annotation->start();
    EXPECT_EQ(drawings(), 0);
}

// The stop happens with keeping on, so the view survives it; the setting is then changed while the
// mode is off. The start must look at the setting again and not just reuse the view it finds.
TEST_F(AnnotationTest, AViewKeptEarlierGoesWhenKeepingWasSwitchedOffMeanwhile)
{
    make_annotation();
    annotation->start();
    annotation->select_tool("pen");
    draw({{10, 10}, {90, 60}});
    annotation->stop();
    set("screen_annotation_keep_drawings", false);
    annotation->start();
    EXPECT_EQ(drawings(), 0);
}

TEST_F(AnnotationTest, ClearingIsOneUndoStepAndSkipsTheHighlight)
{
    make_annotation();
    annotation->start();
    annotation->clear_drawings(); // nothing to clear: no entry
    annotation->select_tool("pen");
    // Clearing an empty layer leaves no entry, or Undo would have a step without effect.
    EXPECT_EQ(undo_count(), 0);
    // Three separate strokes, beginning at x = 50, 90 and 130.
    for (int i = 0; i < 3; ++i)
        draw({{50.0 + 40 * i, 50}, {80.0 + 40 * i, 120}});
    annotation->set_cursor_highlight(true, false);
    ASSERT_NE(annotation->view()->highlight_layer(false), nullptr);
    ASSERT_EQ(drawings(), 3);
    const int before = undo_count();

    annotation->clear_drawings();
    EXPECT_EQ(drawings(), 0);
    EXPECT_EQ(undo_count(), before + 1);
    // Entries are numbered from 0, so the old count is the index of the new one: with three
    // entries before, the clearing is entry 3.
    EXPECT_EQ(annotation->view()->canvas_scene()->undo_stack()->text(before), "Clear Drawings");
    // The circle is still in the scene, so clearing took the drawings and not simply every item.
    EXPECT_NE(annotation->view()->highlight_layer(false)->circle()->scene(), nullptr);
    annotation->undo();
    // A single undo brings back the three strokes together.
    EXPECT_EQ(drawings(), 3);
}

TEST_F(AnnotationTest, ArrowStyleChangesPushAnEntryOnlyWhenTheStyleChanged)
{
    make_annotation();
    annotation->start();
    annotation->select_tool("arrow");
    draw({{100, 100}, {200, 160}, {300, 220}});
    ASSERT_EQ(drawings(), 1);
    auto* arrow = dynamic_cast<ArrowItem*>(annotation->view()->drawing_items().front());
    ASSERT_NE(arrow, nullptr);
    // The style is applied to the selected arrow, so the arrow has to be selected first.
    annotation->view()->smart_edit()->select_item(arrow, false);
    const QString original = arrow->arrow_style;
    const int before = undo_count();

    annotation->apply_arrow_style(original); // the same style again
    annotation->apply_arrow_style("no such style");
    // Neither the style it already has nor an unknown name may add an entry.
    EXPECT_EQ(undo_count(), before);

    // Picks a style that is sure to differ from the present one, whatever the default is.
    const QString other = original == "double" ? "single" : "double";
    annotation->apply_arrow_style(other);
    EXPECT_EQ(arrow->arrow_style, other);
    ASSERT_EQ(undo_count(), before + 1);
    EXPECT_EQ(annotation->view()->canvas_scene()->undo_stack()->text(before), QString::fromUtf8("修改箭头样式"));
    annotation->undo();
    EXPECT_EQ(arrow->arrow_style, original);
}

TEST_F(AnnotationTest, TheBoardSelectsThePenAndSitsUnderTheProgramsOtherWindows)
{
    make_annotation();
    annotation->start();
    AnnotationView* view = annotation->view();
    // Switched on from pointer mode, the board brings the pen with it, so one can write at once.
    annotation->toggle_board();
    EXPECT_TRUE(annotation->board_on());
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
    EXPECT_EQ(view->current_tool_id(), "pen");
    ASSERT_NE(view->board_widget(), nullptr);
    EXPECT_EQ(view->board_color(), QColor(Qt::white));
    EXPECT_EQ(view->board_widget()->geometry(), view->geometry());
    EXPECT_TRUE(checked(annotation->toolbar(), "annotation_board"));
    ASSERT_FALSE(desktop->stacked.empty());
    // The last window the fake desktop was asked to stack is the board's. If it stayed on top, it
    // would cover the drawings and the toolbar.
    EXPECT_EQ(desktop->stacked.back(), native(view->board_widget()));

    // While drawing the board keeps the current tool.
    annotation->toggle_board();
    EXPECT_EQ(view->board_widget(), nullptr);
    annotation->select_tool("rect");
    annotation->toggle_board();
    EXPECT_EQ(view->current_tool_id(), "rect");

    annotation->stop();
    // The stop removes the board although the view itself is kept for the next start.
    EXPECT_EQ(view->board_widget(), nullptr);
    annotation->start();
    EXPECT_FALSE(annotation->board_on());
}

TEST_F(AnnotationTest, ShortcutKeys)
{
    make_annotation();
    annotation->start();
    ScreenAnnotationShortcutHandler* keys = annotation->shortcut_handler();
    ASSERT_NE(keys, nullptr);
    // The handler exists from the start but stays inactive in pointer mode, where the keys belong
    // to the program below.
    EXPECT_FALSE(keys->is_active());
    annotation->select_tool("pen");
    EXPECT_TRUE(keys->is_active());
    // Both windows count as the annotation's own, so the keys work whichever of them has the
    // focus.
    EXPECT_TRUE(keys->owns_widget(annotation->view()));
    EXPECT_TRUE(keys->owns_widget(annotation->toolbar()));

    // A held tool key selects once; its repeats are swallowed.
    EXPECT_TRUE(press_key(*annotation, Qt::Key_R, true));
    // The repeat was reported as taken, yet the tool did not change: it must neither select nor
    // reach another widget.
    EXPECT_EQ(annotation->view()->current_tool_id(), "pen");
    EXPECT_TRUE(press_key(*annotation, Qt::Key_R));
    EXPECT_EQ(annotation->view()->current_tool_id(), "rect");
    // The mosaic key is not one of the screen's.
    EXPECT_FALSE(press_key(*annotation, Qt::Key_X));

    draw({{10, 10}, {80, 80}});
    ASSERT_EQ(drawings(), 1);
    EXPECT_TRUE(press_key(*annotation, Qt::Key_Z, false, Qt::ControlModifier));
    EXPECT_EQ(drawings(), 0);

    // While a text is typed into, keys go to it, but Escape still returns to the pointer.
    annotation->select_tool("text");
    // Put into the scene by hand instead of by clicking with the text tool. The scene takes
    // ownership of it.
    auto* text = new TextItem(QString(), QPointF(300, 300), QFont(), Qt::red, true, true);
    annotation->view()->canvas_scene()->addItem(text);
    text->setTextInteractionFlags(Qt::TextEditorInteraction);
    text->setFocus();
    // Makes sure that the view regards the text as being edited; the two key checks below rest on
    // it.
    ASSERT_EQ(annotation->view()->editing_text_item(), text);
    // Left to the text, where Control+Z undoes typing and not the last drawing.
    EXPECT_FALSE(press_key(*annotation, Qt::Key_Z, false, Qt::ControlModifier));
    EXPECT_TRUE(press_key(*annotation, Qt::Key_Escape));
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
}

// The layer may not have the keyboard focus while it draws: Escape is grabbed for that time and
// leaves drawing wherever the focus is.
TEST_F(AnnotationTest, EscapeIsGrabbedWhileDrawingAndLeavesDrawingWhereverTheFocusIs)
{
    // A reference to the fake's live table, so each look at it below shows the grabs of that
    // moment.
    const auto& grabs = fake_platform().hotkeys->registered;
    const int id = AnnotationKeyGrab::kEscapeId;
    make_annotation();
    annotation->start();
    EXPECT_FALSE(grabs.contains(id)); // pointer mode: Escape belongs to the window in front
    annotation->select_tool("pen");
    ASSERT_TRUE(grabs.contains(id));
    // No modifiers, and the virtual-key code of Escape.
    EXPECT_EQ(grabs.at(id), std::make_pair(0u, 0x1Bu));

    platform::FakeGlobalHotkeys::Message press{id};
    qintptr result = 0;
    // Delivers the hotkey message through the application's native event filters, the way a real
    // one would arrive. True means that a filter took it.
    EXPECT_TRUE(QAbstractEventDispatcher::instance()->filterNativeEvent(platform::FakeGlobalHotkeys::kEventType, &press,
                                                                        &result));
    // The change may follow after the message has been handled, so it is waited for.
    ASSERT_TRUE(test::wait_until([&] { return annotation->mode() == ScreenAnnotation::Pointer; }));
    EXPECT_FALSE(grabs.contains(id));

    annotation->select_tool("rect");
    ASSERT_TRUE(grabs.contains(id));
    annotation->toggle_hidden();
    // Hiding gives the key back as well, and so does a stop straight out of drawing, below.
    EXPECT_FALSE(grabs.contains(id));
    annotation->select_tool("pen");
    annotation->stop();
    EXPECT_FALSE(grabs.contains(id));
}

// Escape is held before the layer takes the clicks, whichever way drawing begins: a press that
// comes as soon as the layer takes them gives them back, wherever the keyboard focus is.
TEST_F(AnnotationTest, EscapeIsGrabbedBeforeTheLayerTakesTheClicks)
{
    // Stands in for the fake hotkeys and notes, at the moment Escape is registered, whether the
    // layer already takes the clicks. It then registers the key as usual. The final state alone
    // could not show the order of the two steps.
    struct Witness : platform::FakeGlobalHotkeys {
        platform::HotkeyResult register_hotkey(int id, unsigned modifiers, unsigned virtual_key) override
        {
            if (id == AnnotationKeyGrab::kEscapeId && layer != nullptr)
                layer_took_clicks.push_back(!click_through(layer));
            return FakeGlobalHotkeys::register_hotkey(id, modifiers, virtual_key);
        }
        // Null until the start is over, so that nothing is recorded before there is a view to ask
        // about.
        AnnotationView* layer = nullptr;
        std::vector<bool> layer_took_clicks; // at each grab of Escape
    };
    auto witness = std::make_shared<Witness>();
    // Put in place before the annotation is made, so that its grabs go to the witness.
    fake_platform().hotkeys = witness;
    make_annotation();
    annotation->start();
    witness->layer = annotation->view();
    // The ways into drawing differ in where they begin: a click on the toolbar, a call to the
    // controller, and a call while the layer is hidden.
    const std::pair<const char*, std::function<void()>> roads[] = {
        {"the pen on the toolbar", [&] { annotation->toolbar()->button("pen")->click(); }},
        {"a tool chosen", [&] { annotation->select_tool("rect"); }},
        {"a tool over hidden drawings",
         [&] {
             annotation->toggle_hidden();
             annotation->select_tool("arrow");
         }},
    };
    for (const auto& [road, begin] : roads) {
        SCOPED_TRACE(road);
        // Drops the record of the road before, so the comparison below sees this one alone.
        witness->layer_took_clicks.clear();
        begin();
        ASSERT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
        EXPECT_FALSE(click_through(annotation->view()));
        // One entry that is false: Escape was grabbed exactly once, and the layer did not yet take
        // clicks at that time.
        EXPECT_EQ(witness->layer_took_clicks, std::vector<bool>{false});
        // Back to the pointer, which lets the clicks through again. The next road has to begin
        // from there, or there would be no change to observe.
        annotation->select_pointer();
        ASSERT_TRUE(click_through(annotation->view()));
    }
}

TEST_F(AnnotationTest, TheForegroundGoesBackOnlyWhileTheAnnotationHoldsIt)
{
    make_annotation();
    annotation->start();
    const platform::NativeWindow editor_window = 0x4200001;
    // The window in front when drawing begins is the one to return to afterwards.
    desktop->active = editor_window;
    annotation->select_tool("pen");
    // The fake does not move the focus by itself, so the test sets it as the real desktop would.
    desktop->active = native(annotation->view()); // drawing took the focus
    annotation->select_pointer();
    ASSERT_FALSE(desktop->activated.empty());
    EXPECT_EQ(desktop->activated.back(), editor_window);

    // The user went on to a third program meanwhile: it keeps the focus.
    desktop->activated.clear();
    desktop->active = editor_window;
    annotation->select_tool("pen");
    // Neither the editor nor a window of the annotation. Bringing the editor forward now would
    // take the focus from what the user has just turned to.
    desktop->active = 0x5300001;
    annotation->select_pointer();
    EXPECT_TRUE(desktop->activated.empty());
}

TEST_F(AnnotationTest, ACaptureFindsPointerModeWithTheHighlightOff)
{
    set("screen_annotation_cursor_highlight", true);
    make_annotation();
    annotation->start();
    ASSERT_TRUE(annotation->highlight()->enabled());
    EXPECT_TRUE(checked(annotation->toolbar(), "annotation_cursor"));
    annotation->select_tool("pen");
    // Noted as a base line, since the start or the choice of a tool may have flushed already.
    const int grabs_flushed = fake_platform().screen->flushes;

    annotation->prepare_for_capture();
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    EXPECT_FALSE(annotation->highlight()->enabled());
    EXPECT_FALSE(checked(annotation->toolbar(), "annotation_cursor"));
    // The drawings are meant to be in the capture, so the layer stays visible.
    EXPECT_TRUE(annotation->view()->isVisible());
    // One flush, so that the changes to the screen are done before the picture is taken.
    EXPECT_EQ(fake_platform().screen->flushes, grabs_flushed + 1);
    // Switching the highlight off for a capture is temporary and must not overwrite the user's
    // stored choice.
    EXPECT_TRUE(settings->screen_annotation_cursor_highlight());

    // The next start switches it on again from the stored choice.
    annotation->stop();
    annotation->start();
    EXPECT_TRUE(annotation->highlight()->enabled());
}

TEST_F(AnnotationTest, TheHighlightButtonStoresItsChoice)
{
    make_annotation();
    annotation->start();
    // A click on the button, unlike the switch-off before a capture, is the user's choice and is
    // therefore stored.
    annotation->toolbar()->button("annotation_cursor")->click();
    EXPECT_TRUE(annotation->highlight()->enabled());
    EXPECT_TRUE(settings->screen_annotation_cursor_highlight());
    EXPECT_TRUE(checked(annotation->toolbar(), "annotation_cursor"));
    annotation->stop();
    // The stop ends the highlight itself but leaves the setting alone, so the next start can bring
    // it back.
    EXPECT_FALSE(annotation->highlight()->enabled());
    EXPECT_TRUE(settings->screen_annotation_cursor_highlight());
}

TEST_F(AnnotationTest, TheExitButtonStopsAfterItsClick)
{
    make_annotation();
    annotation->start();
    QPointer<AnnotationToolbar> bar = annotation->toolbar();
    bar->button("annotation_exit")->click();
    // The mode has not ended yet. Stopping deletes the toolbar, and doing so inside the click
    // would delete the button while it is still handling it.
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    // Running the event loop lets the stop and the toolbar's deletion take place; the QPointer
    // turns null when the toolbar is gone.
    ASSERT_TRUE(velqa::test::wait_until([&] { return bar.isNull(); }, 5000));
    EXPECT_EQ(annotation->mode(), ScreenAnnotation::Inactive);
}
