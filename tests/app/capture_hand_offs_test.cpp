// The application's receiver of the capture editor's text recognition: the recognition window
// with the captured rectangle, or the toast of the direct copy, as the caller asks.
#include "app/capture_hand_offs.h"
#include "recognition/recognition_toast.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/wait_until.h"
#include "ui/kit/text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QSettings>
#include <QTemporaryDir>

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

} // namespace

TEST(CaptureHandOffs, TextRecognitionReachesItsWindowOrItsToast)
{
    QTemporaryDir dir;
    QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
    ToolSettingsManager::instance(&store);
    OcrLine line;
    line.text = QStringLiteral("Hello world");
    line.polygon = {QPointF(10, 10), QPointF(110, 10), QPointF(110, 26), QPointF(10, 26)};
    const OcrResult result = OcrResult::success({line}, 0.1);
    RecognizeThread::set_service(test::answering(result));
    AppCaptureHandOffs hand_offs(ToolSettingsManager::instance());
    ASSERT_TRUE(hand_offs.accepts(HandOff::TextRecognition));
    QImage image(200, 60, QImage::Format_RGB32);
    image.fill(Qt::white);

    store.setValue(QStringLiteral("app/ocr_result_position"), QStringLiteral("beside_region"));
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
