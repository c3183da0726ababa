// A shown canvas view on the test desktop driven by real mouse and key events: every tool draws,
// and drawing, moving, restyling and deleting undo and redo to the same scene state; text is
// typed in place; the region is dragged out before annotating; a host takes right clicks.
#include "canvas_test_support.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/edit_commands.h"
#include "canvas/commands/item_commands.h"
#include "canvas/edit/mosaic_restyle.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/stroke_item.h"
#include "canvas/items/text_item.h"
#include "canvas/selection_model.h"
#include "canvas/tool_cursor.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QKeySequence>
#include <QPointer>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// The tests send events to a canvas view in a small host window and judge them by the undo stack
// and the recorded scene state. CanvasDesktop builds scene, window and view for a test and
// supplies gestures at viewport points; two fixtures derived from it open with a double-click
// action bound, or with the region still to be dragged out. EveryTool runs one test body for
// several tools. An event may take effect later, so many checks go through this function, which
// turns the event loop until the condition holds and returns false after 5000 ms.
bool wait_for(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, 5000);
}

// A window that hosts a canvas and takes its right clicks, as the capture editor does.
class HostWindow : public QWidget, public CanvasHost {
  public:
    MagnifierOverlay* magnifier() override { return nullptr; }
    bool handles_right_click() const override { return true; }
    void handle_right_click(QMouseEvent*) override { ++right_clicks; }
    // Gives the same flag that handle_double_click returns, so what the view is told beforehand
    // agrees with what the host then does.
    std::optional<bool> has_double_click_action(QMouseEvent*) override { return double_click_bound; }
    bool handles_double_click() const override { return true; }
    bool handle_double_click(QMouseEvent*) override
    {
        // Counted even when nothing is bound, so a test that expects no action also notices a call
        // that was turned down.
        ++double_clicks;
        return double_click_bound;
    }
    bool has_default_finish() const override { return true; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override { return this; }
    void update_toolbar_position() override {}

    int right_clicks = 0;
    bool double_click_bound = false;
    int double_clicks = 0;
};

// The fixture owns the scene and the window; the view is a child of the window and is deleted with
// it. The QPointer becomes null at that moment instead of dangling.
class CanvasDesktop : public ::testing::Test {
  protected:
    void SetUp() override { open(true); }

    // With confirmed true the region is already chosen and tools draw at once; with false the
    // first drag chooses it. double_click_action is handed to the view's constructor, so a test
    // that needs it has to open its own view that way.
    void open(bool confirmed, bool double_click_action = false)
    {
        // Tool settings live in a shared instance, so a style chosen by one test would otherwise
        // reach the next.
        velqa::test::reset_tool_settings();
        scene = velqa::test::make_scene({400, 300}, confirmed);
        window = std::make_unique<HostWindow>();
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the view fills the window, which has the size of the scene. The tests
        // rely on this when they use the same numbers for viewport points and scene positions.
        layout->setContentsMargins(0, 0, 0, 0);
        view = new CanvasView(scene.get(), window.get(), double_click_action);
        layout->addWidget(view);
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        // The window must be active for the view to have keyboard focus: typing needs it, and so
        // does committing a text by moving the focus away.
        ASSERT_TRUE(wait_for([&] { return QApplication::activeWindow() == window.get(); }));
    }

    void TearDown() override
    {
        // The view lets go of the scene while both still exist. Then the window goes, and the view
        // with it, and the scene is last, as the view was built on a plain pointer to it.
        view->teardown();
        window.reset();
        scene.reset();
    }

