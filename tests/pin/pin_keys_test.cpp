// A pin's in-app keys as the user presses them: every key of the pin's two shortcut handlers
// pressed on an image pin whose text was recognised, while it shows its image, while it draws and
// as a thumbnail, with everything the key did read off the pin and the desktop; and the order the
// handlers try their keys in, seen by binding several of them to one key.
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/edit/smart_edit_controller.h"
#include "canvas/items/drawing_item_mixin.h"
#include "canvas/items/rect_item.h"
#include "canvas/pin_canvas.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "recognition/recognize_thread.h"
#include "save/image_delivery.h"
#include "settings/action_tables.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/wait_until.h"
#include "toolbar/toolbar.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqa::test::pin_keys {

// What the scripted recogniser answers and what the copy-text keys must put on the clipboard, so
// both sides of the check use one constant.
const QString RECOGNISED = QStringLiteral("Hello world");
// Text of the undo step that pin() pushes last and then undoes. changes() compares the top of the
// stack with it to tell a redo from a newly pushed step.
const QString TWO_STEPS_TOP = QStringLiteral("second step");

// The polygon is in image pixels and spans y 20 to 50, above the rectangle that pin() draws from y
// 80, so the text and the drawn item do not overlap.
OcrResult recognised_line()
{
    OcrLine line;
    line.text = RECOGNISED;
    line.polygon = {QPointF(20, 20), QPointF(200, 20), QPointF(200, 50), QPointF(20, 50)};
    return OcrResult::success({line}, 0.1);
}

// 400 x 300, so the half zoom in pin() gives the 200 x 150 window it waits for.
QImage plain_picture()
{
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(QColor(0xe6, 0xe9, 0xef));
    return image;
}

// Answers every modal dialog a key opens by closing it from the event loop of its exec, and
// keeps the class names of the ones it closed.
class ModalCloser : public QObject {
  public:
    // A dialog run with exec blocks the key press that opened it, but its nested event loop still
    // serves timers. This timer therefore fires while press() is stuck inside keyClick, closes the
    // dialog and lets the key handler return.
    ModalCloser()
    {
        connect(&timer_, &QTimer::timeout, this, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // The name is taken before the widget is closed. It includes the namespace, which is
            // why the rows expect "velqa::SaveImageDialog".
            closed << QString::fromLatin1(modal->metaObject()->className());
            // Rejecting ends exec with the cancelled result, so a save dialog is seen to open
            // without a file being written.
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        });
        timer_.start(10);
    }
    // In the order of closing; press() reads it once the key click has returned.
    QStringList closed;

  private:
    QTimer timer_;
};

enum class Mode { Showing, Drawing, Thumbnail };

const char* mode_name(Mode mode)
{
    switch (mode) {
    case Mode::Showing:
        return "showing";
    case Mode::Drawing:
        return "drawing";
    case Mode::Thumbnail:
        return "thumbnail";
    }
    // Reached only by a value outside the three enumerators, since each case returns.
    return "";
}

// What a key may change, read off the pin.
struct Seen {
    // When set, seen() has filled only pins and files besides this flag. The other fields still
    // hold their defaults and must not be compared.
    bool gone = false;
    bool locked = false;
    bool hidden = false;
    bool thumbnail = false;
    bool toolbar = false;
    bool drawing = false;
    QString tool;
    // In whole percent, so that a scale of 0.6 compares as exactly 60 whatever its floating-point
    // rounding.
    int zoom = 0;
    // The stack's index, which is the number of steps in effect: undo lowers it, while redo and a
    // new step raise it.
    int undo_index = 0;
    QString undo_top;
    int drawn = 0;
    bool indicator_shown = false;
    QString indicator;
    int pins = 0;
    int files = 0;
};

