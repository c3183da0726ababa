// A pin of rendered text recognises it by itself in the background, and copying all text
// gives the recognised lines; a pin closed before the recognition ends ignores its result.
#include "ocr/model_locations.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_geometry.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Recognition runs on background threads that call into this fixture's own service, so the fixture
// must not go while one of them is still at work.
class PinText : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Set for each test, because some tests below switch it off in the same store.
        settings_store()->set_value(QStringLiteral("ocr_enabled"), true);
        set_models_dir_override(installed_models_dir());
        RecognizeThread::set_service({[] { return true; },
                                      [this](const QImage& image, const std::atomic<bool>* cancel) {
                                          return service->run_recognition(image, cancel);
                                      },
                                      {}});
    }
    void TearDown() override
    {
        // The order matters: the pins close first so that none asks for more, then the running
        // threads are stopped, and only then are the service and the models folder they use taken
        // away.
        PinManager::instance()->close_all();
        RecognizeThread::stop_all(30000);
        RecognizeThread::set_service({});
        set_models_dir_override({});
    }

    TestService service;
};

TEST_F(PinText, APinOfRenderedTextIsRecognisedByItselfAndCopiedWhole)
{
    const QImage page = render_page({QStringLiteral("Hello World"), QStringLiteral("今天天气很好")}, 520, 170, 40);
    PinWindow* pin = PinManager::instance()->create_pin(page, QPoint(200, 200), settings_store());
    // Nothing here asks for recognition, so text can only appear through the pin's own start. The
    // long limit is for slow machines.
    ASSERT_TRUE(wait_until([&] { return pin->context().ocr->has_text(); }, 60000));
    // Spaces are dropped from each row before comparing, so the test does not depend on where the
    // recogniser puts them.
    const QStringList rows = without_spaces(pin->context().ocr->text().split(QLatin1Char('\n')));
    EXPECT_EQ(rows, (QStringList{QStringLiteral("HelloWorld"), QStringLiteral("今天天气很好")}));

    settings_store()->set_value(QStringLiteral("ocr_layout_mode"), QStringLiteral("multiline"));
    QGuiApplication::clipboard()->clear();
    pin->parts().recognition->copy_all_text();
    // The text is already there, so the copy is made at once and needs no wait.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pin->context().ocr->text());
    EXPECT_EQ(pin->context().indicator->text(), QStringLiteral("Text copied"));

    // The copy is the text as the recognition window formats it, not the rows as they came.
    settings_store()->set_value(QStringLiteral("ocr_layout_mode"), QStringLiteral("single_line"));
    pin->parts().recognition->copy_all_text();
    // The single line mode joins the two rows into one.
    EXPECT_EQ(without_spaces({QGuiApplication::clipboard()->text()}),
              QStringList{QStringLiteral("HelloWorld今天天气很好")});
    // SetUp does not reset this setting, so the test puts it back for those that follow.
    settings_store()->set_value(QStringLiteral("ocr_layout_mode"), QStringLiteral("auto"));
}

