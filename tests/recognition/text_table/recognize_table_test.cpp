// A rendered ruled table recognised through the recognition thread with the real PP-OCR engine:
// the rebuilt table arrives beside the lines, and a cancelled run delivers nothing.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "recognition/recognize_thread.h"
#include "recognition/text_table/table_export.h"

#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFont>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace velqa;

namespace {

const QList<QStringList> CELLS = {{"Name", "Count", "Price"}, {"apple", "12", "350"}, {"pear", "7", "210"}};

QImage ruled_table()
{
    QImage image(900, 320, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    p.setFont(font);
    p.setPen(QPen(Qt::black, 2));
    const int left = 40, top = 40, col_w = 260, row_h = 70;
    for (int c = 0; c <= 3; ++c)
        p.drawLine(left + c * col_w, top, left + c * col_w, top + 3 * row_h);
    for (int r = 0; r <= 3; ++r)
        p.drawLine(left, top + r * row_h, left + 3 * col_w, top + r * row_h);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            p.drawText(QRect(left + c * col_w + 20, top + r * row_h, col_w - 40, row_h),
                       Qt::AlignVCenter | Qt::AlignLeft, CELLS[r][c]);
    }
    return image;
}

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

} // namespace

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
    EXPECT_EQ(read, CELLS);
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