    QWidget* port() const { return view->viewport(); }

    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers modifiers = {})
    {
        // Press, eight moves and a release. A drag from (80, 80) to (200, 170) moves first to (95,
        // 91), and its last move lands exactly on the end point. Multiplying before dividing keeps
        // rounding from adding up along the way.
        QTest::mousePress(port(), Qt::LeftButton, modifiers, from);
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) // moves that carry the held modifiers, as real ones do
            QTest::mouseEvent(QTest::MouseMove, port(), Qt::NoButton, modifiers, from + (to - from) * i / steps);
        QTest::mouseRelease(port(), Qt::LeftButton, modifiers, to);
    }

    void click(QPoint at) { QTest::mouseClick(port(), Qt::LeftButton, {}, at); }

    // A double click as the window system delivers it: press, release, double click, release.
    void double_click(QPoint at)
    {
        // These events go to the native window's handle and not to the viewport, so the point has
        // to be mapped into window coordinates first.
        QWindow* handle = window->windowHandle();
        const QPoint in_window = port()->mapTo(window.get(), at);
        QTest::mouseDClick(handle, Qt::LeftButton, {}, in_window);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, in_window);
    }

    QPoint view_point(const QGraphicsItem* item, QPointF local) const
    {
        // From item to scene to viewport, rounded to a whole pixel; it holds only until the item
        // or the view moves.
        return view->mapFromScene(item->mapToScene(local));
    }

    // A committed text holding the given words, made with the text tool.
    TextItem* committed_text(QPoint at, const QString& words)
    {
        // Returns null when typing does not start or does not end in time, so callers check the
        // result. The text tool is still the current one afterwards.
        scene->set_current_tool("text");
        click(at);
        if (!wait_for([&] { return view->editing_text_item() != nullptr; }))
            return nullptr;
        // Keys are sent to the view, while mouse events go to its viewport.
        QTest::keyClicks(view, words);
        // A click far from the text takes the focus away, which commits it. Tests that use this
        // helper should keep that corner free of items.
        click({380, 280});
        if (!wait_for([&] { return !view->editing_text_item(); }))
            return nullptr;
        return dynamic_cast<TextItem*>(newest_item());
    }

    QGraphicsItem* newest_item() const
    {
        // The command before the index is the one applied last. The result is null on an empty
        // stack, where command(-1) gives null, and also when the last command added nothing.
        QUndoStack* stack = scene->undo_stack();
        const auto* add = dynamic_cast<const AddItemCommand*>(stack->command(stack->index() - 1));
        return add ? add->item() : nullptr;
    }

    std::unique_ptr<CanvasScene> scene;
    std::unique_ptr<HostWindow> window;
    QPointer<CanvasView> view;
};

// One run of EveryTool: the tool's name as the scene knows it, and the undo text expected once it
// has added its item.
struct ToolCase {
    const char* tool;
    const char* added_text;
};

class EveryTool : public CanvasDesktop, public ::testing::WithParamInterface<ToolCase> {};

TEST_P(EveryTool, DrawMoveRestyleDeleteUndoAndRedoToTheSameStates)
{
    const ToolCase& c = GetParam();
    scene->set_current_tool(c.tool);
    CommandUndoStack* stack = scene->undo_stack();
    // Entry i is the scene after i commands, entry 0 being the empty scene; by the end there are
    // five entries for four commands.
    std::vector<QStringList> states{velqa::test::scene_state(*scene)};

    if (QString(c.tool) == "text") {
        // A text needs words and a second click to be committed, a number is placed by one click,
        // and the other tools draw by dragging.
        click({100, 100});
        ASSERT_TRUE(wait_for([&] { return view->editing_text_item() != nullptr; }));
        QTest::keyClicks(view, "Note");
        click({300, 250});
    } else if (QString(c.tool) == "number") {
        click({150, 120});
    } else {
        drag({80, 80}, {200, 170});
    }
    ASSERT_TRUE(wait_for([&] { return stack->index() == 1; }));
    EXPECT_EQ(stack->undoText(), c.added_text);
    QGraphicsItem* item = newest_item();
    ASSERT_NE(item, nullptr);
    auto lease = lease_for_graphics_item(item);
    states.push_back(velqa::test::scene_state(*scene));

    // Pushing runs the command at once and gives it to the stack, which deletes it; hence the bare
    // new. The old value is read from the item before the push, and undo puts it back.
    stack->push(
        new EditItemCommand(lease, {{"pos", item->pos()}}, {{"pos", item->pos() + QPointF(30, 12)}}, "Edit Item"));
    states.push_back(velqa::test::scene_state(*scene));
    stack->push(new EditItemCommand(lease, {{"opacity", item->opacity()}}, {{"opacity", 0.4}}, "Edit Item"));
    states.push_back(velqa::test::scene_state(*scene));
    stack->push(new RemoveItemCommand(scene.get(), lease, "Remove Item"));
    states.push_back(velqa::test::scene_state(*scene));
    // Neighbouring states must differ, or the undo and redo checks below would also pass for a
    // command that did nothing.
    for (std::size_t i = 1; i < states.size(); ++i)
        EXPECT_NE(states[i], states[i - 1]) << "step " << i << " changed nothing";

    // The loop goes from entry 3 down to 0. The size is cast to int because an unsigned counter
    // could never fall below zero and end it.
    for (int i = int(states.size()) - 2; i >= 0; --i) {
        stack->undo();
        EXPECT_EQ(velqa::test::scene_state(*scene), states[i]) << "undo to " << i;
    }
    for (std::size_t i = 1; i < states.size(); ++i) {
        stack->redo();
        EXPECT_EQ(velqa::test::scene_state(*scene), states[i]) << "redo to " << i;
    }
}

