// The application's receiver of the capture editor's text recognition and code scan: the
// recognition window with the captured rectangle or the toast of the direct copy, the scan result
// window or the code's text on the clipboard, as the caller asks.
#include "app/capture_hand_offs.h"
#include "recognition/barcode_result_window.h"
#include "recognition/code_card.h"
#include "recognition/recognition_toast.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/kit/text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPainter>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>
#include <thread>

using namespace velqa;
using velqa::test::wait_until;

namespace {

template <typename T> T* shown_top_level()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// Every top-level window of the kind, shown or not.
template <typename T> int top_levels()
{
    int count = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        count += qobject_cast<T*>(w) != nullptr;
    return count;
}

// The process-wide settings: made over a store that lives as long as it when these tests make
// it first, the one in place otherwise (an earlier test of the program made it).
ToolSettingsManager* hand_off_settings()
{
    static QTemporaryDir dir;
    static QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    return ToolSettingsManager::instance(&store);
}

} // namespace

TEST(CaptureHandOffs, TextRecognitionReachesItsWindowOrItsToast)
{
    // A recognition window another test of the program left open is not the one looked for.
    while (TextRecognitionWindow* left = shown_top_level<TextRecognitionWindow>())
        left->hide();
    ToolSettingsManager* settings = hand_off_settings();
    OcrLine line;
    line.text = QStringLiteral("Hello world");
    line.polygon = {QPointF(10, 10), QPointF(110, 10), QPointF(110, 26), QPointF(10, 26)};
    const OcrResult result = OcrResult::success({line}, 0.1);
    RecognizeThread::set_service(test::answering(result));
    AppCaptureHandOffs hand_offs(settings);
    ASSERT_TRUE(hand_offs.accepts(HandOff::TextRecognition));
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);

    settings->set_value(QStringLiteral("ocr_result_position"), QStringLiteral("beside_region"));
    struct PositionBack {
        ToolSettingsManager* settings;
        ~PositionBack() { settings->store()->remove(QStringLiteral("app/ocr_result_position")); }
    } position_back{settings};
    hand_offs.recognize_text(image, QRect(0, 100, 40, 60), false);
    TextRecognitionWindow* window = shown_top_level<TextRecognitionWindow>();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->geometry().left(), 39 + 13) << "placed beside the captured rectangle";
    EXPECT_TRUE(wait_until([&] { return window->editor()->toPlainText() == QLatin1String("Hello world"); }));
    delete window;

    hand_offs.recognize_text(image, QRect(0, 100, 40, 60), true);
    EXPECT_NE(shown_top_level<RecognitionToast>(), nullptr);
    EXPECT_EQ(shown_top_level<TextRecognitionWindow>(), nullptr);
    EXPECT_TRUE(wait_until([] { return QApplication::clipboard()->text() == QLatin1String("Hello world"); }));
    RecognizeThread::set_service({});
}

TEST(CaptureHandOffs, CodeScansReachTheResultWindowOrTheClipboard)
{
    AppCaptureHandOffs hand_offs(hand_off_settings());
    ASSERT_TRUE(hand_offs.accepts(HandOff::CodeScan));
    QImage image(240, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter(&image).drawImage(20, 20,
                               QImage(test::source_dir() + QStringLiteral("/tests/recognition/codes/qr_velqa.png")));

    // The toolbar's road: one code, but the single copy is off.
    bool editor_closed = false;
    hand_offs.scan_codes(image, false, [&] {
        // The editor goes before anything of the scan shows.
        EXPECT_EQ(shown_top_level<BarcodeResultWindow>(), nullptr);
        editor_closed = true;
    });
    EXPECT_TRUE(editor_closed);
    QPointer<BarcodeResultWindow> window = shown_top_level<BarcodeResultWindow>();
    ASSERT_NE(window, nullptr);
    delete window.data();

    // The quick-capture road: the codes are read where the worker runs, shown where the GUI is.
    const CodeReader reader = hand_offs.code_reader();
    ASSERT_TRUE(reader);
    std::function<void()> present;
    std::thread worker([&] { present = reader(image, true); });
    worker.join();
    ASSERT_TRUE(present);
    QApplication::clipboard()->setText(QStringLiteral("before"));
    present();
    EXPECT_TRUE(wait_until([] { return QApplication::clipboard()->text() == QLatin1String("velqa-123"); }));
    EXPECT_EQ(shown_top_level<BarcodeResultWindow>(), nullptr);

    // With the single copy off the GUI thread builds the window while the worker reads: the
    // window shows the code read, whether its building ran before the presenter or not.
    for (const bool loop_turns_first : {true, false}) {
        std::thread second([&] { present = reader(image, false); });
        second.join();
        if (loop_turns_first)
            QCoreApplication::processEvents();
        present();
        present = {};
        window = shown_top_level<BarcodeResultWindow>();
        ASSERT_NE(window, nullptr) << loop_turns_first;
        ASSERT_EQ(window->cards().size(), 1u) << loop_turns_first;
        EXPECT_EQ(window->cards()[0]->text_field()->toPlainText(), QLatin1String("velqa-123"));
        QCoreApplication::processEvents();
        EXPECT_EQ(top_levels<BarcodeResultWindow>(), 1) << loop_turns_first << ": one window, not two";
        delete window.data();
    }

    // A presenter never run (the capture was stopped) leaves no window behind.
    std::thread dropped([&] { present = reader(image, false); });
    dropped.join();
    present = {};
    EXPECT_TRUE(wait_until([] { return top_levels<BarcodeResultWindow>() == 0; }));
}
