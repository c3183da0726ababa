// Every control the program shows does something: the tray rows, the buttons of the editor's,
// the pin's and the scrolling capture's toolbars and the rows of the pin's context menu are
// walked as the code builds them, and each must be found in its table with the effect it has (a
// window or dialog appears, a file is written, the clipboard changes, the tool, the drawing, the
// undo steps or the window's state change, a pin is made, the capture goes on elsewhere or the
// window ends). A control without a row, or one that changes nothing, fails.
#include "app/tray_menu.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/items/numbering.h"
#include "canvas/pin_canvas.h"
#include "canvas/tools/tool_controller.h"
#include "longshot/auto_scroller.h"
#include "longshot/floating_toolbar.h"
#include "longshot/scroll_capture_window.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "save/image_delivery.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_command_run.h"
#include "tests/screenshot/position_picture.h"
#include "tests/support/wait_until.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_more.h"
#include "toolbar/toolbar_watermark.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDirIterator>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoCommand>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

namespace velqa::test {
namespace {

// What a control may change; a row names the effects that count for it.
enum Effect : unsigned {
    OpensWindow = 1u << 0,      // a window, dialog or popup appears
    WritesFile = 1u << 1,       // a file appears in the save folder
    ChangesClipboard = 1u << 2, // the clipboard changes
    ChangesTool = 1u << 3,      // the canvas's current tool changes
    ChangesDrawing = 1u << 4,   // the drawing (an item or its style) changes
    MovesUndo = 1u << 5,        // the undo position changes
    MakesPin = 1u << 6,         // a pin is handed over
    HandsOn = 1u << 7,          // the capture goes on in another part of the program
    EndsWindow = 1u << 8,       // the window ends
    ChangesState = 1u << 9,     // the window's own state changes
};

// Turns a mask into text for failure messages: OpensWindow | ChangesState gives "window+state",
// and 0 gives "nothing".
QString effect_names(unsigned effects)
{
    // The names stand in the order of the Effect bits, bit 0 first. A new effect needs its name at
    // the matching place and a higher bound in the loop, or messages leave it out.
    static const char* const names[] = {"window", "file", "clipboard", "tool", "drawing",
                                        "steps",  "pin",  "hand-off",  "ends", "state"};
    QStringList out;
    for (int bit = 0; bit < 10; ++bit)
        if (effects & (1u << bit))
            out << QString::fromLatin1(names[bit]);
    return out.isEmpty() ? QStringLiteral("nothing") : out.join(QLatin1Char('+'));
}

// Records the hand-offs the editor makes; takes those the application takes.
struct CountingHandOffs : CaptureHandOffs {
    // One total for all kinds of hand-off. A snapshot before and one after the click tell whether
    // any was made, not which.
    int count = 0;
    bool accepts(HandOff kind) const override
    {
        return kind == HandOff::ScrollCapture || kind == HandOff::GifRecording;
    }
    void recognize_text(const QImage&, const QRect&, bool) override { ++count; }
    // Calls the callback after counting, so that the editor ends within the hand-off itself,
    // unlike in the other methods.
    void scan_codes(const QImage&, bool, const std::function<void()>& close_editor) override
    {
        ++count;
        close_editor();
    }
    void translate_image(const QImage&, const QVariantMap&) override { ++count; }
    void record_gif(const QRect&) override { ++count; }
    bool scroll_capture(const QRect&) override
    {
        // Counts the hand-off and reports it as taken.
        ++count;
        return true;
    }
};

// A step that adds a mark to the drawing, so undo and redo have something to do.
class AddMark : public QUndoCommand {
  public:
    explicit AddMark(QGraphicsScene* scene) : scene_(scene)
    {
        // The mark is made here but not yet shown: QUndoStack::push() calls redo(), and that puts
        // it on the scene.
        mark_ = new QGraphicsRectItem(QRectF(5, 5, 10, 10));
        mark_->setBrush(Qt::blue);
    }
    ~AddMark() override
    {
        // A scene owns the items it holds, so the step deletes the mark only while it is undone.
        // Deleting it regardless would take it away from under a scene that still shows it, and
        // never deleting it would leak an undone mark.
        if (!mark_->scene())
            delete mark_;
    }
    void redo() override { scene_->addItem(mark_); }
    // removeItem() hands the ownership back to the step, which may add the same mark again or
    // delete it.
    void undo() override { scene_->removeItem(mark_); }