// The tool's name becomes the suffix of the test's name, so it has to stay unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Canvas, EveryTool,
                         ::testing::Values(ToolCase{"pen", "Add Item"}, ToolCase{"highlighter", "Add Item"},
                                           ToolCase{"rect", "Add Item"}, ToolCase{"ellipse", "Add Item"},
                                           ToolCase{"arrow", "Add Item"}, ToolCase{"text", "Add Item"},
                                           ToolCase{"number", "Add Number"}, ToolCase{"spotlight", "Add Item"}),
                         [](const auto& info) { return std::string(info.param.tool); });

TEST_F(CanvasDesktop, ShiftDrawsAStraightSnappedPenStroke)
{
    scene->set_current_tool("pen");
    drag({50, 50}, {250, 62}, Qt::ShiftModifier);
    ASSERT_TRUE(wait_for([&] { return scene->undo_stack()->count() == 1; }));
    auto* stroke = dynamic_cast<StrokeItem*>(newest_item());
    ASSERT_NE(stroke, nullptr);
    // A straight line is two path elements, a move to the start and a line to the end. A freehand
    // stroke through the eight moves would be expected to hold more.
    ASSERT_EQ(stroke->path.elementCount(), 2); // one straight line element
    const QPainterPath::Element end = stroke->path.elementAt(1);
    // The end keeps the x of the drag and takes the y of its start: (250, 62) becomes (250, 50).
    EXPECT_NEAR(end.y, 50, 1e-6); // 3.4 degrees snaps to 0
    EXPECT_NEAR(end.x, 250, 1e-6);
}

TEST_F(CanvasDesktop, SmallDragsAndClicksLeaveNoItem)
{
    for (const char* tool : {"rect", "ellipse", "spotlight", "arrow"}) {
        SCOPED_TRACE(tool);
        scene->set_current_tool(tool);
        // The drag is 9 by 100. The three shapes are refused for their width although they are
        // tall enough, while an arrow is measured by its length, here about 100.4.
        drag({100, 100}, {109, 200}); // 9 wide (arrows: long enough, so check them below)
        click({300, 200});
    }
    // Only the arrow's 100-unit drag is kept.
    EXPECT_EQ(scene->undo_stack()->count(), 1);
    scene->set_current_tool("pen");
    // Unlike the shapes, a pen click is kept as a dot. Its path still has two elements.
    click({60, 60});
    ASSERT_TRUE(wait_for([&] { return scene->undo_stack()->count() == 2; }));
    auto* dot = dynamic_cast<StrokeItem*>(newest_item());
    ASSERT_NE(dot, nullptr);
    EXPECT_EQ(dot->path.elementCount(), 2);
}

