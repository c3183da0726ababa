// Selecting recognised text on a pin with the real mouse: a pin of rendered text is recognised
// in the background, a drag over its text layer selects exactly the dragged words, the copy key
// puts them on the clipboard, a double click takes a word, a third click its line, and a press
// beside the text clears the selection and drags the pin as before.
#include "canvas/canvas_view.h"
#include "ocr/model_locations.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "recognition/pin_text_selection.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/painted.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "tests/support/x11_windows.h"
#include "translation_ui/smart_translation_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <utility>

#include <X11/keysym.h>
#include <gtest/gtest.h>

namespace velqa::test {
namespace {

class PinSelection : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        settings_store()->set_value(QStringLiteral("ocr_enabled"), true);
        set_models_dir_override(installed_models_dir());
        RecognizeThread::set_service({[] { return true; },
                                      [this](const QImage& image, const std::atomic<bool>* cancel) {
                                          return service->run_recognition(image, cancel);
                                      },
                                      {}});
        const QImage page = render_page({QStringLiteral("Hello World"), QStringLiteral("今天天气很好")}, 520, 170, 40);
        pin = PinManager::instance()->create_pin(page, QPoint(300, 300), settings_store());
        ASSERT_TRUE(wait_until([&] { return pin->context().ocr->has_text() && pin->isVisible(); }, 60000));
        // Every point the tests press at is reckoned from where Qt has the pin.
        ASSERT_TRUE(wait_placed(pin)) << places_seen(pin);
        selection = pin->context().ocr->selection();
        ASSERT_NE(selection, nullptr);
        pin->context().view->viewport()->installEventFilter(&releases);
    }
    void TearDown() override
    {
        driver.button(1, false);
        driver.button(2, false);
        settings_store()->set_value(QStringLiteral("mouse_pin_copy_text"), QString());
        PinManager::instance()->close_all();
        RecognizeThread::stop_all(30000);
        RecognizeThread::set_service({});
        set_models_dir_override({});
    }

    const OcrTextLayout& layout() const { return selection->layout(); }

    // The block whose text (without spaces) holds the word, and the word's first code point.
    std::pair<int, int> find_word(const QString& word) const
    {
        for (int b = 0; b < int(layout().blocks.size()); ++b) {
            const int at = layout().blocks[b].text.indexOf(word);
            if (at >= 0)
                return {b, int(layout().blocks[b].text.left(at).toUcs4().size())};
        }
        return {-1, -1};
    }

    // The screen point at a frame position of a block (x along the line, mid-height).
    QPoint screen_at(int block, double x) const
    {
        const OcrTextBlock& b = layout().blocks[block];
        const QPointF scene = b.frame.to_image().map(QPointF(x, b.frame.height / 2));
        CanvasView* view = pin->context().view;
        return view->viewport()->mapToGlobal(view->mapFromScene(scene));
    }

    // Across the characters [first, first + count): from between the first's start and centre
    // to between the last's centre and end.
    void drag_over(int block, int first, int count)
    {
        const OcrTextBlock& b = layout().blocks[block];
        const int last = first + count - 1;
        move(screen_at(block, (b.char_left[first] + b.char_center[first]) / 2));
        driver.button(1, true);
        for (const double t : {0.3, 0.6, 1.0}) {
            const double from = (b.char_left[first] + b.char_center[first]) / 2;
            const double to = (b.char_center[last] + b.char_right[last]) / 2;
            move(screen_at(block, from + (to - from) * t));
        }
        driver.button(1, false);
        driver.sync();
    }

    void move(QPoint global)
    {
        driver.move_to(global.x(), global.y());
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return QCursor::pos() == global; }, 5000));
        QApplication::processEvents();
    }

    // Waits until the pin has the click: the window manager takes a press to focus the pin and
    // hands it on, and a second click sent before that is done can be lost on the way.
    void click(QPoint global)
    {
        move(global);
        const int before = releases.count;
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return releases.count > before; }, 5000));
    }

    QString copied()
    {
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(pin->context().view, Qt::Key_C, Qt::ControlModifier);
        return QString::fromUtf8(read_clipboard(QStringLiteral("UTF8_STRING")));
    }

    // Counts the releases that reach the view.
    struct ReleaseCounter : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::MouseButtonRelease)
                ++count;
            return false;
        }
    };

    X11Driver driver;
    TestService service;
    ReleaseCounter releases;
    PinWindow* pin = nullptr;
    PinTextSelection* selection = nullptr;
};

