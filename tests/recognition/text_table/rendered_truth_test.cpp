// Tables rendered in a browser, with every cell's and text run's box recorded: from the runs'
// boxes the builder gives the truth's grid, spans, caption row and note row.
#include "recognition/text_table/build_table.h"
#include "tests/recognition/text_table/rendered_truth.h"

#include "tests/support/test_env.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace velqa;
using namespace velqa::text_table;

namespace {

QString fixtures()
{
    return QDir(test::source_dir()).filePath("tests/recognition/text_table/rendered");
}

} // namespace

TEST(RenderedTables, RuledAndPlainGridsMatchTheirTruth)
{
    const QStringList files = QDir(fixtures()).entryList({"*.json"}, QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        const test::Truth truth = test::load_truth(fixtures(), file);
        ASSERT_FALSE(truth.image.isNull());
        EXPECT_TRUE(test::matches_truth(truth, build_table(truth.image, truth.lines)));
        // Without trees no caption or note is taken, but a bare grid still comes back whole.
        if (!truth.caption && !truth.note) {
            EXPECT_TRUE(test::matches_truth(truth, build_table(truth.image, truth.lines, TableModels{})));
        }
    }
}