// The tool bar stores a kind for the next mosaic and offers it to the selected one: the rectangle
// selected on its own right after it was drawn keeps its kind, and the next drag over it draws.
TEST_F(CanvasDesktop, AKindChosenAfterDrawingIsForTheNextMosaicAndADragOverTheLastOneDraws)
{
    ToolSettingsManager* settings = ToolSettingsManager::instance();
    // The kind is set outright, so the test does not depend on the default style.
    settings->update_tool_settings("mosaic", {{"draw_mode", "rect"}, {"style", "pixelate"}}, false);
    scene->set_current_tool("mosaic");
    drag({60, 60}, {220, 180});
    ASSERT_TRUE(wait_for([&] { return scene->undo_stack()->count() == 1; }));
    auto* first = dynamic_cast<MosaicItem*>(newest_item());
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(view->smart_edit()->selected_item(), first); // selected on its own

    settings->update_tool_settings("mosaic", {{"style", "blur"}}, false); // as the tool bar stores it
    // False says that no item was changed: the selection was made by the program and not by the
    // user. The call also drops that selection, which lets the next drag draw instead of moving
    // the first mosaic.
    EXPECT_FALSE(apply_mosaic_style("blur", view));
    EXPECT_EQ(first->kind(), MosaicKind::pixelate);
    EXPECT_EQ(view->smart_edit()->selected_item(), nullptr);

    const QPointF first_pos = first->pos();
    // The first mosaic covers 60 to 220 across and 60 to 180 down, so (100, 100) lies inside it.
    // Its unchanged position below shows that the drag did not move it.
    drag({100, 100}, {300, 250}); // starts inside the first mosaic
    ASSERT_TRUE(wait_for([&] { return scene->undo_stack()->count() == 2; }));
    auto* second = dynamic_cast<MosaicItem*>(newest_item());
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->kind(), MosaicKind::blur);
    EXPECT_EQ(first->pos(), first_pos);

    // A mosaic the user picks takes the kind chosen for it.
    view->smart_edit()->clear_selection(true);
    click({70, 70}); // inside the first one only
    ASSERT_EQ(view->smart_edit()->selected_item(), first);
    // This flag is the difference from the first attempt: the same call now changes the kind
    // because the user made the selection.
    EXPECT_FALSE(view->smart_edit()->auto_selected());
    EXPECT_TRUE(apply_mosaic_style("blur", view));
    EXPECT_EQ(first->kind(), MosaicKind::blur);
    // The new kind is applied without an undo step; the two entries are the two drawn mosaics.
    EXPECT_EQ(scene->undo_stack()->count(), 2);
}

TEST_F(CanvasDesktop, TextIsTypedCommittedEditedAndClearedUndoably)
{
    CommandUndoStack* stack = scene->undo_stack();
    scene->set_current_tool("text");
    click({80, 80});
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() != nullptr; }));
    click({300, 250}); // left empty: the new text vanishes without an undo entry
    EXPECT_EQ(stack->count(), 0);
    // The empty item may leave the scene a little after the click, so its absence is waited for.
    EXPECT_TRUE(wait_for([&] { return velqa::test::scene_state(*scene).isEmpty(); }));

    click({80, 80});
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() != nullptr; }));
    QTest::keyClicks(view, "Hello");
    auto* text = dynamic_cast<TextItem*>(view->editing_text_item());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->toPlainText(), "Hello");
    // Both redo keys bring back what the text's own undo took.
    for (const QKeyCombination redo :
         {Qt::ControlModifier | Qt::Key_Y, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z}) {
        SCOPED_TRACE(QKeySequence(redo).toString().toStdString());
        // While a text is being typed, Ctrl+Z belongs to the text's own history. How much one undo
        // takes back is left open; the check asks only that something went. The redo then restores
        // the whole word, so the second round starts from the same text.
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_NE(text->toPlainText(), "Hello");
        QTest::keyClick(view, redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(text->toPlainText(), "Hello");
    }
    click({300, 250}); // focus out commits
    ASSERT_TRUE(wait_for([&] { return stack->count() == 1; }));
    EXPECT_EQ(stack->undoText(), "Add Item");
    EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);

    // Editing the existing text: double click, select all, delete, leave.
    scene->set_current_tool("cursor");
    const QPoint on_text = view->mapFromScene(text->mapToScene(text->boundingRect().center()));
    QTest::mouseDClick(port(), Qt::LeftButton, {}, on_text);
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() == text; }));
    QTest::keySequence(view, QKeySequence::SelectAll);
    QTest::keyClick(view, Qt::Key_Delete);
    EXPECT_TRUE(text->toPlainText().isEmpty());
    click({300, 250});
    // Emptying a committed text is a step of its own, unlike leaving a new text empty. The item is
    // out of the scene but still exists, as the next lines read it and the undo puts the same
    // object back with its words.
    ASSERT_TRUE(wait_for([&] { return stack->count() == 2; }));
    EXPECT_EQ(stack->undoText(), "Clear Text");
    EXPECT_EQ(text->scene(), nullptr);
    stack->undo();
    EXPECT_EQ(text->scene(), scene.get());
    EXPECT_EQ(text->toPlainText(), "Hello");
}