TEST_F(PinSelection, ADragOverTheTextSelectsAndCopiesExactlyTheDraggedWords)
{
    const struct {
        QString word;
    } cases[] = {{QStringLiteral("World")}, {QStringLiteral("天气")}, {QStringLiteral("Hello")}};
    const QPoint start = pin->pos();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word.toStdString());
        const auto [block, first] = find_word(c.word);
        ASSERT_GE(block, 0) << layout().full_text(QStringLiteral("|")).toStdString();
        drag_over(block, first, int(c.word.toUcs4().size()));
        ASSERT_TRUE(wait_until([&] { return layout().selected_text() == c.word; }, 5000))
            << layout().selected_text().toStdString();
        EXPECT_EQ(copied(), c.word);
        EXPECT_EQ(pin->pos(), start) << "a drag over text does not move the pin";
    }
}

// Stands in for the selected-text translation: records what it is given, or fails.
struct RecordingTranslator : SelectionTranslator {
    QStringList given;
    bool fail = false;
    void translate_selection(const QString& text) override
    {
        if (fail)
            throw std::runtime_error("no engine");
        given << text;
    }
};

TEST_F(PinSelection, TheTranslationHotkeyTranslatesTheSelectedTextInsteadOfCapturing)
{
    const auto [block, first] = find_word(QStringLiteral("World"));
    ASSERT_GE(block, 0) << layout().full_text(QStringLiteral("|")).toStdString();
    drag_over(block, first, 5);
    ASSERT_TRUE(wait_until([&] { return layout().selected_text() == QStringLiteral("World"); }, 5000));
    PinHandlerBase* handler = PinShortcutController::instance()->normal_handler();
    RecordingTranslator translator;
    int captures = 0;
    const std::function<void()> translation = SelectionTranslationHotkey{&translator, [&] { ++captures; }};
    const std::function<void()> other = [&] { ++captures; };

    EXPECT_TRUE(handler->handle_hotkey(1, translation));
    EXPECT_EQ(translator.given, QStringList{QStringLiteral("World")});
    EXPECT_FALSE(handler->handle_hotkey(2, other));
    translator.fail = true;
    EXPECT_FALSE(handler->handle_hotkey(1, translation)) << "a failing translator lets the capture run";
    translator.fail = false;
    selection->clear_selection();
    EXPECT_FALSE(handler->handle_hotkey(1, translation)) << "without a selection the hotkey captures";
    EXPECT_EQ(translator.given.size(), 1);
    EXPECT_EQ(captures, 0); // the handler never runs the action itself
}

TEST_F(PinSelection, ADoubleClickTakesAWordAThirdClickTheLineAndAPressBesideClears)
{
    const auto [block, first] = find_word(QStringLiteral("天气"));
    ASSERT_GE(block, 0);
    const OcrTextBlock& b = layout().blocks[block];
    const QPoint on_word = screen_at(block, b.char_center[first]);
    click(on_word);
    click(on_word);
    ASSERT_TRUE(wait_until([&] { return layout().has_selection(); }, 5000));
    EXPECT_EQ(layout().selected_text(), QStringLiteral("天气"));
    click(on_word);
    ASSERT_TRUE(wait_until([&] { return layout().selected_text() == b.text; }, 5000));
    EXPECT_EQ(pin->context().view->viewport()->cursor().shape(), Qt::IBeamCursor);

    // Beside the text: the selection goes, the arrow comes back and the pin is dragged.
    const QPoint start = pin->pos();
    const QPoint beside = pin->mapToGlobal(QPoint(pin->width() - 60, pin->height() / 2));
    move(beside);
    driver.button(1, true);
    move(beside + QPoint(40, 30));
    driver.button(1, false);
    driver.sync();
    EXPECT_TRUE(wait_until([&] { return pin->pos() == start + QPoint(40, 30); }, 5000)) << pin->pos().x();
    EXPECT_FALSE(layout().has_selection());
    EXPECT_EQ(copied(), QString()) << "with nothing selected the copy key copies the image";
}

