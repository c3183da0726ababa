// The capture editor on the test desktop with its two monitors, driven by the real pointer:
// it lies over both monitors, shows the frozen picture pixel for pixel, a drag selects, a double click copies exactly
// the selected pixels (read back by another client), a right click closes, the keyboard goes back to the window that
// had it, typing into a text annotation keeps every letter, Shift and Esc included, and the window kept between
// sessions shows each session's own picture with nothing left of the one before; Ctrl+S and Ctrl+Shift+S save while a
// text is typed, the text committed first; after a click outside a text its letters are the editor's keys again.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/selection_model.h"
#include "canvas/tools/tool_controller.h"
#include "core/background_tasks.h"
#include "save/image_delivery.h"
#include "screenshot/editor_surface.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/screenshot/save_dialog_answer.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QGraphicsTextItem>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace velqa::test {
namespace {

// Every pixel tells its desktop position, so any offset or scaling shows in the copy.
QImage known_picture(const QRect& desktop)
{
    QImage image(desktop.size(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = qRgb(x % 251, y % 241, (x / 251 + 7 * (y / 241)) % 256);
    }
    return image;
}

class EditorOnDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ToolSettingsManager* settings = settings_store();
        settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        settings->set_value(QStringLiteral("smart_selection"), false);
        desktop = virtual_desktop_geometry();
        picture = known_picture(desktop);
    }

    void open(EditorSurface* surface = nullptr, const QImage& shown = {}, const QRect& area = {})
    {
        window = new ScreenshotWindow(settings_store(), shown.isNull() ? picture : shown,
                                      QRectF(area.isNull() ? desktop : area), {}, surface);
        ended = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
        ASSERT_TRUE(wait_until([&] { return window->isVisible() && window->window()->windowHandle()->isExposed(); }));
    }

    void TearDown() override { delete window.data(); }

    void drag(QPoint from, QPoint to)
    {
        input.move_to(from.x(), from.y());
        input.sync();
        input.button(1, true);
        for (int i = 1; i <= 8; ++i) {
            const QPoint p = from + (to - from) * i / 8;
            input.move_to(p.x(), p.y());
            input.sync();
            wait_until([&] { return QCursor::pos() == p; }, 2000);
        }
        input.button(1, false);
        input.sync();
    }

    void double_click(QPoint at)
    {
        input.move_to(at.x(), at.y());
        for (int i = 0; i < 2; ++i) {
            input.button(1, true);
            input.button(1, false);
        }
        input.sync();
    }

    // Opens the editor, selects a region, chooses the text tool by its letter and clicks inside the
    // selection: the text the click made, being typed into (null when it did not open).
    QGraphicsTextItem* open_a_text()
    {
        open();
        const QRect first = QGuiApplication::screens()[0]->geometry();
        from = first.topLeft() + QPoint(100, 100);
        drag(from, from + QPoint(400, 250));
        SelectionModel* model = window->scene()->selection_model();
        if (!wait_until([&] { return model->is_confirmed(); }))
            return nullptr;
        input.tap(XK_t);
        input.sync();
        if (!wait_until([&] { return window->scene()->tool_controller()->current_tool_id() == "text"; }))
            return nullptr;
        input.move_to(from.x() + 60, from.y() + 60);
        input.button(1, true);
        input.button(1, false);
        input.sync();
        if (!wait_until([&] { return window->view()->editing_text_item() != nullptr; }))
            return nullptr;
        return window->view()->editing_text_item();
    }

    void type_test(QGraphicsTextItem* text)
    {
        input.key(XK_Shift_L, true);
        input.tap(XK_t);
        input.key(XK_Shift_L, false);
        for (const std::uint32_t letter : {XK_e, XK_s, XK_t})
            input.tap(letter);
        input.sync();
        wait_until([&] { return text->toPlainText() == QStringLiteral("Test"); });
    }

    X11Driver input;
    QPoint from;
    QRect desktop;
    QImage picture;
    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> ended;
};

