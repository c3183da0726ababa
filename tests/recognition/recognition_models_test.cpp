// Text recognition straight to the clipboard over the real OCR service: with the installed
// PP-OCR models a rendered line is copied and counted and a rendered ruled table, when tables are
// preferred, is copied as a table; with an empty models folder the toast says what is missing
// and the clipboard keeps what it had.
#include "ocr/model_locations.h"
#include "recognition/recognition_toast.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/recognition/ruled_table.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QTemporaryDir>

namespace velqa::test {
namespace {

class RecognitionWithModels : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings_store()->set_value(QStringLiteral("ocr_enabled"), true);
        RecognizeThread::set_service({[] { return true; },
                                      [this](const QImage& image, const std::atomic<bool>* cancel) {
                                          return service->run_recognition(image, cancel);
                                      },
                                      {}});
    }
    void TearDown() override
    {
        RecognizeThread::stop_all(30000);
        RecognizeThread::set_service({});
        set_models_dir_override({});
    }

    // The toast's last text once it stops saying "Recognizing...".
    static QString recognise(const QImage& page)
    {
        QPointer<RecognitionToast> toast = start_text_recognition(page);
        EXPECT_TRUE(
            wait_until([&] { return !toast || toast->shown_text() != QLatin1String("Recognizing..."); }, 60000));
        return toast ? toast->shown_text() : QString();
    }

    TestService service;
};

TEST_F(RecognitionWithModels, ARenderedLineIsCopiedAndCounted)
{
    set_models_dir_override(installed_models_dir());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    const QString shown = recognise(render_page({QStringLiteral("Hello world")}, 420, 90, 40));
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(without_spaces({copied}), QStringList{QStringLiteral("Helloworld")});
    EXPECT_EQ(shown, QStringLiteral("Copied %1 characters").arg(copied.size()));
}

TEST_F(RecognitionWithModels, ARenderedTableIsCopiedAsATableWhenTablesArePreferred)
{
    set_models_dir_override(installed_models_dir());
    settings_store()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("table"));
    const QString shown = recognise(ruled_table());
    settings_store()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("text"));
    EXPECT_EQ(shown, QString::fromUtf8("Copied table (3 rows × 3 columns)"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasHtml());
    EXPECT_TRUE(data->html().startsWith(QLatin1String("<html><body><table border="))) << data->html().toStdString();
    EXPECT_TRUE(data->text().startsWith(QLatin1String("Name\tCount\tPrice"))) << data->text().toStdString();
}

TEST_F(RecognitionWithModels, AnEmptyModelsFolderSaysWhatIsMissing)
{
    QTemporaryDir empty;
    set_models_dir_override(empty.path());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    QString shown = recognise(render_page({QStringLiteral("Hello world")}, 420, 90, 40));
    // The kit's toast cuts a long text at its width with an ellipsis.
    if (shown.endsWith(QChar(0x2026)))
        shown.chop(1);
    EXPECT_GT(shown.size(), 20);
    EXPECT_TRUE(QStringLiteral("No PP-OCR model is installed. Add one from local files in Settings > Screenshot > "
                               "Text Recognition > Manage Models > “Add Local Model...”.")
                    .startsWith(shown))
        << shown.toStdString();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("kept"));
}

} // namespace
} // namespace velqa::test