TEST_F(CanvasDesktop, RightClicksGoToTheHostAndNeverDraw)
{
    scene->set_current_tool("rect");
    // Press, a long move and release count as one right click for the host, even though the
    // pointer travelled. The rectangle tool is active, so a drag with the left button would have
    // drawn here.
    QTest::mousePress(port(), Qt::RightButton, {}, {100, 100});
    QTest::mouseMove(port(), {200, 200});
    QTest::mouseRelease(port(), Qt::RightButton, {}, {200, 200});
    EXPECT_EQ(window->right_clicks, 1);
    EXPECT_EQ(scene->undo_stack()->count(), 0);
    EXPECT_EQ(velqa::test::scene_state(*scene).size(), 0);
}

TEST_F(CanvasDesktop, ToolChangesSetTheToolCursorOnViewAndViewport)
{
    scene->set_current_tool("text");
    EXPECT_EQ(port()->cursor().shape(), Qt::IBeamCursor);
    scene->set_current_tool("pen");
    // The cursor is checked on both widgets, since the viewport has a cursor of its own and lies
    // over the view.
    EXPECT_EQ(port()->cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(view->cursor().shape(), Qt::BitmapCursor);
}

TEST_F(CanvasDesktop, TornDownViewIgnoresEvents)
{
    scene->set_current_tool("rect");
    // The second call must change nothing, and TearDown makes a third, so teardown has to stand
    // repeated calls.
    view->teardown();
    view->teardown();
    drag({50, 50}, {200, 200});
    EXPECT_EQ(scene->undo_stack()->count(), 0);
    EXPECT_EQ(scene->view(), nullptr);
}

TEST_F(CanvasDesktop, DoubleClickOnATextStartsTypingAtTheClick)
{
    TextItem* text = committed_text({60, 60}, "hello world");
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction);
    scene->set_current_tool("cursor");
    const double margin = text->document()->documentMargin();
    // The qualified call asks the base class for the box of the text itself, whatever TextItem
    // returns from its own boundingRect. The click point is reckoned from that box: past the empty
    // document margin and 6 units into the first word.
    const QRectF box = text->QGraphicsTextItem::boundingRect();
    double_click(view_point(text, {margin + 6, box.center().y()})); // on "hello"
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() == text; }));
    // Positions 0 to 5 lie in or at the edge of "hello"; the end of the text would be 11.
    EXPECT_LE(text->textCursor().position(), 5); // in the first word, not at the end
    QTest::keyClicks(view, "X");
    EXPECT_NE(text->toPlainText(), "hello world");
    // Where in the first word the X lands depends on the font, so only the untouched rest of the
    // text is compared.
    EXPECT_TRUE(text->toPlainText().endsWith(" world")) << text->toPlainText().toStdString();
}