TEST_F(EditorOnDesktop, CoversBothMonitorsAndCopiesADragAcrossThemExactly)
{
    ASSERT_GE(QGuiApplication::screens().size(), 2) << "the test desktop has two monitors";
    open();
    EXPECT_EQ(window->window()->geometry(), desktop);

    // From the first monitor into the second.
    const QRect first = QGuiApplication::screens()[0]->geometry();
    const QPoint from(first.right() - 60, first.top() + 40);
    const QPoint to(first.right() + 41, first.top() + 90);
    drag(from, to);
    SelectionModel* model = window->scene()->selection_model();
    ASSERT_TRUE(wait_until([&] { return model->is_confirmed(); }));
    const QRect selected(from - desktop.topLeft(), to - desktop.topLeft());
    EXPECT_EQ(model->rect(), QRectF(selected.translated(desktop.topLeft())));

    double_click(from + QPoint(30, 20));
    ASSERT_TRUE(wait_until([&] { return ended->count() == 1; }));
    ASSERT_TRUE(wait_for_clipboard_writes(10.0));
    const QImage copied = test::read_clipboard_png();
    ASSERT_EQ(copied.size(), selected.size());
    EXPECT_EQ(copied, picture.copy(selected));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ended->count(), 1);
}

// What another client reads of the screen in rect (desktop coordinates), as RGB32.
QImage read_screen(const X11Driver& input, const QRect& rect)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        input.connection(),
        xcb_get_image(input.connection(), XCB_IMAGE_FORMAT_Z_PIXMAP, input.root(), static_cast<int16_t>(rect.x()),
                      static_cast<int16_t>(rect.y()), static_cast<uint16_t>(rect.width()),
                      static_cast<uint16_t>(rect.height()), ~0u),
        nullptr);
    if (!reply)
        return {};
    QImage image;
    if (xcb_get_image_data_length(reply) == rect.width() * rect.height() * 4)
        image = QImage(xcb_get_image_data(reply), rect.width(), rect.height(), rect.width() * 4, QImage::Format_RGB32)
                    .copy();
    std::free(reply);
    return image;
}

// Inside a confirmed selection nothing dims or covers the capture: the screen shows the frozen
// picture there exactly, on the editor's first frames as on later ones.
TEST_F(EditorOnDesktop, ShowsTheFrozenPictureExactlyInsideTheSelection)
{
    const QRect first = QGuiApplication::screens()[0]->geometry();
    input.move_to(first.right() - 20, first.bottom() - 20);
    input.sync();
    open();
    const QRect selected(first.left() + 200, first.top() + 150, 400, 260);
    window->scene()->confirm_selection(QRectF(selected));
    // Away from the frame and its handles.
    const QRect inside = selected.adjusted(12, 12, -12, -12);
    const QImage expected = picture.copy(inside.translated(-desktop.topLeft()));
    QImage shown;
    EXPECT_TRUE(wait_until(
        [&] {
            shown = read_screen(input, inside);
            return shown == expected;
        },
        5000))
        << "the screen differs from the picture inside the selection";
}

TEST_F(EditorOnDesktop, RightClickClosesAndTheKeyboardGoesBack)
{
    ProbeWindow probe(desktop.left() + 20, desktop.top() + 20, 200, 120);
    probe.focus();
    ASSERT_TRUE(probe.has_focus());
    open();
    ASSERT_TRUE(wait_until([&] { return !probe.has_focus(); })) << "the editor takes the keyboard";
    input.move_to(desktop.left() + 300, desktop.top() + 300);
    input.button(3, true);
    input.button(3, false);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return ended->count() == 1; }));
    EXPECT_TRUE(wait_until([&] { return probe.has_focus(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ended->count(), 1);
}

TEST_F(EditorOnDesktop, TypingACapitalIntoATextAnnotationKeepsTheEditorAndTheText)
{
    QGraphicsTextItem* text = open_a_text();
    ASSERT_NE(text, nullptr);
    type_test(text);
    ASSERT_EQ(text->toPlainText(), QStringLiteral("Test"));
    EXPECT_EQ(ended->count(), 0) << "shift+t and t went to the text";

    input.tap(XK_Escape);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return window->view()->editing_text_item() == nullptr; }));
    EXPECT_EQ(ended->count(), 0) << "Esc ended the typing only";
    EXPECT_TRUE(window->isVisible());
    input.tap(XK_Escape);
    input.sync();
    EXPECT_TRUE(wait_until([&] { return ended->count() == 1; }));
}