// The pin manager, the shortcut controller and the recognition service outlive a fixture, so
// whatever SetUp or a test changes in them has to be undone in TearDown.
class PinKeys : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        // A fatal failure here skips the test body, which could not count saved files without the
        // directory.
        ASSERT_TRUE(saves.isValid());
        // Quick saves land in the temporary directory, where saved_files() counts them.
        settings->set_save_path_override(saves.path());
        // pin() waits for recognised text, which needs recognition switched on.
        settings->set_value(QStringLiteral("ocr_enabled"), true);
        // Comes before the two bindings below, so that the reset cannot undo them.
        defaults();
        // The two pin keys without a default, bound so that their rows can be pressed.
        settings->set_value(QStringLiteral("inapp_upload"), QStringLiteral("ctrl+u"));
        settings->set_value(QStringLiteral("inapp_pin_reset_size"), QStringLiteral("ctrl+0"));
        reload();
        // Set before any pin exists, so each pin's recognition gets the fixed line.
        RecognizeThread::set_service(answering(recognised_line()));
        QCursor::setPos(3000, 900); // away from every pin, on the second monitor
        // Moving the pointer goes through the window system, so the new position is awaited rather
        // than assumed.
        ASSERT_TRUE(wait_until([] { return QCursor::pos() == QPoint(3000, 900); }));
    }

    void TearDown() override
    {
        PinManager::instance()->close_all();
        // Pins leave the list through the event loop, so closing them is followed by a wait before
        // the state they use is reset.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
        defaults();
        reload();
        // Running recognitions are stopped first, while their service is still set; only then is
        // it taken away.
        RecognizeThread::stop_all(30000);
        RecognizeThread::set_service({});
        settings->set_save_path_override(QString());
    }

    // Changes the stored values only. The handlers see them after reload().
    void defaults()
    {
        for (const QString& id : pin_shortcut_ids())
            settings->set_value(id, settings->key_default(id));
    }

    void reload()
    {
        // The lambda captures this pointer by value and not the fixture, so it holds nothing that
        // dies with the test.
        ToolSettingsManager* store = settings;
        PinShortcutController::instance()->reload_bindings(
            [store](const QString& id) { return store->inapp_shortcut(id); });
    }

    void bind(const QString& id, const QString& text)
    {
        settings->set_value(id, text);
        reload();
    }

    // An image pin at half size with one rectangle drawn on it and two drawing steps, the second
    // undone, its text recognised; in the mode asked for (drawing with the highlighter, the
    // rectangle chosen for editing).
    PinWindow* pin(Mode mode)
    {
        // The checks in here are EXPECT and not ASSERT, because a fatal assertion returns void and
        // cannot be used in a function that returns a value.
        PinWindow* made = PinManager::instance()->create_pin(plain_picture(), QPoint(300, 300), settings);
        // The copy-text key needs the recognised text, so the pin is not handed out before
        // recognition has finished.
        EXPECT_TRUE(wait_until([&] { return made->isVisible() && made->context().ocr->has_text(); }));
        // Added straight to the scene, which takes ownership, and not through the undo stack, so
        // the two steps pushed below stay the ones that undo and redo act on.
        auto* rect = new RectItem(QRectF(40, 80, 120, 60), QPen(Qt::blue, 3), 0);
        made->context().canvas->scene()->addItem(rect);
        // Half size leaves room on both sides: plus gives 60 %, minus 40 % and the size reset 100
        // %, each a visible change.
        made->zoom_to(0.5, 0, 0);
        EXPECT_TRUE(wait_until([&] { return made->size() == QSize(200, 150); }));
        CommandUndoStack* stack = made->context().canvas->undo_stack();
        // Plain commands that alter nothing. The stack owns them, and their texts and positions
        // are all the tests read.
        stack->push(new QUndoCommand(QStringLiteral("first step")));
        stack->push(new QUndoCommand(TWO_STEPS_TOP));
        // With one step done and one undone, both undo and redo have something to do.
        stack->undo();
        if (mode == Mode::Drawing) {
            made->parts().toolbar->rule().toggle_toolbar();
            EXPECT_TRUE(made->context().toolbar);
            // A tool key shows up in changes() only if it picks another tool. With the highlighter
            // current, rect, text, pen and eraser all count as a change.
            made->context().toolbar->set_current_tool(QStringLiteral("highlighter"), false);
            EXPECT_TRUE(made->context().modes.drawing);
            // Delete acts on the chosen item; this selection is what makes it report "item
            // deleted".
            made->context().view->smart_edit()->select_item(rect, false);
        }
        // Entered last, after the zoom, because a thumbnail keeps its size.
        if (mode == Mode::Thumbnail) {
            made->parts().thumbnail->toggle();
            EXPECT_TRUE(made->context().modes.thumbnail);
        }
        return made;
    }

    int saved_files() const { return int(QDir(saves.path()).entryList(QDir::Files).size()); }

    // Takes a guarded pointer because the key may have destroyed the window by the time of the
    // second reading.
    Seen seen(const QPointer<PinWindow>& p) const
    {
        Seen s;
        // Read before the early return, so that pins opened and files saved are known even for a
        // closed pin.
        s.pins = int(PinManager::instance()->live_pins().size());
        s.files = saved_files();
        // A pin that is closing counts as gone even while its object still exists.
        if (!p || p->context().modes.closing) {
            s.gone = true;
            return s;
        }
        s.locked = p->context().modes.locked;
        s.hidden = p->context().modes.annotations_hidden;
        s.thumbnail = p->context().modes.thumbnail;
        s.toolbar = p->parts().toolbar->toolbar_visible();
        s.drawing = p->context().modes.drawing;
        // No toolbar and no current tool both read as an empty name, which changes() prints as
        // "tool " with nothing after it.
        s.tool = p->context().toolbar ? p->context().toolbar->current_tool() : QString();
        s.zoom = qRound(p->zoom_scale() * 100);
        const CommandUndoStack* stack = p->context().canvas->undo_stack();
        s.undo_index = stack->index();
        // Index n means that step n - 1 is on top. At index 0 there is no such step to ask for.
        s.undo_top = stack->index() > 0 ? stack->text(stack->index() - 1) : QString();
        // The scene also holds items that are not drawings, such as the background. Only those
        // with the drawing mixin are counted, and a dynamic_cast is needed because QGraphicsItem
        // is no QObject.
        for (QGraphicsItem* item : p->context().canvas->scene()->items())
            if (dynamic_cast<DrawingItemMixin*>(item))
                ++s.drawn;
        s.indicator_shown = p->context().indicator->visible();
        s.indicator = p->context().indicator->text();
        return s;
    }

    // The tests compare whole lists, so the order of the checks here is part of what they expect:
    // Delete while drawing gives "new step" and then "item deleted".
    static QStringList changes(const Seen& a, const Seen& b)
    {
        QStringList out;
        // A closed pin reports just this, since its remaining fields are defaults and would show
        // up as false changes.
        if (b.gone) {
            out << QStringLiteral("closed");
        } else {
            // Records that a flag flipped, not which way. "toolbar" means shown in a Showing row
            // and hidden in a Drawing row.
            const auto flag = [&](bool before, bool after, const char* name) {
                if (before != after)
                    out << QString::fromLatin1(name);
            };
            flag(a.locked, b.locked, "lock");
            flag(a.hidden, b.hidden, "annotations hidden");
            flag(a.thumbnail, b.thumbnail, "thumbnail");
            flag(a.toolbar, b.toolbar, "toolbar");
            flag(a.drawing, b.drawing, "drawing");
            if (a.tool != b.tool)
                out << QStringLiteral("tool ") + b.tool;
            if (a.zoom != b.zoom)
                out << QStringLiteral("zoom %1").arg(b.zoom);
            if (b.undo_index < a.undo_index)
                out << QStringLiteral("undo");
            else if (b.undo_index > a.undo_index)
                out << (b.undo_top == TWO_STEPS_TOP ? QStringLiteral("redo") : QStringLiteral("new step"));
            if (b.drawn < a.drawn)
                out << QStringLiteral("item deleted");
            // A message counts if it has just appeared or its text differs. One that was already
            // showing with the same text is not news.
            if (b.indicator_shown && (!a.indicator_shown || a.indicator != b.indicator))
                out << QStringLiteral("indicator ") + b.indicator;
        }
        // Outside the branch above, so these two are reported for a closed pin as well.
        if (b.pins > a.pins)
            out << QStringLiteral("pin opened");
        if (b.files > a.files)
            out << QStringLiteral("file saved");
        return out;
    }

    // press() takes this set before and after the key and subtracts, so a toast left over from an
    // earlier press is not credited to the new one.
    static QSet<Toast*> toasts()
    {
        QSet<Toast*> shown;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* toast = qobject_cast<Toast*>(w); toast && toast->isVisible())
                shown.insert(toast);
        return shown;
    }

    // Presses the key on the pin's view, as the keyboard delivers it to the focused pin, and
    // lists what it did once every piece of work it may have started has finished: the clipboard
    // writes, the text pins' jobs and the calls they queued.
    QStringList press(PinWindow* p, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The counter makes each marker unique within the test, so finding it on the clipboard
        // afterwards proves that this key wrote nothing there.
        const QString marker = QStringLiteral("before the key %1").arg(++presses_);
        QGuiApplication::clipboard()->setText(marker);
        // Becomes null if the key destroys the pin, which seen() then reports as gone.
        QPointer<PinWindow> guard(p);
        const Seen before = seen(guard);
        const QSet<Toast*> earlier = toasts();
        QStringList out;
        {
            // Lives only in this block: it must be running while the key click may be blocked by a
            // dialog, and its names are read before it goes.
            ModalCloser closer;
            // Sent directly to the view, so the press does not depend on which window the desktop
            // has given the focus.
            QTest::keyClick(p->context().view, key, modifiers);
            for (const QString& name : closer.closed)
                out << QStringLiteral("dialog ") + name;
        }
        EXPECT_TRUE(wait_for_clipboard_writes(10.0));
        // The pool must be idle before the events are processed below, as its jobs may queue calls
        // to this thread up to their very end.
        EXPECT_TRUE(text_pin_pool()->waitForDone(10000));
        QCoreApplication::processEvents();
        // Fixes the order of a result: changes to the pin first, then dialogs, new toasts and last
        // the clipboard. Ctrl+Shift+S thus gives "file saved" before "toast Saved".
        out = changes(before, seen(guard)) + out;
        for (Toast* toast : toasts() - earlier) {
            // What follows "Saved: " differs from save to save, so such a toast is cut down to
            // "Saved"; other toasts are compared in full.
            const QString text = toast->shown_text();
            out << QStringLiteral("toast ") +
                       (text.startsWith(QLatin1String("Saved: ")) ? QStringLiteral("Saved") : text);
        }
        // An image is looked for first, and text is read only when there is none, so one press
        // reports at most one clipboard entry.
        if (!read_clipboard_png().isNull()) {
            out << QStringLiteral("clipboard image");
        } else if (const QString text = QString::fromUtf8(read_clipboard(QStringLiteral("UTF8_STRING")));
                   text != marker) {
            out << QStringLiteral("clipboard ") + text;
        }
        return out;
    }

    // Null until SetUp has run.
    ToolSettingsManager* settings = nullptr;
    // Removed with its files when the fixture is destroyed, which is after TearDown has dropped
    // the override that points to it.
    QTemporaryDir saves;
    int presses_ = 0;
};