TEST_F(CanvasDesktop, ASecondClickOnTheSelectedTextTypesAtTheEndAndADragDoesNot)
{
    TextItem* text = committed_text({60, 60}, "note");
    ASSERT_NE(text, nullptr);
    const QPoint on_text = view_point(text, text->QGraphicsTextItem::boundingRect().center());
    click(on_text); // selects
    EXPECT_EQ(view->smart_edit()->selected_item(), text);
    EXPECT_EQ(view->editing_text_item(), nullptr);
    click(on_text); // starts typing, caret at the end
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() == text; }));
    // "note" has four letters, so position 4 is the end, although the click was in the middle of
    // the word.
    EXPECT_EQ(text->textCursor().position(), 4);
    QTest::keyClicks(view, "s");
    EXPECT_EQ(text->toPlainText(), "notes");
    // Typing is ended first, so that the next click on the text is again one that selects.
    click({380, 280});
    ASSERT_TRUE(wait_for([&] { return !view->editing_text_item(); }));

    click(on_text);
    ASSERT_EQ(view->smart_edit()->selected_item(), text);
    // The press lands on a selected text, just as the second click above did. The movement of 30
    // by 20 is what makes it a drag, and typing must not start.
    drag(on_text, on_text + QPoint(30, 20));
    EXPECT_EQ(view->editing_text_item(), nullptr);
}

TEST_F(CanvasDesktop, TheMoveAreaDragsTheTypedTextAsOneUndoStep)
{
    CommandUndoStack* stack = scene->undo_stack();
    TextItem* text = committed_text({60, 60}, "moved");
    ASSERT_NE(text, nullptr);
    // Committing the text has already made a step, so the later counts are taken relative to this
    // one.
    const int steps = stack->count();
    const QPoint on_text = view_point(text, text->QGraphicsTextItem::boundingRect().center());
    click(on_text);
    click(on_text);
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() == text; }));

    const QPointF before = text->pos();
    // One unit inside the left edge, at half height, is beside the letters. The assertion after it
    // makes sure the point really is in the move area, as a drag on the words would test something
    // else.
    const QPoint move_area = view_point(text, {1, text->QGraphicsTextItem::boundingRect().center().y()});
    ASSERT_TRUE(text->in_move_area(text->mapFromScene(view->mapToScene(move_area))));
    drag(move_area, move_area + QPoint(40, 30));
    EXPECT_EQ(text->pos(), before + QPointF(40, 30));
    EXPECT_EQ(view->editing_text_item(), text); // still typing, at the new place
    // The step exists as soon as the button is released, while the text is still being typed.
    ASSERT_EQ(stack->count(), steps + 1);
    EXPECT_EQ(stack->undoText(), "Edit Item");
    QTest::keyClicks(view, "!");
    EXPECT_EQ(text->toPlainText(), "moved!");
    click({380, 280});
    ASSERT_TRUE(wait_for([&] { return !view->editing_text_item(); }));
    EXPECT_EQ(stack->count(), steps + 1); // the typing itself made no step of its own
    stack->undo();
    EXPECT_EQ(text->pos(), before);
}

TEST_F(CanvasDesktop, AnItemUnderAnotherIsMovedByTheViewAsOneUndoStep)
{
    CommandUndoStack* stack = scene->undo_stack();
    scene->set_current_tool("rect");
    drag({50, 50}, {200, 200});
    scene->set_current_tool("pen");
    // The stroke runs down x = 120 and meets the rectangle's top edge at (120, 50), the point
    // where the later drag begins.
    drag({120, 20}, {120, 120}); // a stroke across the rectangle's top edge, on top of it
    ASSERT_EQ(stack->count(), 2);
    // Both items are taken from the stack by the order of drawing, as newest_item gives only the
    // last one.
    auto* rect = dynamic_cast<const AddItemCommand*>(stack->command(0))->item();
    auto* stroke = dynamic_cast<const AddItemCommand*>(stack->command(1))->item();
    const QRectF rect_before = rect->sceneBoundingRect();
    const QRectF stroke_before = stroke->sceneBoundingRect();

    scene->set_current_tool("rect"); // strokes are not picked without Ctrl: the press takes the rectangle
    // The drag of (30, 30) starts where both items lie. The rectangle moves by exactly that much
    // and the stroke on top of it stays.
    drag({120, 50}, {150, 80});
    EXPECT_EQ(rect->sceneBoundingRect(), rect_before.translated(30, 30));
    EXPECT_EQ(stroke->sceneBoundingRect(), stroke_before);
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->undoText(), "Edit Item");
    EXPECT_EQ(view->smart_edit()->state(), SmartEditController::selected_state);
    stack->undo();
    EXPECT_EQ(rect->sceneBoundingRect(), rect_before);
}