TEST_F(PinSelection, EscapeFirstClearsTheSelectionAndOnlyTheNextOneClosesThePin)
{
    const auto [block, first] = find_word(QStringLiteral("World"));
    ASSERT_GE(block, 0) << layout().full_text(QStringLiteral("|")).toStdString();
    drag_over(block, first, 5);
    ASSERT_TRUE(wait_until([&] { return layout().selected_text() == QStringLiteral("World"); }, 5000));
    QPointer<PinWindow> guard(pin);
    QTest::keyClick(pin->context().view, Qt::Key_Escape);
    EXPECT_FALSE(layout().has_selection());
    ASSERT_TRUE(guard && !pin->context().modes.closing) << "the pin and its annotations stay";
    QTest::keyClick(pin->context().view, Qt::Key_Escape);
    EXPECT_TRUE(!guard || pin->context().modes.closing);
}

// The user's "Copy Selected Text" mouse action, bound to the middle button.
TEST_F(PinSelection, TheCopySelectedTextClickCopiesTheSelectionAndPassesOnWithoutOne)
{
    settings_store()->set_value(QStringLiteral("mouse_pin_copy_text"), QStringLiteral("middle"));
    const auto [block, first] = find_word(QStringLiteral("World"));
    ASSERT_GE(block, 0) << layout().full_text(QStringLiteral("|")).toStdString();
    const QPoint beside = pin->mapToGlobal(QPoint(pin->width() - 60, pin->height() / 2));
    const auto middle_click = [&] {
        move(beside);
        const int before = releases.count;
        driver.button(2, true);
        driver.button(2, false);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return releases.count > before; }, 5000));
    };

    QGuiApplication::clipboard()->setText(QStringLiteral("untouched"));
    middle_click();
    EXPECT_EQ(QString::fromUtf8(read_clipboard(QStringLiteral("UTF8_STRING"))), QStringLiteral("untouched"));

    drag_over(block, first, 5);
    ASSERT_TRUE(wait_until([&] { return layout().selected_text() == QStringLiteral("World"); }, 5000));
    middle_click();
    EXPECT_EQ(QString::fromUtf8(read_clipboard(QStringLiteral("UTF8_STRING"))), QStringLiteral("World"));
    EXPECT_TRUE(layout().has_selection()) << "copying keeps the selection";
}

// Where two pictures differ, over the part both cover.
QRect changed_between(const QImage& a, const QImage& b)
{
    QRect changed;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                changed |= QRect(x, y, 1, 1);
    return changed;
}

// The pin's pixels on the screen once they are its own drawing. Its paint and the compositor's
// frame after it are not enough: the window manager may carry out a size the pin asked for
// earlier (a thumbnail's, left at once) after the pin has painted at its full size again, and
// the screen then shows the old drawing until the pin is exposed and paints once more.
QImage presented_pixels(QWidget& window)
{
    QImage shown;
    QImage own;
    const bool same = velqa::test::wait_until([&] {
        velqa::test::wait_presented(&window, 5000);
        const QRect g = window.frameGeometry();
        shown = QGuiApplication::primaryScreen()->grabWindow(0, g.x(), g.y(), g.width(), g.height()).toImage();
        own = window.grab().toImage();
        return shown.size() == own.size() && changed_between(shown, own).isEmpty();
    });
    const QRect off = changed_between(shown, own);
    EXPECT_TRUE(same) << "the screen differs from the pin's drawing at " << off.x() << "," << off.y() << " "
                      << off.width() << "x" << off.height();
    return shown;
}