TEST_F(PinText, WithAutomaticRecognitionOffTheTextIsRecognisedWhenFirstAskedFor)
{
    // Has to come before the pin is created, since a new pin starts recognition by itself while
    // this is on.
    settings_store()->set_value(QStringLiteral("ocr_enabled"), false);
    const QImage page = render_page({QStringLiteral("Hello World")}, 420, 110, 40);
    PinWindow* pin = PinManager::instance()->create_pin(page, QPoint(200, 200), settings_store());
    EXPECT_FALSE(pin->context().ocr->request_recognition(false)); // the automatic start is off
    EXPECT_FALSE(pin->context().ocr->is_running());

    QGuiApplication::clipboard()->clear();
    pin->parts().recognition->copy_all_text();
    // The request to copy starts the recognition and is kept until the text is there: the
    // clipboard fills below without a second call.
    EXPECT_TRUE(pin->context().ocr->is_running());
    ASSERT_TRUE(wait_until([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 60000));
    EXPECT_EQ(without_spaces({QGuiApplication::clipboard()->text()}), QStringList{QStringLiteral("HelloWorld")});
}

TEST_F(PinText, AClosedPinDropsItsRecognition)
{
    const QImage page = render_page({QStringLiteral("Hello World")}, 420, 110, 40);
    // The guarded pointer turns null when the pin is deleted, which the last check relies on.
    QPointer<PinWindow> pin = PinManager::instance()->create_pin(page, QPoint(200, 200), settings_store());
    // Closing has to fall in the middle of a recognition, so the test first waits for one to run.
    ASSERT_TRUE(wait_until([&] { return pin->context().ocr->is_running(); }));
    pin->close_pin();
    // Both have to go: the pin must not wait for ever on its thread, nor the thread stay in the
    // list after its pin.
    EXPECT_TRUE(wait_until([&] { return pin.isNull() && RecognizeThread::live_threads().isEmpty(); }, 60000));
}

// Gives the first live pin that is not the one passed in, or null when there is none. The answer
// is clear only while at most two pins are live.
PinWindow* other_pin(PinWindow* pin)
{
    for (PinWindow* live : PinManager::instance()->live_pins())
        if (live != pin)
            return live;
    return nullptr;
}

TEST_F(PinText, PinAsTextWaitsForTheTextThenPinsItBesideThePinOnce)
{
    // With the automatic start off, pin_as_text() has to begin the recognition itself.
    settings_store()->set_value(QStringLiteral("ocr_enabled"), false);
    settings_store()->set_value(QStringLiteral("pin_point_out_repeats"), true);
    const QImage page = render_page({QStringLiteral("Hello World")}, 420, 110, 40);
    PinWindow* pin = PinManager::instance()->create_pin(page, QPoint(200, 200), settings_store());
    pin->parts().recognition->pin_as_text();
    EXPECT_EQ(pin->context().indicator->text(), QStringLiteral("Recognizing..."));
    pin->parts().recognition->pin_as_text(); // already waiting: no second request
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->count() == 2; }, 60000));
    PinWindow* text = other_pin(pin);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE((text->context().content->text() != nullptr));
    EXPECT_EQ(text->context().content->text()->plain_text, pin->context().ocr->text());
    EXPECT_FALSE(text->context().content->text()->is_rich);
    // QRect::right() is the last column inside the frame, left + width - 1, so 13 more leaves a
    // gap of 12 pixels between the two frames.
    EXPECT_EQ(text->frameGeometry().left(), pin->frameGeometry().right() + 13);
    EXPECT_EQ(text->frameGeometry().top(), pin->frameGeometry().top());
    // The 16-pixel page text is zoomed to the size of the recognised text.
    ASSERT_TRUE(wait_until([&] { return text->zoom_scale() > 1.0; }));
    // The window may take its size later than the zoom factor changes, so the size gets a wait of
    // its own.
    EXPECT_TRUE(wait_until([&] { return text->size() == scaled_size(text->context().base_size, text->zoom_scale()); }));

    pin->parts().recognition->pin_as_text();  // the same text again: the first text pin is pointed out
    text->parts().recognition->pin_as_text(); // a text pin has no "Pin as text"
    // A second text pin could only appear after the background job has ended and its result has
    // been handled. Counting the pins before that would pass too early.
    ASSERT_TRUE(wait_until([] { return text_pin_pool()->activeThreadCount() == 0; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(PinManager::instance()->count(), 2);
}

TEST_F(PinText, PinAsTextOnAnEmptyImageSaysNothingWasRecognised)
{
    QImage blank(200, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    PinWindow* pin = PinManager::instance()->create_pin(blank, QPoint(200, 200), settings_store());
    // Automatic recognition is on here, so "Pin as text" is asked for while a recognition already
    // runs and has to take that one's empty result.
    ASSERT_TRUE(wait_until([&] { return pin->context().ocr->is_running(); }));
    pin->parts().recognition->pin_as_text();
    ASSERT_TRUE(
        wait_until([&] { return pin->context().indicator->text() == QLatin1String("No text was recognized"); }, 60000));
    // No empty text pin was made; only the image pin is left.
    EXPECT_EQ(PinManager::instance()->count(), 1);
}

} // namespace
} // namespace velqa::test