  private:
    QGraphicsScene* scene_;
    QGraphicsRectItem* mark_;
};

// A control's row: the effects that count for it, and what must be there first (on the fresh
// surface, before the control is used).
struct Row {
    // A mask in which one matching bit is enough. A control that may either open a window or
    // change the state lists both.
    unsigned effects;
    // Runs before the first snapshot is taken, so what it changes is not credited to the control.
    // Left empty if the fresh surface already suffices.
    std::function<void()> prepare = {};
};

// The surface under test, asked before and after a control is used.
struct Surface {
    // Functions instead of values, because each control gets a new window and the answers have to
    // come from the one open at the time. A function left empty makes the snapshot use a neutral
    // value, so that kind of change can never be seen on that surface.
    std::function<QString()> tool;
    std::function<QStringList()> drawing;
    std::function<int()> steps;
    std::function<QString()> state;
    // Asked before the other functions, since those may reach into a window that is gone.
    std::function<bool()> ended;
};

// The counters and lists at one moment. One snapshot means nothing by itself; changes() compares
// two of them.
struct Snapshot {
    QSet<QWidget*> windows;
    // Counts dialogs already closed by the timer. Such a dialog may have come and gone between two
    // snapshots and would not show up in the set of windows.
    int dialogs = 0;
    int clipboard = 0;
    QStringList files;
    int pins = 0;
    int hand_offs = 0;
    QString tool;
    QStringList drawing;
    int steps = 0;
    QString state;
    bool ended = false;
};

// Listens where effects come out: the pin receiver, the hand-offs, the clipboard signal and a
// timer for dialogs each raise a counter, while files are looked up in a temporary folder. A test
// describes its window as a Surface and leaves the opening, using, comparing and closing to
// walk().
class ControlEffects : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        // Sends saves into the temporary folder, the place where saved_files() looks for them.
        settings->set_save_path_override(folder.path());
        settings->set_value(QStringLiteral("screenshot_save_enabled"), false);
        set_capture_hand_offs(&hand_offs);
        // Pins handed over are counted here and no pin window is made from them.
        set_pin_receiver([this](const PinHandOver&) { ++pins; });
        // The clipboard outlives the test. With context as the receiver the connection ends
        // together with the fixture, so the lambda cannot run on a destroyed object.
        QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, &context, [this] { ++clipboard; });
        // Modal dialogs and popups are counted and closed, so that a control that opens one
        // returns to the walk.
        closer.setInterval(20);
        // A modal dialog keeps the click from returning, but the timer still fires in the dialog's
        // own event loop and can close it. One widget is closed per tick; a dialog behind another
        // has its turn on a later one.
        QObject::connect(&closer, &QTimer::timeout, &context, [this] {
            QWidget* open = QApplication::activeModalWidget();
            if (!open)
                open = QApplication::activePopupWidget();
            if (open && open->isVisible()) {
                ++dialogs;
                open->close();
            }
        });
        closer.start();
    }
    void TearDown() override
    {
        // The timer stops first, so nothing is counted or closed during the cleanup. The receiver
        // and the hand-offs go next, because both are registered outside the fixture and would
        // otherwise point into it after its end.
        closer.stop();
        set_pin_receiver({});
        set_capture_hand_offs(nullptr);
        PinManager::instance()->close_all();
        // Closing pins and writing the clipboard may finish later than the call, so both are
        // waited for; what is left over could otherwise change the counts of the next test.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
        wait_until([] { return wait_for_clipboard_writes(0); });
        settings->set_save_path_override(QString());
        settings->set_value(QStringLiteral("screenshot_save_enabled"),
                            settings->key_default("screenshot_save_enabled"));
    }

    QStringList saved_files() const
    {
        QStringList out;
        // Searches subfolders as well, so a save that sorts its pictures into folders still counts
        // as a new file.
        QDirIterator it(folder.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << it.next();
        return out;
    }

    Snapshot snapshot(const Surface& surface) const
    {
        Snapshot s;
        // Hidden top-level widgets are left out, so a window that existed all along counts as new
        // once it becomes visible.
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (widget->isVisible())
                s.windows.insert(widget);
        s.dialogs = dialogs;
        s.clipboard = clipboard;
        s.files = saved_files();
        s.pins = pins;
        s.hand_offs = hand_offs.count;
        s.ended = surface.ended && surface.ended();
        // Stops here because the tool, drawing and state functions use the window, which may be
        // deleted by now. These fields then keep their defaults.
        if (s.ended)
            return s;
        s.tool = surface.tool ? surface.tool() : QString();
        s.drawing = surface.drawing ? surface.drawing() : QStringList();
        s.steps = surface.steps ? surface.steps() : 0;
        s.state = surface.state ? surface.state() : QString();
        return s;
    }

    // Compares field by field and returns the bits of what differs. It says that something changed
    // and not in which direction, so undo and redo both count as MovesUndo.
    static unsigned changes(const Snapshot& before, const Snapshot& after)
    {
        unsigned seen = 0;
        // The set difference finds windows that were added. One that merely disappeared is no
        // effect here; the end of the tested window has its own bit.
        if (after.dialogs != before.dialogs || !(after.windows - before.windows).isEmpty())
            seen |= OpensWindow;
        if (after.files != before.files)
            seen |= WritesFile;
        if (after.clipboard != before.clipboard)
            seen |= ChangesClipboard;
        if (after.pins != before.pins)
            seen |= MakesPin;
        if (after.hand_offs != before.hand_offs)
            seen |= HandsOn;
        // Returns before the remaining fields are compared: after the end they hold defaults, and
        // a tool that was "pen" would look changed. What was seen up to this point is kept, so a
        // control that copies and then closes reports both.
        if (after.ended && !before.ended)
            return seen | EndsWindow;
        if (after.tool != before.tool)
            seen |= ChangesTool;
        if (after.drawing != before.drawing)
            seen |= ChangesDrawing;
        if (after.steps != before.steps)
            seen |= MovesUndo;
        if (after.state != before.state)
            seen |= ChangesState;
        return seen;
    }

    // Uses the control and waits for one of the expected effects; reports what changed instead.
    void expect_effect(const QString& control, unsigned expected, const Surface& surface,
                       const std::function<void()>& use)
    {
        const Snapshot before = snapshot(surface);
        use();
        unsigned seen = 0;
        // Polls, since a file, a window or a clipboard change can arrive after the click has
        // returned. Each round compares with the same first snapshot, so changes add up, and the
        // first expected bit ends the wait. On failure the message shows what the last round saw.
        const bool happened = wait_until(
            [&] {
                seen = changes(before, snapshot(surface));
                return (seen & expected) != 0;
            },
            5000);
        EXPECT_TRUE(happened) << control.toStdString() << ": expected " << effect_names(expected).toStdString()
                              << ", saw " << effect_names(seen).toStdString();
    }

    // Each control on a fresh surface (open), used once (use) and the rest closed (close): every
    // control needs its row and every row its control.
    void walk(const QStringList& controls, const std::map<QString, Row>& rows, const std::function<void()>& open,
              const Surface& surface, const std::function<void(const QString&)>& use,
              const std::function<void()>& close)
    {
        QSet<QString> used;
        for (const QString& control : controls) {
            SCOPED_TRACE(control.toStdString());
            const auto row = rows.find(control);
            // Reported as a failure, but the walk goes on, so one run lists all the controls that
            // lack a row.
            if (row == rows.end()) {
                ADD_FAILURE() << control.toStdString() << ": a control without a row";
                continue;
            }
            used.insert(control);
            // The order matters: open the surface, prepare it, take the first snapshot, use the
            // control, then close. As each control starts on its own surface, one that ends the
            // window or switches the tool cannot disturb the next.
            open();
            if (row->second.prepare)
                row->second.prepare();
            expect_effect(control, row->second.effects, surface, [&] { use(control); });
            close();
        }
        // The opposite direction: a row whose control is no longer shown fails too, so the table
        // cannot keep outdated entries.
        for (const auto& [control, row] : rows)
            EXPECT_TRUE(used.contains(control)) << control.toStdString() << ": a row without its control";
    }

    QTemporaryDir folder;
    ToolSettingsManager* settings = nullptr;
    CountingHandOffs hand_offs;
    QObject context;
    QTimer closer;
    int dialogs = 0;
    int clipboard = 0;
    int pins = 0;
};