struct KeyRow {
    Mode mode;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    // What press() must return, complete and in its order; an empty list demands that nothing
    // readable changed.
    QStringList did;
};

const Qt::KeyboardModifiers NONE = Qt::NoModifier;
const Qt::KeyboardModifiers CTRL = Qt::ControlModifier;
const Qt::KeyboardModifiers CTRL_SHIFT = Qt::ControlModifier | Qt::ShiftModifier;

TEST_F(PinKeys, EveryKeyDoesWhatItsHandlerRunsInEachMode)
{
    const QString saved = QStringLiteral("file saved");
    const QString dialog = QStringLiteral("dialog velqa::SaveImageDialog");
    const QString no_target = QStringLiteral("toast Add an upload target in Settings first");
    const QString text_copied = QStringLiteral("indicator Text copied");
    const QString clipboard_text = QStringLiteral("clipboard ") + RECOGNISED;
    // Each row gets a pin of its own, so rows do not build on each other. The zoom figures start
    // from 50 %, and undo and redo from one step done out of two.
    const KeyRow rows[] = {
        // Showing its image: the shared keys, "+" and "-", then the normal handler's own.
        {Mode::Showing, Qt::Key_C, CTRL, {"clipboard image"}},
        {Mode::Showing, Qt::Key_C, CTRL_SHIFT, {text_copied, clipboard_text}},
        {Mode::Showing, Qt::Key_S, CTRL, {dialog}},
        {Mode::Showing, Qt::Key_S, CTRL_SHIFT, {saved, "toast Saved"}},
        {Mode::Showing, Qt::Key_U, CTRL, {no_target}},
        {Mode::Showing, Qt::Key_Space, NONE, {"toolbar"}},
        {Mode::Showing, Qt::Key_0, CTRL, {"zoom 100", "indicator 100%"}},
        {Mode::Showing, Qt::Key_Z, CTRL, {"undo"}},
        {Mode::Showing, Qt::Key_Y, CTRL, {"redo"}},
        {Mode::Showing, Qt::Key_Plus, NONE, {"zoom 60", "indicator 60%"}},
        {Mode::Showing, Qt::Key_Minus, NONE, {"zoom 40", "indicator 40%"}},
        {Mode::Showing, Qt::Key_L, NONE, {"lock", "indicator Locked, right-click to unlock"}},
        {Mode::Showing, Qt::Key_H, NONE, {"annotations hidden", "indicator Annotations hidden"}},
        {Mode::Showing, Qt::Key_R, NONE, {"thumbnail"}},
        {Mode::Showing, Qt::Key_T, NONE, {"pin opened"}},
        {Mode::Showing, Qt::Key_P, NONE, {"indicator Text selection off"}},
        {Mode::Showing, Qt::Key_Escape, NONE, {"closed"}},
        {Mode::Showing, Qt::Key_Delete, NONE, {}},
        {Mode::Showing, Qt::Key_M, NONE, {}},
        // Drawing: the shared keys, Escape, Delete and the tools; the normal handler's keys are
        // the tools' letters here or nothing.
        {Mode::Drawing, Qt::Key_C, CTRL, {"clipboard image"}},
        {Mode::Drawing, Qt::Key_C, CTRL_SHIFT, {text_copied, clipboard_text}},
        {Mode::Drawing, Qt::Key_S, CTRL, {dialog}},
        {Mode::Drawing, Qt::Key_S, CTRL_SHIFT, {saved, "toast Saved"}},
        {Mode::Drawing, Qt::Key_U, CTRL, {no_target}},
        {Mode::Drawing, Qt::Key_Space, NONE, {"toolbar", "drawing", "tool "}},
        {Mode::Drawing, Qt::Key_0, CTRL, {"zoom 100", "indicator 100%"}},
        {Mode::Drawing, Qt::Key_Z, CTRL, {"undo"}},
        {Mode::Drawing, Qt::Key_Y, CTRL, {"redo"}},
        {Mode::Drawing, Qt::Key_Plus, NONE, {}},
        {Mode::Drawing, Qt::Key_L, NONE, {}},
        {Mode::Drawing, Qt::Key_H, NONE, {}},
        {Mode::Drawing, Qt::Key_R, NONE, {"tool rect"}},
        {Mode::Drawing, Qt::Key_T, NONE, {"tool text"}},
        {Mode::Drawing, Qt::Key_P, NONE, {"tool pen"}},
        {Mode::Drawing, Qt::Key_E, NONE, {"tool eraser"}},
        {Mode::Drawing, Qt::Key_Escape, NONE, {"drawing", "tool "}},
        {Mode::Drawing, Qt::Key_Delete, NONE, {"new step", "item deleted"}},
        // A thumbnail keeps its size and its undo steps, and selects and recognises no text.
        {Mode::Thumbnail, Qt::Key_S, CTRL_SHIFT, {saved, "toast Saved"}},
        {Mode::Thumbnail, Qt::Key_U, CTRL, {no_target}},
        {Mode::Thumbnail, Qt::Key_Space, NONE, {}},
        {Mode::Thumbnail, Qt::Key_0, CTRL, {}},
        {Mode::Thumbnail, Qt::Key_Z, CTRL, {}},
        {Mode::Thumbnail, Qt::Key_Y, CTRL, {}},
        {Mode::Thumbnail, Qt::Key_Plus, NONE, {}},
        {Mode::Thumbnail, Qt::Key_H, NONE, {"annotations hidden", "indicator Annotations hidden"}},
        {Mode::Thumbnail, Qt::Key_R, NONE, {"thumbnail"}},
        {Mode::Thumbnail, Qt::Key_T, NONE, {}},
        {Mode::Thumbnail, Qt::Key_P, NONE, {}},
        {Mode::Thumbnail, Qt::Key_Escape, NONE, {"closed"}},
    };
    for (const KeyRow& row : rows) {
        // Names the mode and the key in the failure message, as all rows share the same check.
        SCOPED_TRACE(std::string(mode_name(row.mode)) + ": " +
                     QKeySequence(row.key | row.modifiers).toString().toStdString());
        PinWindow* p = pin(row.mode);
        EXPECT_EQ(press(p, row.key, row.modifiers), row.did);
        // Closes all pins, including the one that the T key opens beside the first.
        PinManager::instance()->close_all();
        // Fatal, so that no further row starts with pins left over from this one.
        ASSERT_TRUE(wait_until([] { return PinManager::instance()->live_pins().isEmpty(); }));
    }
}

