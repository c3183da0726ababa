// Text recognition straight to the clipboard behind its toast, over a scripted recognition
// service: failures leave the clipboard alone, text and tables are copied as the user's settings
// say, and every status word has its text.
#include "ocr/model_download.h"
#include "platform/clipboard.h"
#include "platform/integration.h"
#include "recognition/recognition_toast.h"
#include "recognition/recognize_thread.h"
#include "recognition/recognized_text.h"
#include "save/image_delivery.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/ocr_grid.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>

using namespace velqa;
using velqa::test::wait_until;

namespace {

using test::answering;

// Runs the toast against a replaceable recognition service and a private settings file. Both are
// shared by the whole suite, so a test that changes a setting has to put it back unless TearDown
// does.
class RecognitionToastTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // Declared before the store, so it is destroyed after it: the settings object can still
        // write its file when it goes.
        static QTemporaryDir dir;
        static QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        // Hands over the store before any test calls instance() without one.
        ToolSettingsManager::instance(&store);
    }
    void TearDown() override
    {
        // TearDown restores only the service and the result view. The space, punctuation and
        // download overrides are reset by the tests that set them.
        RecognizeThread::set_service({});
        settings()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("text"));
    }
    static ToolSettingsManager* settings() { return ToolSettingsManager::instance(); }

    // Runs one recognition with the service and returns the toast's final text.
    QString recognise(const RecognizeThread::Service& service)
    {
        // The service must be in place before the recognition starts.
        RecognizeThread::set_service(service);
        QImage page(640, 240, QImage::Format_RGB32);
        page.fill(Qt::white);
        // QPointer turns null if the toast is deleted while the event loop runs, so the later
        // reads cannot touch a dead object.
        QPointer<RecognitionToast> toast = start_text_recognition(page);
        EXPECT_EQ(toast->shown_text(), QLatin1String("Recognizing..."));
        // A toast that vanishes before its final text makes this condition stay false, so it shows
        // up as a failed wait and not as a finished run.
        EXPECT_TRUE(wait_until([&] { return toast && toast->shown_text() != QLatin1String("Recognizing..."); }));
        return toast ? toast->shown_text() : QString();
    }
};

// The first run reports itself unavailable and has no recogniser, so the message has to come from
// the reason it gives, "missing_models", which leads to the same advice as "no_model". The second
// run succeeds, but its one line is empty.
TEST_F(RecognitionToastTest, FailuresOnlySayWhy)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    // The kit's toast cuts a long text at its width with an ellipsis.
    QString shown = recognise({[] { return false; }, nullptr, [] { return QStringLiteral("missing_models"); }});
    // With the ellipsis removed, what is left must be a prefix of the full message. The check for
    // more than 20 characters keeps an empty or tiny text from passing as a prefix.
    if (shown.endsWith(QChar(0x2026)))
        shown.chop(1);
    // This build names no download hosts: the advice is to add a model by hand.
    EXPECT_TRUE(shown.size() > 20 && QStringLiteral("No PP-OCR model is installed. Add one from local files in "
                                                    "Settings > Screenshot > Text Recognition > Manage Models > "
                                                    "“Add Local Model...”.")
                                         .startsWith(shown))
        << shown.toStdString();
    EXPECT_EQ(recognise(answering(OcrResult::success({test::cell_line(QString(), 0, 0)}, 0.1))),
              QLatin1String("No text found in the selection."));
    // Checked after both runs, so neither the unavailable service nor the empty result may have
    // written to the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("kept"));
}

TEST_F(RecognitionToastTest, TextIsCopiedAndCounted)
{
    // Five letters, a space and five letters make 11: the space is counted.
    EXPECT_EQ(recognise(answering(OcrResult::success({test::cell_line(QStringLiteral("Hello world"), 10, 10)}, 0.1))),
              QLatin1String("Copied 11 characters"));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QLatin1String("Hello world"));
    // Without a clipboard manager a one-shot start stays to serve the text.
    EXPECT_EQ(serving_clipboard(), !platform::integration().clipboard()->manager_running());

    // Code points are counted, not UTF-16 units; the settings shape the text.
    settings()->set_value(QStringLiteral("ocr_remove_spaces"), true);
    // Calling on_recognized directly skips the service and the wait, so the clipboard can be
    // checked on the next line.
    RecognitionToast toast(QImage(8, 8, QImage::Format_RGB32));
    OcrTextLine line;
    // With the spaces removed, three Chinese characters and one emoji remain. The emoji takes two
    // UTF-16 units, so QString::size() would be 5 where the toast must say 4.
    line.text = QString::fromUtf8(" 中 文 字😀 ");
    toast.on_recognized({line}, {}, {});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("中文字😀"));
    EXPECT_EQ(toast.shown_text(), QLatin1String("Copied 4 characters"));
    // Put back by hand, since later tests read the same store.
    settings()->set_value(QStringLiteral("ocr_remove_spaces"), false);
}