std::string text_of(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// After a thumbnail and back, the highlight of a selection covers the selected word and
// nothing beside it.
TEST_F(PinSelection, AfterAThumbnailTheHighlightCoversTheSelectedWord)
{
    const struct {
        const char* thumbnail;
        void (*enter)(PinWindow*);
    } cases[] = {
        {"the whole pin", [](PinWindow* p) { p->parts().thumbnail->toggle(); }},
        {"a region", [](PinWindow* p) { p->parts().thumbnail->enter_region(QRectF(200, 30, 120, 100)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thumbnail);
        // Qt takes a new geometry at once, the window manager carries it out later: left before
        // it has, the thumbnail's size would still come, over the full pin drawn again.
        const auto on_server = [&] { return place_on_server(driver.connection(), xcb_window_t(pin->winId())); };
        const QRect shown = pin->geometry();
        c.enter(pin);
        ASSERT_TRUE(wait_until([&] {
            return pin->context().modes.thumbnail && pin->geometry() != shown && on_server() == pin->geometry();
        }));
        const QRect thumbnail = pin->geometry();
        pin->parts().thumbnail->toggle();
        ASSERT_TRUE(wait_until([&] {
            return !pin->context().modes.thumbnail && pin->geometry() == shown && on_server() == shown;
        })) << "shown at "
            << text_of(shown) << ", the thumbnail at " << text_of(thumbnail) << ", Qt has the pin at "
            << text_of(pin->geometry()) << ", the server at " << text_of(on_server());
        // The window has its size back before its view is drawn at it; on a busy machine the
        // thumbnail's drawing can still stand there.
        ASSERT_TRUE(velqa::test::wait_painted(pin->context().view->viewport()));
        ASSERT_TRUE(selection->is_enabled());
        selection->clear_selection();
        const auto [block, first] = find_word(QStringLiteral("World"));
        ASSERT_GE(block, 0);
        // The pointer over the pin for both pictures: what its hover shows is in each.
        ASSERT_NO_FATAL_FAILURE(move(screen_at(block, layout().blocks[block].char_left[first])));
        const QImage before = presented_pixels(*pin);
        drag_over(block, first, 5);
        ASSERT_TRUE(wait_until([&] { return layout().selected_text() == QStringLiteral("World"); }, 5000));
        const QImage after = presented_pixels(*pin);
        ASSERT_EQ(after.size(), before.size());

        CanvasView* view = pin->context().view;
        const QRectF outline = layout().selection_outline(block).boundingRect();
        const QRect word(
            view->viewport()->mapToGlobal(view->mapFromScene(outline.topLeft())) - pin->frameGeometry().topLeft(),
            view->viewport()->mapToGlobal(view->mapFromScene(outline.bottomRight())) - pin->frameGeometry().topLeft());
        const QRect changed = changed_between(before, after);
        EXPECT_FALSE(changed.isEmpty()) << "the selection is highlighted";
        EXPECT_TRUE(word.adjusted(-3, -3, 3, 3).contains(changed))
            << "the word at " << word.x() << "," << word.y() << " " << word.width() << "x" << word.height()
            << ", the highlight at " << changed.x() << "," << changed.y() << " " << changed.width() << "x"
            << changed.height();
    }
}

TEST_F(PinSelection, TheTextSwitchAndAThumbnailTakeTheSelectionOffAndOnAgain)
{
    const auto [block, first] = find_word(QStringLiteral("World"));
    ASSERT_GE(block, 0);
    const struct {
        const char* step;
        void (*toggle)(PinWindow*);
        const char* indicator; // null: no word
        bool selects;
    } steps[] = {
        {"text selection off", [](PinWindow* p) { p->parts().recognition->toggle_selection(); }, "Text selection off",
         false},
        {"text selection on", [](PinWindow* p) { p->parts().recognition->toggle_selection(); }, "Text selection on",
         true},
        {"thumbnail", [](PinWindow* p) { p->parts().thumbnail->toggle(); }, nullptr, false},
        {"thumbnail left", [](PinWindow* p) { p->parts().thumbnail->toggle(); }, nullptr, true},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        step.toggle(pin);
        if (step.indicator) {
            EXPECT_EQ(pin->context().indicator->text(), QString::fromLatin1(step.indicator));
        }
        EXPECT_EQ(pin->context().ocr->selection_allowed(), step.selects);
        EXPECT_EQ(selection->is_enabled(), step.selects);
    }
}

} // namespace
} // namespace velqa::test
