// A rendered ruled table recognised through the recognition thread with the real PP-OCR engine:
// the rebuilt table arrives beside the lines, a page of two text columns under a title is text
// and no table, and a cancelled run delivers nothing.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_table/table_export.h"

#include "tests/ocr/two_column_page.h"
#include "tests/recognition/ruled_table.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace velqa;

namespace recognize_table_test {

using test::ruled_table;

class RecognizeTable : public ::testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        set_models_dir_override(QDir(velqa::test::binary_dir()).filePath("models"));
        set_ppocr_model("ppocr-v4-chinese");
        ready = set_ocr_engine("ppocr_rust") && warm_up_ocr({});
    }
    static inline bool ready = false;
    velqa::test::Sandbox sandbox;
};

TEST_F(RecognizeTable, ARuledThreeByThreeTableArrivesBesideTheLines)
{
    ASSERT_TRUE(ready) << "PP-OCR models in build/models";
    QObject context;
    int calls = 0;
    text_table::Table table;
    QList<OcrTextLine> lines;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        ruled_table(), &context, [&](QList<OcrTextLine> l, QString, text_table::Table t, OcrResult) {
            ++calls;
            lines = l;
            table = t;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0 && thread.isNull(); }, 120000));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lines.size(), 3);
    ASSERT_EQ(table.rows, 3) << text_table::table_tsv(table).toStdString();
    ASSERT_EQ(table.cols, 3);
    QList<QStringList> read(3, QStringList(3));
    for (const text_table::Cell& c : table.cells)
        read[c.row][c.col] = c.text;
    EXPECT_EQ(read, test::ruled_table_cells());
}

TEST_F(RecognizeTable, TwoTextColumnsUnderATitleAreTextAndNoTable)
{
    ASSERT_TRUE(ready);
    test::ColumnLayout layout;
    layout.title = "Field notes from the northern station";
    layout.columns = {
        {"The wind came from the west all", "morning and the gulls stayed on", "the rocks below the old tower.",
         "We checked the antenna twice and", "found it pointing north instead", "of east, so the signal was weak",
         "until the rain stopped at noon."},
        {"The station keeps a directional", "almost as old as the harbour,", "a logbook full of weather notes,",
         "two spare batteries in the shed", "and a radio that works only", "when the sky is clear."}};
    const test::ColumnPage page = test::render_column_page(layout);
    QObject context;
    bool delivered = false;
    text_table::Table table;
    QList<OcrTextLine> lines;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        page.image, &context, [&](QList<OcrTextLine> l, QString, text_table::Table t, OcrResult) {
            delivered = true;
            lines = l;
            table = t;
        });
    ASSERT_TRUE(QTest::qWaitFor([&] { return delivered && thread.isNull(); }, 120000));
    EXPECT_EQ(table.rows, 0) << text_table::table_tsv(table).toStdString();
    ASSERT_EQ(lines.size(), page.truth.size());
    EXPECT_EQ(QString(lines.front().text).remove(' '), QString(page.truth.front()).remove(' '));
    EXPECT_EQ(QString(lines.back().text).remove(' '), QString(page.truth.back()).remove(' '));
}

TEST_F(RecognizeTable, ACancelledRunDeliversNothing)
{
    ASSERT_TRUE(ready);
    QObject context;
    int calls = 0;
    QPointer<RecognizeThread> thread = RecognizeThread::launch(
        ruled_table(), &context, [&](QList<OcrTextLine>, QString, text_table::Table, OcrResult) { ++calls; });
    thread->cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thread.isNull(); }, 120000));
    EXPECT_EQ(calls, 0);
}

} // namespace recognize_table_test