// The buttons a toolbar shows, in its row or in its "more" popup.
QStringList shown_buttons(const Toolbar& bar)
{
    // A button is visible in Qt's sense only if its parents are shown as well, so the window has
    // to be open before this is asked. Buttons moved into the popup are found by their id while it
    // is closed.
    QStringList ids;
    for (const QString& id : bar.button_ids())
        if (bar.button(id)->isVisible() || bar.more().more_menu_ids().contains(id))
            ids << id;
    return ids;
}

// The rows of the tool and undo buttons that every annotation toolbar has; undo and redo get a
// step of the canvas to take back and forth.
void add_canvas_rows(std::map<QString, Row>& rows, const std::function<CanvasScene*()>& scene)
{
    // Writes by key, so a row of the same name that the caller set earlier would be replaced.
    for (const char* tool :
         {"pen", "highlighter", "mosaic", "spotlight", "arrow", "number", "rect", "ellipse", "text", "eraser"})
        rows[QString::fromLatin1(tool)] = {ChangesTool};
    // Without a watermark text the tool asks for one first.
    rows[QStringLiteral("watermark")] = {ChangesTool | ChangesDrawing | OpensWindow};
    // Holds the function that finds the scene and not the scene itself, because the rows are made
    // once while the window is opened anew for each control. It is captured by value since the
    // rows outlive this call.
    const auto push_mark = [scene] { scene()->undo_stack()->push(new AddMark(scene())); };
    rows[QStringLiteral("undo")] = {MovesUndo, push_mark};
    // Pushing raises the undo index by one and undo() lowers it again, which leaves one step ahead
    // for the button to redo. Without this the redo button would have nothing to move.
    rows[QStringLiteral("redo")] = {MovesUndo, [scene, push_mark] {
                                        push_mark();
                                        scene()->undo_stack()->undo();
                                    }};
}

