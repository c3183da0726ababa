// Pages of text columns read by the real PP-OCR models: two and three columns under a title,
// gutters from a narrow 30 px to a wide 200 px, each read title first and then column by column.
#include "ocr/model_locations.h"
#include "ocr/ocr_manager.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/ocr/two_column_page.h"
#include "tests/support/test_env.h"

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

const QString PAGE_TITLE = QStringLiteral("Field notes from the northern station");
const QStringList WEST_LINES = {
    "The wind came from the west all",  "morning and the gulls stayed on", "the rocks below the old tower.",
    "We checked the antenna twice and", "found it pointing north instead", "of east, so the signal was weak",
    "until the rain stopped at noon.",
};
const QStringList EAST_LINES = {
    "The station keeps a directional", "almost as old as the harbour,", "a logbook full of weather notes,",
    "two spare batteries in the shed", "and a radio that works only",   "when the sky is clear.",
};
const QStringList MIDDLE_LINES = {
    "Supplies arrive by boat on",  "every second Tuesday when", "the sea is calm enough for",
    "the small crane to lift the", "boxes onto the pier.",
};

class ColumnPages : public ::testing::Test {
  protected:
    Sandbox sandbox;
    void SetUp() override { set_models_dir_override(installed_models_dir()); }
    void TearDown() override { set_models_dir_override({}); }
};

ColumnPage page_of(const QList<QStringList>& columns, int gutter)
{
    ColumnLayout layout;
    layout.columns = columns;
    layout.gutter = gutter;
    layout.title = PAGE_TITLE;
    return render_column_page(layout);
}

TEST_F(ColumnPages, TwoColumnsUnderATitleReadColumnByColumnAtEveryGutter)
{
    TestService service;
    for (const int gutter : {30, 40, 80, 160, 200}) {
        SCOPED_TRACE(gutter);
        const ColumnPage page = page_of({WEST_LINES, EAST_LINES}, gutter);
        const QStringList rows = row_texts(service->run_recognition(page.image, nullptr));
        EXPECT_EQ(without_spaces(rows), without_spaces(page.truth));
        // Every line keeps the gaps between its words, also one without ascenders or descenders
        // ("The wind came from the west all"), whose box hugs its glyphs.
        for (const QString& line : page.truth)
            EXPECT_TRUE(rows.contains(line)) << line.toStdString();
    }
}

TEST_F(ColumnPages, ThreeColumnsUnderATitleReadColumnByColumn)
{
    TestService service;
    for (const int gutter : {30, 120}) {
        SCOPED_TRACE(gutter);
        const ColumnPage page = page_of({WEST_LINES, MIDDLE_LINES, EAST_LINES}, gutter);
        EXPECT_EQ(without_spaces(row_texts(service->run_recognition(page.image, nullptr))), without_spaces(page.truth));
    }
}

} // namespace
} // namespace velqa::test