TEST_F(PinKeys, AClickThroughPinTakesNoKeyEvenWithTheFocus)
{
    // The rows above show that each of these does something to a pin in the Showing mode, so an
    // empty result here is due to click-through alone. One pin serves for all five, as none may
    // change it.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{Qt::Key_C, CTRL}, {Qt::Key_Z, CTRL}, {Qt::Key_Plus, NONE}, {Qt::Key_L, NONE}, {Qt::Key_Escape, NONE}};
    PinWindow* p = pin(Mode::Showing);
    p->set_click_through(true);
    for (const auto& k : keys) {
        SCOPED_TRACE(QKeySequence(k.key | k.modifiers).toString().toStdString());
        EXPECT_EQ(press(p, k.key, k.modifiers), QStringList());
    }
}

// The ids bound to one key in the order their handler tries them, with what each does: every
// press runs only the first id still bound.
struct Step {
    QString id;
    QStringList did;
};

TEST_F(PinKeys, KeysBoundTogetherRunInTheirHandlersOrder)
{
    // Paired by position with the ids in shared below. The loop runs over the length of shared, so
    // an entry added to or moved in one list needs the same in the other.
    const QStringList shared_did[] = {
        {"clipboard image"},
        {"indicator Text copied", QStringLiteral("clipboard ") + RECOGNISED},
        {"dialog velqa::SaveImageDialog"},
        {"file saved", "toast Saved"},
        {"toast Add an upload target in Settings first"},
        {"toolbar"},
        {"zoom 100", "indicator 100%"},
        {"undo"},
        {"redo"},
    };
    const char* const shared[] = {"inapp_copy_pin",       "inapp_copy_pin_text", "inapp_save",
                                  "inapp_quick_save",     "inapp_upload",        "inapp_toggle_toolbar",
                                  "inapp_pin_reset_size", "inapp_undo",          "inapp_redo"};
    std::vector<Step> showing;
    std::vector<Step> drawing;
    for (std::size_t i = 0; i < std::size(shared); ++i) {
        showing.push_back({QString::fromLatin1(shared[i]), shared_did[i]});
        drawing.push_back({QString::fromLatin1(shared[i]), shared_did[i]});
    }
    // Index 5 is inapp_toggle_toolbar. While drawing, hiding the toolbar also ends drawing and
    // leaves no tool, so its result differs from the shared one.
    drawing[5].did = {"toolbar", "drawing", "tool "};
    // The normal handler's own keys follow the nine shared ones; the order of this list is the
    // order being tested.
    for (const Step& own : {Step{"inapp_pin_lock", {"lock", "indicator Locked, right-click to unlock"}},
                            Step{"inapp_pin_hide_annotations", {"annotations hidden", "indicator Annotations hidden"}},
                            Step{"inapp_thumbnail", {"thumbnail"}}, Step{"inapp_pin_text_mode", {"pin opened"}},
                            Step{"inapp_pin_text_selection", {"indicator Text selection off"}}})
        showing.push_back(own);
    drawing.push_back({"inapp_delete", {"new step", "item deleted"}});
    // The highlighter is left out because pin() has already made it current, so picking it would
    // show no change. The empty results are filled in by the loop below.
    for (const ToolShortcutSpec& tool : annotation_tool_shortcut_specs())
        if (tool.tool != QLatin1String("highlighter"))
            drawing.push_back({tool.settings_key, {}});
    // A tool's step is the tool it picks; the cursor ends drawing and leaves no tool current.
    for (Step& step : drawing)
        for (const ToolShortcutSpec& tool : annotation_tool_shortcut_specs())
            if (tool.settings_key == step.id)
                step.did = tool.tool == QLatin1String("cursor") ? QStringList{"drawing", "tool "}
                                                                : QStringList{QStringLiteral("tool ") + tool.tool};

    for (const auto& [mode, steps] : {std::pair{Mode::Showing, showing}, std::pair{Mode::Drawing, drawing}}) {
        // Steps before first are unbound and the rest all hold F9, so the key must run step first.
        // With first at 2, both copy keys are unbound and F9 opens the save dialog, although quick
        // save and the others wait behind it.
        for (std::size_t first = 0; first < steps.size(); ++first) {
            SCOPED_TRACE(std::string(mode_name(mode)) + ": " + steps[first].id.toStdString());
            for (std::size_t i = 0; i < steps.size(); ++i)
                settings->set_value(steps[i].id, i < first ? QString() : QStringLiteral("f9"));
            // Needed after each round of changes, since set_value alone does not hand the keys to
            // the controller.
            reload();
            PinWindow* p = pin(mode);
            EXPECT_EQ(press(p, Qt::Key_F9), steps[first].did);
            PinManager::instance()->close_all();
            ASSERT_TRUE(wait_until([] { return PinManager::instance()->live_pins().isEmpty(); }));
        }
        // The last round leaves the ids of this mode empty or on F9. Restoring the defaults keeps
        // them from carrying over into the next mode, whose list of ids is a different one.
        defaults();
        reload();
    }
}

} // namespace velqa::test::pin_keys