QImage marked_picture(QSize size)
{
    QImage image = position_picture(size);
    image.setPixel(1, 1, qRgb(255, 0, 0)); // no symmetry: a flip shows
    return image;
}

// ---- the editor's toolbar ------------------------------------------------------------------

TEST_F(ControlEffects, EveryButtonOfTheEditorsToolbarDoesSomething)
{
    // A guarded pointer, because some buttons end the window; it then turns null instead of
    // dangling.
    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> ended;
    const auto open = [&] {
        window = new ScreenshotWindow(settings, position_picture({400, 300}), QRectF(100, 100, 400, 300));
        window->show();
        // A new spy for each window, so that the end of an earlier session is not taken for the
        // end of this one.
        ended = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
        // The selection lies inside the window's area: it runs from 120 to 240 across and from 120
        // to 210 down, within 100 to 500 and 100 to 400.
        window->scene()->confirm_selection(QRectF(120, 120, 120, 90));
    };
    std::map<QString, Row> rows = {
        {"long_screenshot", {HandsOn}},
        {"save", {OpensWindow}},
        {"quick_save", {WritesFile}},
        {"upload", {OpensWindow}}, // the upload's notice when no target is set up
        {"gif", {HandsOn}},
        {"cancel", {EndsWindow}},
        {"pin", {MakesPin}},
        {"confirm", {ChangesClipboard}},
        {"more", {OpensWindow | ChangesState}},
    };
    add_canvas_rows(rows, [&] { return window->scene(); });
    // This first window serves only to list the buttons shown and is deleted before the walk opens
    // its own.
    open();
    const QStringList controls = shown_buttons(*window->toolbar());
    for (const QString& id : window->toolbar()->withheld_buttons())
        EXPECT_FALSE(controls.contains(id)) << id.toStdString() << " is withheld yet shown";
    delete window.data();
    const Surface surface{
        [&] { return window->scene()->tool_controller()->current_tool_id(); },
        [&] { return scene_state(*window->scene()); },
        [&] { return window->scene()->undo_stack()->index(); },
        // The editor's popups are its children, not windows of their own.
        [&] {
            const QWidget* more = window->toolbar()->more().more_popup();
            return QString::number(more && more->isVisible());
        },
        [&] { return !window || ended->count() > 0; },
    };
    walk(
        controls, rows, open, surface, [&](const QString& id) { window->toolbar()->button(id)->click(); },
        [&] { delete window.data(); });
}