TEST_F(CanvasDesktop, EditingCleanupCommitsTheTypedTextAndClearsTheSelection)
{
    CommandUndoStack* stack = scene->undo_stack();
    scene->set_current_tool("text");
    click({80, 80});
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() != nullptr; }));
    QTest::keyClicks(view, "Hi");
    emit scene->editing_cleanup_requested();
    // Checked without waiting: the text has to be committed by the time the signal returns, so
    // that whoever emits it can go on with a finished scene.
    EXPECT_EQ(view->editing_text_item(), nullptr);
    ASSERT_EQ(stack->count(), 1);
    EXPECT_EQ(stack->undoText(), "Add Item");

    scene->set_current_tool("rect");
    drag({150, 150}, {250, 250}); // a new rectangle is selected
    ASSERT_NE(view->smart_edit()->selected_item(), nullptr);
    emit scene->editing_cleanup_requested();
    EXPECT_EQ(view->smart_edit()->selected_item(), nullptr);
}

// The action needs both sides: the view is built to look for double clicks, and the host has one
// bound.
class DoubleClickAction : public CanvasDesktop {
  protected:
    void SetUp() override
    {
        open(true, true);
        window->double_click_bound = true;
    }
};

TEST_F(DoubleClickAction, TheFirstClickIsUndoneBeforeTheHostActionRuns)
{
    CommandUndoStack* stack = scene->undo_stack();
    const QRectF selection = scene->selection_model()->rect();
    scene->set_current_tool("number");
    double_click({100, 100}); // the first click placed a marker
    EXPECT_EQ(window->double_clicks, 1);
    // The index is checked and not the count, because an undone command can remain on the stack
    // for redo.
    EXPECT_EQ(stack->index(), 0);
    EXPECT_TRUE(velqa::test::scene_state(*scene).isEmpty());
    // The double click must leave the chosen region as it was, too.
    EXPECT_EQ(scene->selection_model()->rect(), selection);
}

TEST_F(DoubleClickAction, AMovedPointerOrAChangedToolRunsNoAction)
{
    scene->set_current_tool("rect");
    QTest::mousePress(port(), Qt::LeftButton, {}, {100, 100});
    QTest::mouseRelease(port(), Qt::LeftButton, {}, {100, 100});
    // The two clicks are sent one by one so that something can change between them. Here the
    // second lies 5 pixels beyond the distance at which Qt starts a drag, so the pair is not one
    // double click.
    QTest::mouseDClick(port(), Qt::LeftButton, {}, {100 + QApplication::startDragDistance() + 5, 100});
    EXPECT_EQ(window->double_clicks, 0);

    QTest::mousePress(port(), Qt::LeftButton, {}, {150, 150});
    QTest::mouseRelease(port(), Qt::LeftButton, {}, {150, 150});
    // Same place this time, but the tool changes between the clicks.
    scene->set_current_tool("ellipse");
    QTest::mouseDClick(port(), Qt::LeftButton, {}, {150, 150});
    EXPECT_EQ(window->double_clicks, 0);

    QTest::mousePress(port(), Qt::LeftButton, {}, {200, 200});
    QTest::mouseRelease(port(), Qt::LeftButton, {}, {200, 200});
    // Same place and same tool: the action runs, which shows that the two zeros above come from
    // the change and not from an action that never works.
    QTest::mouseDClick(port(), Qt::LeftButton, {}, {200, 200});
    EXPECT_EQ(window->double_clicks, 1);
}