// A click outside the text being typed ends it, as the editor's Esc would: a typed text is kept
// as an item, an empty one leaves nothing behind, and the letters that follow are the editor's
// keys again (r chooses the rectangle at once), so the next drag draws with that tool.
TEST_F(EditorOnDesktop, AClickOutsideATextEndsItAndTheLettersAfterItAreTheEditorsKeys)
{
    for (const bool typed : {true, false}) {
        SCOPED_TRACE(typed ? "a typed text" : "an empty text");
        QPointer<QGraphicsTextItem> first = open_a_text();
        ASSERT_FALSE(first.isNull());
        if (typed) {
            type_test(first);
            ASSERT_EQ(first->toPlainText(), QStringLiteral("Test"));
        }
        ToolController* tools = window->scene()->tool_controller();
        CommandUndoStack* stack = window->scene()->undo_stack();

        const QPoint outside = from + QPoint(300, 180);
        input.move_to(outside.x(), outside.y());
        input.button(1, true);
        input.button(1, false);
        input.sync();
        ASSERT_TRUE(wait_until([&] { return window->view()->editing_text_item() == nullptr; }));
        if (typed) {
            ASSERT_FALSE(first.isNull());
            EXPECT_EQ(first->toPlainText(), QStringLiteral("Test"));
            EXPECT_EQ(first->textInteractionFlags(), Qt::NoTextInteraction) << "the text was committed";
            EXPECT_EQ(stack->count(), 1) << "its Add Item step";
        } else {
            EXPECT_TRUE(wait_until([&] { return first.isNull() || first->scene() == nullptr; }))
                << "the empty text was left behind";
            EXPECT_EQ(stack->count(), 0);
        }

        input.tap(XK_r);
        input.sync();
        ASSERT_TRUE(wait_until([&] { return tools->current_tool_id() == QStringLiteral("rect"); }))
            << "r right after the click chose no tool: " << tools->current_tool_id().toStdString();
        const int before = stack->count();
        drag(from + QPoint(150, 120), from + QPoint(250, 200)); // clear of the text at (60, 60)
        ASSERT_TRUE(wait_until([&] { return stack->count() == before + 1; })) << "the drag drew nothing";
        EXPECT_EQ(window->view()->editing_text_item(), nullptr) << "the drag opened a text";
        int texts = 0;
        for (QGraphicsItem* item : window->scene()->items())
            texts += dynamic_cast<QGraphicsTextItem*>(item) &&
                     static_cast<QGraphicsTextItem*>(item)->toPlainText().isEmpty();
        EXPECT_EQ(texts, 0) << "an empty text box was left";
        EXPECT_EQ(ended->count(), 0);
        delete window.data(); // the next case opens an editor of its own
    }
}

// The saving keys save while a text is typed, as the toolbar's save button does: the text is
// committed first and is in the picture.
TEST_F(EditorOnDesktop, SavingKeysSaveWhileATextIsTypedWithTheTextCommitted)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    settings->set_save_path_override(folder.path());

    // Ctrl+S: the save dialog opens over the editor; cancelled, it leaves the text committed.
    {
        QGraphicsTextItem* text = open_a_text();
        ASSERT_NE(text, nullptr);
        type_test(text);
        SaveDialogAnswer cancel([](SaveImageDialog* dialog) { dialog->reject(); });
        input.chord({XK_Control_L}, XK_s);
        ASSERT_TRUE(wait_until([&] { return cancel.opened == 1; })) << "Ctrl+S opened no save dialog";
        EXPECT_TRUE(wait_until([&] { return window->view()->editing_text_item() == nullptr; }));
        EXPECT_EQ(text->toPlainText(), QStringLiteral("Test"));
        EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction) << "the text was committed";
        EXPECT_EQ(window->scene()->undo_stack()->count(), 1) << "its Add Item step";
        EXPECT_EQ(ended->count(), 0) << "a cancelled save ends nothing";
        delete window.data();
    }

    // Ctrl+Shift+S: the quick save writes the picture with the text and ends the capture.
    {
        QGraphicsTextItem* text = open_a_text();
        ASSERT_NE(text, nullptr);
        type_test(text);
        const QRect selected = window->scene()->selection_model()->rect().toRect().translated(-desktop.topLeft());
        input.chord({XK_Control_L, XK_Shift_L}, XK_s);
        ASSERT_TRUE(wait_until([&] { return ended->count() == 1; })) << "Ctrl+Shift+S did not save";
        // Until the save's task has ended: the picture shows before it lets go of its temporary
        // file and the name's reservation, which must not vanish under the folder's removal.
        ASSERT_TRUE(wait_until(
            [&] { return !QDir(folder.path()).entryList(QDir::Files).isEmpty() && !background_tasks_running(); },
            10000));
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join(' ').toStdString();
        const QImage saved = QImage(folder.filePath(files[0])).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(saved.size(), selected.size());
        EXPECT_NE(saved, picture.copy(selected)) << "the text is in the saved picture";
    }
    settings->set_save_path_override(QString());
}