// ---- pins --------------------------------------------------------------------------------------

class PinControls : public ControlEffects {
  protected:
    PinWindow* make_pin()
    {
        // The pin is shown some time after create_pin() returns; the wait keeps a late appearance
        // from being counted as the effect of a control.
        PinWindow* pin = PinManager::instance()->create_pin(marked_picture({160, 100}), {300, 300}, settings);
        EXPECT_TRUE(wait_until([&] { return pin->isVisible(); }));
        return pin;
    }
    static void close_pin(QPointer<PinWindow>& pin)
    {
        // A control may have closed the pin already, so the call is skipped for a null pointer.
        // The wait is for the deletion itself, not just for the pin to be hidden.
        if (pin)
            pin->close_pin();
        EXPECT_TRUE(wait_until([&] { return !pin; }));
    }
    // The functions hold a reference to the caller's pointer and so follow it to each new pin. The
    // pointer has to outlive the surface.
    Surface surface_of(QPointer<PinWindow>& pin) const
    {
        return {
            [&pin] {
                // A pin may have no canvas, or a canvas without tools; both count as having no
                // current tool.
                ToolController* tools = pin->context().canvas ? pin->context().canvas->tool_controller() : nullptr;
                return tools ? tools->current_tool_id() : QString();
            },
            [&pin] { return pin->context().canvas ? scene_state(*pin->context().canvas->scene()) : QStringList(); },
            [&pin] {
                return pin->context().canvas && pin->context().canvas->undo_stack()
                           ? pin->context().canvas->undo_stack()->index()
                           : 0;
            },
            [&pin] {
                // Joins the menu's flags, a hash of the pin's pixels and its geometry into one
                // text. A flip that alters no flag and no size still shows up through the pixels,
                // and a move through the position.
                const PinMenuState s = pin_menu_state(pin->parts());
                const QImage shown = pin->grab().toImage();
                return QStringLiteral("%1%2%3%4%5%6%7%8 %9 %10")
                    .arg(s.toolbar_visible)
                    .arg(s.always_on_top)
                    .arg(s.click_through)
                    .arg(s.locked)
                    .arg(s.thumbnail)
                    .arg(s.border)
                    .arg(s.annotations_hidden)
                    .arg(s.text_selection)
                    .arg(QString::number(shown.cacheKey() ? qHashBits(shown.constBits(), shown.sizeInBytes()) : 0))
                    .arg(
                        QStringLiteral("%1,%2 %3x%4").arg(pin->x()).arg(pin->y()).arg(pin->width()).arg(pin->height()));
            },
            [&pin] { return !pin || !pin->isVisible(); },
        };
    }
};

TEST_F(PinControls, EveryButtonOfThePinsToolbarDoesSomething)
{
    QPointer<PinWindow> pin;
    std::map<QString, Row> rows = {
        {"save", {OpensWindow}},   {"quick_save", {WritesFile}},
        {"upload", {OpensWindow}}, {"copy", {ChangesClipboard}},
        {"more", {OpensWindow}},   {"screenshot_translate", {OpensWindow | ChangesState}},
    };
    add_canvas_rows(rows, [&] { return pin->context().canvas->scene(); });
    // The toolbar is asked to show before the context's toolbar is used, both for listing the
    // buttons and for clicking them.
    const auto open = [&] {
        pin = make_pin();
        pin->parts().toolbar->show_toolbar();
    };
    open();
    // Stops here if there is no toolbar, since the next line dereferences it.
    ASSERT_NE(pin->context().toolbar, nullptr);
    const QStringList controls = shown_buttons(*pin->context().toolbar);
    EXPECT_TRUE(controls.contains(QStringLiteral("screenshot_translate")));
    close_pin(pin);
    walk(
        controls, rows, open, surface_of(pin), [&](const QString& id) { pin->context().toolbar->button(id)->click(); },
        [&] { close_pin(pin); });
}