TEST_F(DoubleClickAction, AClickThatEndsTypingIsNoFirstClick)
{
    CommandUndoStack* stack = scene->undo_stack();
    scene->set_current_tool("text");
    click({200, 200});
    ASSERT_TRUE(wait_for([&] { return view->editing_text_item() != nullptr; }));
    QTest::keyClicks(view, "kept");
    double_click({300, 250});
    EXPECT_EQ(window->double_clicks, 0);
    ASSERT_EQ(stack->count(), 1); // the typed text, committed by the first click
    // The index stays at 1. A marker placed by the first click is taken back, but words that were
    // typed before it are not.
    EXPECT_EQ(stack->index(), 1);
}

// Opens with the region unconfirmed, so the first drag or click chooses it.
class RegionPhase : public CanvasDesktop {
  protected:
    void SetUp() override { open(false); }
};

TEST_F(RegionPhase, DragConfirmsTheRegionWithBothEndPixelsAndNoToolDraws)
{
    scene->set_current_tool("rect");
    SelectionModel* model = scene->selection_model();
    drag({10, 10}, {20, 25});
    ASSERT_TRUE(model->is_confirmed());
    // Both end pixels belong to the region, so a drag from 10 to 20 is 20 - 10 + 1 = 11 wide, and
    // one from 10 to 25 is 16 high.
    EXPECT_EQ(model->rect(), QRectF(10, 10, 11, 16));
    EXPECT_EQ(scene->undo_stack()->count(), 0);
    // Now annotating: the next drag draws.
    drag({100, 100}, {200, 200});
    EXPECT_EQ(scene->undo_stack()->count(), 1);
}

TEST_F(RegionPhase, SmartSelectionOffersTheWindowUnderThePointerThenItsMonitor)
{
    // A fixed list replaces the desktop's real windows, so the result does not depend on what is
    // open. The four numbers are edges: left 50, top 40, right 250 and bottom 200 make a window of
    // 200 by 160.
    view->set_window_enumerator([] { return std::vector<WindowEntry>{{1, {50, 40, 250, 200}, "editor"}}; });
    view->configure_smart_selection("window");
    const QPoint inside(100, 100);
    // Moves without a button go through the real pointer: start from elsewhere so that the
    // move to the window is a real motion.
    const QPoint elsewhere = port()->mapToGlobal(QPoint(300, 250));
    QCursor::setPos(elsewhere);
    ASSERT_TRUE(wait_for([&] { return QCursor::pos() == elsewhere; }));
    QTest::mouseMove(port(), inside);
    const QRectF window_rect(50, 40, 200, 160);
    // The move comes back through the window system, so the offered region is waited for; the size
    // and position are printed if it never matches.
    ASSERT_TRUE(wait_for([&] { return scene->selection_model()->rect() == window_rect; }))
        << scene->selection_model()->rect().width() << "x" << scene->selection_model()->rect().height() << " at "
        << scene->selection_model()->rect().x();
    const QRectF candidate = view->smart_selection_rect_at(view->mapToScene(inside));
    EXPECT_EQ(candidate, window_rect);
    view->set_candidate_index(5); // wider than there are candidates: the outermost, cut to the scene
    EXPECT_EQ(view->smart_selection_rect_at(view->mapToScene(inside)), scene->scene_rect());

    // A click without a drag takes the candidate under the pointer.
    view->set_candidate_index(0);
    click(inside);
    EXPECT_TRUE(scene->selection_model()->is_confirmed());
    // The window is taken as it is, without the extra pixel that a dragged region gets.
    EXPECT_EQ(scene->selection_model()->rect(), window_rect);

    std::vector<IntRect> list;
    // Candidates are kept from the inside outwards, and one that is nearly the same as the last or
    // smaller is dropped. The second differs by 1, 2, 1 and 2 pixels on its edges and the third is
    // smaller, so one entry is left.
    CanvasView::push_candidate_rect(list, {0, 0, 100, 100});
    CanvasView::push_candidate_rect(list, {1, 2, 101, 98}); // within 3 px on every edge
    CanvasView::push_candidate_rect(list, {0, 0, 50, 50});  // smaller than the last
    EXPECT_EQ(list.size(), 1u);
}

} // namespace