TEST_F(RecognitionToastTest, ATableIsCopiedWhenTablesArePreferred)
{
    // Three rows of three cells, the header included, which is where the toast's 3 × 3 comes from.
    const OcrResult table = OcrResult::success(
        test::grid_of({{"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}}), 0.1);
    settings()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("table"));
    EXPECT_EQ(recognise(answering(table)), QString::fromUtf8("Copied table (3 rows × 3 columns)"));
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasHtml());
    // The table is offered in two forms: HTML for targets that take rich text, and tab-separated
    // plain text for the others.
    EXPECT_TRUE(data->html().startsWith(QLatin1String("<html><body><table border="))) << data->html().toStdString();
    EXPECT_TRUE(data->text().startsWith(QLatin1String("Name\tCount\tPrice"))) << data->text().toStdString();

    // The same result again with text preferred: the cells' words are still copied, but no HTML
    // may be left from the previous copy.
    settings()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("text"));
    EXPECT_TRUE(recognise(answering(table)).startsWith(QLatin1String("Copied ")));
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasHtml());
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QLatin1String("apple")));
}

TEST_F(RecognitionToastTest, EveryStatusWordHasItsText)
{
    // A null without_downloads means the wording is the same in both kinds of build.
    struct Case {
        const char* status;
        const char* with_downloads;
        const char* without_downloads; // a build that cannot download points to the files to add
    };
    // The last two rows fix the fallback: "No_Model" shows that matching is case-sensitive, and an
    // unknown code such as "engine_code_7" gets the general failure text.
    const Case cases[] = {
        {"unavailable", "This build does not include the text recognition engine.", nullptr},
        {"no_text", "No text found in the selection.", nullptr},
        {"no_model", "No PP-OCR model is installed. Download one in Settings > Screenshot > Text Recognition.",
         "No PP-OCR model is installed. Add one from local files in Settings > Screenshot > Text Recognition > "
         "Manage Models > “Add Local Model...”."},
        {"no_runtime",
         "ONNX Runtime, which PP-OCR needs, is not installed. Download it in Settings > Screenshot > Text Recognition.",
         "ONNX Runtime, which PP-OCR needs, is not installed. Put libonnxruntime.so.1 (version 1.24 or later) in the "
         "models folder (Settings > Screenshot > Text Recognition > Manage Models > “Open Models Folder”)."},
        {"model_broken",
         "The PP-OCR model could not be loaded. Download it again or choose another one in Settings > Screenshot > "
         "Text Recognition.",
         "The PP-OCR model could not be loaded. Add it again from local files or choose another one in Settings > "
         "Screenshot > Text Recognition."},
        {"failed", "Text recognition failed.", nullptr},
        {"No_Model", "Text recognition failed.", nullptr},
        {"engine_code_7", "Text recognition failed.", nullptr},
    };
    // Forces each kind of build in turn, so both wordings are checked whatever this build is
    // configured for.
    for (const bool downloads : {true, false}) {
        set_download_hosts_configured_override(downloads);
        for (const Case& c : cases) {
            const char* text = downloads || c.without_downloads == nullptr ? c.with_downloads : c.without_downloads;
            EXPECT_EQ(recognition_error_text(QString::fromLatin1(c.status)), QString::fromUtf8(text))
                << c.status << (downloads ? " with downloads" : " without downloads");
        }
    }
    set_download_hosts_configured_override({});
}

TEST_F(RecognitionToastTest, TableCellsFollowTheSpaceAndPunctuationSettings)
{
    text_table::Table table;
    table.rows = 1;
    table.cols = 3;
    // The first cell has a space and an ASCII comma between Chinese characters, the second is
    // empty, and the third has Latin text with spaces at both ends.
    table.cells = {{0, 0, 1, 1, QString::fromUtf8("中 ,文"), {}},
                   {0, 1, 1, 1, QString(), {}},
                   {0, 2, 1, 1, QStringLiteral(" a , b "), {}}};
    settings()->set_value(QStringLiteral("ocr_remove_spaces"), true);
    settings()->set_value(QStringLiteral("ocr_punctuation"), QStringLiteral("fullwidth"));
    const text_table::Table styled = styled_table(table);
    // Restored before the assertions, because a failing ASSERT leaves the test at once and would
    // carry the changed settings into later tests.
    settings()->set_value(QStringLiteral("ocr_remove_spaces"), false);
    settings()->set_value(QStringLiteral("ocr_punctuation"), QStringLiteral("keep"));
    ASSERT_EQ(styled.cells.size(), 3);
    // The space is dropped and the comma becomes fullwidth between Chinese characters; the Latin
    // cell below keeps both its spaces and its ASCII comma.
    EXPECT_EQ(styled.cells[0].text, QString::fromUtf8("中，文"));
    EXPECT_EQ(styled.cells[1].text, QString());
    EXPECT_EQ(styled.cells[2].text, QLatin1String(" a , b ")); // not trimmed
    // With the settings back, the text passes through unchanged, which also shows that the earlier
    // call did not alter its input table.
    EXPECT_EQ(styled_table(table).cells[0].text, QString::fromUtf8("中 ,文"));
}

} // namespace