// The style controls of the pin's toolbar restyle the pin's drawing as they do the editor's.
TEST_F(PinControls, TheStyleControlsOfThePinsToolbarRestyleItsDrawing)
{
    QPointer<PinWindow> pin = make_pin();
    pin->parts().toolbar->show_toolbar();
    Toolbar* bar = pin->context().toolbar;
    CanvasScene* scene = pin->context().canvas->scene();
    // Two kinds of probe: this one compares the description of the scene's items, the next one
    // hashes the rendered pixels, where a new text or opacity has to show.
    const auto drawing = [&] { return scene_state(*scene).join('\n'); };
    const auto look = [&] {
        const QImage shown = pin->context().canvas->render(pin->context().canvas->image_size(), 1.0);
        return QString::number(qHashBits(shown.constBits(), static_cast<size_t>(shown.sizeInBytes())));
    };
    const auto next_number = [&] { return QString::number(next_number_value(scene)); };
    // The cases run on one pin in this order, each starting from what the earlier ones left. The
    // watermark is requested first, so that its text and style have something to act on.
    const struct {
        const char* control;
        std::function<void()> use;
        std::function<QString()> probe;
    } cases[] = {
        {"watermark", [&] { emit bar->watermark().watermark_requested(); }, drawing},
        {"watermark text", [&] { emit bar->watermark().watermark_text_changed(QStringLiteral("velqa test")); }, look},
        {"watermark style", [&] { emit bar->watermark().watermark_style_changed(QStringLiteral("opacity"), 0.2); },
         look},
        {"next number", [&] { emit bar->panels().number_panel()->next_number_changed(7); }, next_number},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control);
        // Taken again for each case, so that a change made by the one before is not credited to
        // this one.
        const QString before = c.probe();
        c.use();
        EXPECT_NE(c.probe(), before) << c.control << " changed nothing";
    }
}