// One window for every session, as the resident keeps it: the second session shows its own
// picture exactly over the desktop of its time (here the first monitor alone, as after a monitor
// went), and starts with no selection, tool, annotation or undo step of the first.
TEST_F(EditorOnDesktop, AKeptWindowStartsEachSessionCleanOverItsOwnPicture)
{
    ASSERT_GE(QGuiApplication::screens().size(), 2) << "the test desktop has two monitors";
    const QRect first = QGuiApplication::screens()[0]->geometry();
    auto kept = std::make_unique<EditorSurface>();
    EditorSurface& surface = *kept;
    surface.prepare(desktop);
    const WId native = surface.winId();
    QImage second_picture = known_picture(first).mirrored(true, false);

    open(&surface);
    ASSERT_EQ(window->window(), &surface);
    EXPECT_EQ(surface.geometry(), desktop);
    const qsizetype fresh_items = window->scene()->items().size();
    const QString fresh_tool = window->scene()->tool_controller()->current_tool_id();
    const QPoint from = first.topLeft() + QPoint(100, 100);
    drag(from, from + QPoint(400, 250));
    ASSERT_TRUE(wait_until([&] { return window->scene()->selection_model()->is_confirmed(); }));
    input.tap(XK_r);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return window->scene()->tool_controller()->current_tool_id() == "rect"; }));
    drag(from + QPoint(40, 40), from + QPoint(200, 150));
    ASSERT_TRUE(wait_until([&] { return window->scene()->undo_stack()->count() > 0; })) << "a rectangle was drawn";
    window->close_session();
    ASSERT_TRUE(wait_until([&] { return ended->count() == 1; }));
    EXPECT_FALSE(surface.isVisible()) << "the kept window hides with its session";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(window.isNull());

    open(&surface, second_picture, first);
    EXPECT_EQ(surface.winId(), native) << "the same native window";
    EXPECT_EQ(surface.geometry(), first) << "the window follows the desktop";
    EXPECT_EQ(window->geometry(), QRect(QPoint(0, 0), first.size()));
    EXPECT_FALSE(window->scene()->selection_model()->is_confirmed());
    EXPECT_EQ(window->scene()->undo_stack()->count(), 0);
    EXPECT_EQ(window->scene()->items().size(), fresh_items);
    EXPECT_EQ(window->scene()->tool_controller()->current_tool_id(), fresh_tool);
    const QRect selected(first.left() + 200, first.top() + 150, 400, 260);
    window->scene()->confirm_selection(QRectF(selected));
    const QRect inside = selected.adjusted(12, 12, -12, -12);
    const QImage expected = second_picture.copy(inside.translated(-first.topLeft()));
    EXPECT_TRUE(wait_until([&] { return read_screen(input, inside) == expected; }, 5000))
        << "the screen differs from the second session's picture";
    input.tap(XK_Escape);
    input.sync();
    EXPECT_TRUE(wait_until([&] { return ended->count() == 1; }));
    EXPECT_FALSE(surface.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The program ending while a session runs takes the session down with the window, once.
    open(&surface);
    kept.reset();
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(ended->count(), 1);
}

} // namespace
} // namespace velqa::test