TEST_F(PinControls, EveryRowOfThePinsContextMenuDoesSomething)
{
    QPointer<PinWindow> pin;
    // The keys are the labels as shown. Two rows need preparation, since a fresh pin has nothing
    // to reset: one is zoomed to 2.0 first, the other turned to the right.
    const std::map<QString, Row> rows = {
        {"Copy", {ChangesClipboard}},
        {"Save as", {OpensWindow}},
        {"Quick save", {WritesFile}},
        {"Upload", {OpensWindow}},
        {"Pin as text", {OpensWindow | ChangesState}},
        {"Reset size", {ChangesState, [&] { pin->zoom_to(2.0, 0.5, 0.5); }}},
        {"Rotate right", {ChangesState}},
        {"Rotate left", {ChangesState}},
        {"Flip horizontal", {ChangesState}},
        {"Flip vertical", {ChangesState}},
        {"Reset transform", {ChangesState, [&] { test::run_pin_command(pin, u"rotate_right"); }}},
        {"Toolbar", {ChangesState}},
        {"Hide annotations", {ChangesState}},
        {"Always on top", {ChangesState}},
        {"Mouse click-through", {ChangesState}},
        {"Lock", {ChangesState}},
        {"Border", {ChangesState}},
        {"Text selection", {ChangesState | OpensWindow}},
        {"Thumbnail mode", {ChangesState}},
        {"Translate", {OpensWindow | ChangesState}},
        {"Close", {EndsWindow}},
    };
    // The rows' texts without their keys, each with the path to reach it again.
    const auto walk_menu = [](QMenu& menu) {
        QList<QPair<QString, QAction*>> found;
        // Calls itself for submenus, so their rows appear in the list while the entry that opens
        // the submenu does not. Separators and disabled rows are left out, as a user cannot
        // trigger them.
        std::function<void(QMenu*)> add = [&](QMenu* m) {
            for (QAction* action : m->actions()) {
                if (action->isSeparator() || !action->isEnabled())
                    continue;
                if (action->menu()) {
                    add(action->menu());
                    continue;
                }
                // The row's text without the key shown after it.
                found.append({action->text().remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$"))), action});
            }
        };
        add(&menu);
        return found;
    };
    pin = make_pin();
    QMenu first;
    PinContextMenu(&pin->parts()).fill(&first, pin->geometry().center());
    QStringList controls;
    for (const auto& [text, action] : walk_menu(first))
        controls << text;
    close_pin(pin);
    QMenu menu;
    const auto open = [&] {
        pin = make_pin();
        // The actions of the previous pin are removed before the menu is filled for the new one;
        // otherwise the lookup by label could find a row of a closed pin first.
        menu.clear();
        PinContextMenu(&pin->parts()).fill(&menu, pin->geometry().center());
    };
    // Looks the row up by its text, because the actions listed at the start came from another menu
    // and pin. Returning at the first match triggers one row at most.
    const auto use = [&](const QString& text) {
        for (const auto& [label, action] : walk_menu(menu))
            if (label == text)
                return action->trigger();
        ADD_FAILURE() << text.toStdString() << " is not in the menu again";
    };
    walk(controls, rows, open, surface_of(pin), use, [&] { close_pin(pin); });
}

// ---- the scrolling capture -----------------------------------------------------------------

TEST_F(ControlEffects, EveryButtonOfTheScrollingCapturesToolbarDoesSomething)
{
    QPointer<ScrollCaptureWindow> window;
    const auto open = [&] {
        window = open_scroll_capture(QRect(600, 300, 240, 200), settings);
        // Waits for the first frame, so that every control is used on a session that already has a
        // picture.
        EXPECT_TRUE(wait_until([&] { return window && window->frame_count() >= 1; }));
    };
    // The tooltips serve as keys here, so changing one of these texts means changing its row.
    const std::map<QString, Row> rows = {
        {"Switch scroll direction", {ChangesState}},
        {"Auto scroll (move the mouse to stop)", {ChangesState}},
        {"Crop", {OpensWindow}},
        {"Save to file", {OpensWindow}},
        {"Recognize text", {OpensWindow | EndsWindow}}, // the recognition window replaces the session
        {"Translate the long screenshot", {OpensWindow | EndsWindow}},
        {"Cancel long screenshot", {EndsWindow}},
        {"Pin to desktop", {MakesPin}},
        {"Finish and save", {ChangesClipboard}},
    };
    const auto buttons = [&] {
        QList<QPushButton*> shown;
        for (QPushButton* button : window->toolbar()->findChildren<QPushButton*>())
            if (button->isVisible())
                shown << button;
        return shown;
    };
    const auto close = [&] {
        // Some controls have ended the session by now, so the action is sent only to a window that
        // still exists. The wait covers a window that is deleted later than the call.
        if (window)
            window->handle_action(QStringLiteral("close"));
        wait_until([&] { return !window; });
    };
    open();
    ASSERT_TRUE(window);
    QStringList controls;
    for (QPushButton* button : buttons())
        controls << button->toolTip();
    close();
    // The first three functions are empty, as this window has no tool, drawing or undo steps to
    // compare. Its state is the direction, then "+" or "-" for the auto-scroll button, then
    // "running" while the scroller is at work.
    const Surface surface{
        {},
        {},
        {},
        [&] {
            return window->direction() + (window->toolbar()->auto_scroll_button()->isChecked() ? "+" : "-") +
                   (window->scroller()->is_running() ? "running" : "");
        },
        [&] { return !window || !window->isVisible(); },
    };
    const auto use = [&](const QString& control) {
        // Collects the buttons again, since those listed at the start went away with the first
        // window.
        for (QPushButton* button : buttons())
            if (button->toolTip() == control)
                return button->click();
        ADD_FAILURE() << control.toStdString() << " is not on the toolbar again";
    };
    walk(controls, rows, open, surface, use, close);

    // Quick save has no button of its own: a mouse binding reaches it.
    open();
    ASSERT_TRUE(window);
    // An empty surface leaves the files, windows, clipboard and other counters to compare. The
    // window may delete itself meanwhile, as nothing here asks it.
    expect_effect(QStringLiteral("quick save"), WritesFile, Surface{},
                  [&] { window->handle_action(QStringLiteral("quick_save")); });
    EXPECT_TRUE(wait_until([&] { return !window; })) << "a written quick save ends the session";
}

// ---- the tray ------------------------------------------------------------------------------

// The tray's actions belong to the application object; here each row must reach the action of
// its own row, with the check mark's new state for a switch.
TEST(TrayControls, EveryRowOfTheTrayMenuReachesItsAction)
{
    QStringList calls;
    TrayMenuActions actions;
    // Makes a callback that records its own name. The list is captured by reference, so all
    // callbacks write to the same one, and it has to outlive the menu.
    const auto note = [&](const char* name) { return [&calls, name] { calls << QString::fromLatin1(name); }; };
    // For switches the new state is recorded too, as 1 or 0: turning on "hide_pins" gives
    // "hide_pins=1".
    const auto note_on = [&](const char* name) {
        return [&calls, name](bool on) { calls << QStringLiteral("%1=%2").arg(QString::fromLatin1(name)).arg(on); };
    };
    actions.screenshot = note("screenshot");
    actions.delayed_screenshot = note("delayed_screenshot");
    actions.screen_recording = note("screen_recording");
    actions.clipboard = note("clipboard");
    actions.translation = note("translation");
    actions.screen_annotation = note("screen_annotation");
    actions.disable_global_hotkeys = note_on("disable_global_hotkeys");
    actions.pause_hotkeys_in_games = note_on("pause_hotkeys_in_games");
    actions.record_clipboard = note_on("record_clipboard");
    actions.settings = note("settings");
    actions.exit = note("exit");
    actions.center_pins = note("center_pins");
    actions.thumbnail_pins = note_on("thumbnail_pins");
    actions.hide_pins = note_on("hide_pins");
    actions.close_pins = note("close_pins");
    actions.save_pins = note("save_pins");
    // Two rows lead to the same callback with opposite values: thumbnails for all pins record 1,
    // restoring them records 0. The value is therefore part of what each row has to deliver.
    const std::map<QString, QString> rows = {
        {"Screenshot", "screenshot"},
        {"Delayed Screenshot", "delayed_screenshot"},
        {"Screen Recording", "screen_recording"},
        {"Clipboard", "clipboard"},
        {"Translation", "translation"},
        {"Screen Annotation", "screen_annotation"},
        {"Disable Global Hotkeys", "disable_global_hotkeys=1"},
        {"Pause Hotkeys While Gaming", "pause_hotkeys_in_games=1"},
        {"Record Clipboard", "record_clipboard=1"},
        {"Move all pins to center", "center_pins"},
        {"Thumbnail all pins", "thumbnail_pins=1"},
        {"Restore all pin thumbnails", "thumbnail_pins=0"},
        {"Hide all pins", "hide_pins=1"},
        {"Close all pins", "close_pins"},
        {"Save all pins as...", "save_pins"},
        {"Settings", "settings"},
        {"Exit", "exit"},
    };
    TrayMenuState state;
    // One pin is reported so that the menu offers its rows for pins, which the table lists.
    state.pin_count = 1;
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, actions));
    QSet<QString> used;
    std::function<void(QMenu*)> walk = [&](QMenu* m) {
        for (QAction* action : m->actions()) {
            if (action->isSeparator())
                continue;
            if (action->menu()) {
                walk(action->menu());
                continue;
            }
            // The label ends at the tab, after which Qt menus show the shortcut: "Screenshot\tF1"
            // is looked up as "Screenshot".
            const QString text = action->text().section(QLatin1Char('\t'), 0, 0);
            const auto row = rows.find(text);
            if (row == rows.end()) {
                ADD_FAILURE() << text.toStdString() << ": a tray row without a table row";
                continue;
            }
            used.insert(text);
            // Emptied before each trigger, so the comparison with a list of one entry also fails
            // if a row calls nothing, calls twice or reaches a second action as well.
            calls.clear();
            action->trigger();
            EXPECT_EQ(calls, QStringList{row->second}) << text.toStdString();
        }
    };
    walk(menu.get());
    for (const auto& [text, call] : rows)
        EXPECT_TRUE(used.contains(text)) << text.toStdString() << ": a row without its control";
}

} // namespace
} // namespace velqa::test
