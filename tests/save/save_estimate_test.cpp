// The save dialog's estimate and its size text, and the path tags kept in the settings.
#include "save/image_writing.h"
#include "save/path_tags.h"
#include "save/save_estimate.h"
#include "save_test_support.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Exercises plain functions with no dialog open: byte counts turned into text, images encoded into
// estimates with or without a byte limit, and tag lists passed through a settings manager over a
// temporary ini file. The estimates are held against a direct encode_image call with the same
// options, so the size on show must be that of the real file.
TEST(FormatFileSize, BinaryUnitsWithTwoDecimals)
{
    // The unit is chosen before rounding: 1048575 bytes are still below 1 MB, and 1023.999 KB then
    // rounds up to 1024.00 KB.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.00 KB"},
        {199999, "195.31 KB"},
        {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"},
        {5 * 1048576 + 524288, "5.50 MB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(format_file_size(bytes), text) << bytes;
}

TEST(SaveEstimate, BytesAreTheFileAndLossyOnesAreDecodedForThePreview)
{
    const QImage image = test::noise_image(120, 80);
    SaveOptions options;
    options.quality = 40;
    // A limit of 0 means none, so no quality is searched for and found_quality stays -1.
    const SaveEstimate jpeg = encode_save_estimate(image, {60, 40}, "jpg", options, 0);
    EXPECT_EQ(jpeg.scaled.size(), QSize(60, 40));
    EXPECT_EQ(jpeg.bytes, encode_image(jpeg.scaled, "jpg", options));
    EXPECT_EQ(jpeg.size, jpeg.bytes.size());
    EXPECT_EQ(jpeg.encoded_image.size(), QSize(60, 40));
    EXPECT_EQ(jpeg.found_quality, -1);

    const SaveEstimate png = encode_save_estimate(image, image.size(), "png", options, 0);
    EXPECT_TRUE(png.encoded_image.isNull()) << "nothing to preview for a lossless format";
    EXPECT_GT(png.size, 0);

    const SaveEstimate failed = encode_save_estimate(image, image.size(), "no-such-format", options, 0);
    EXPECT_EQ(failed.size, -1);
    EXPECT_TRUE(failed.bytes.isEmpty());
}

TEST(SaveEstimate, LimitFindsAQualityOrReportsTooLarge)
{
    const QImage image = test::noise_image(200, 150);
    SaveOptions options;
    // The limit is exactly the size at the default quality, so that quality fits and the search
    // must not end below it.
    const qint64 roomy = encode_image(image, "webp", options).size();
    const SaveEstimate fits = encode_save_estimate(image, image.size(), "webp", options, roomy);
    EXPECT_GE(fits.found_quality, options.quality);
    EXPECT_LE(fits.size, roomy);
    EXPECT_FALSE(fits.too_large);
    EXPECT_EQ(fits.options.quality, fits.found_quality);

    // No quality brings this noise down to 100 bytes; the search ends at 1 and flags the result
    // instead of failing.
    const SaveEstimate tight = encode_save_estimate(image, image.size(), "webp", options, 100);
    EXPECT_EQ(tight.found_quality, 1);
    EXPECT_TRUE(tight.too_large);
    EXPECT_GT(tight.size, 100) << "the quality-1 file is still offered";
}

TEST(PathTags, StoredEntriesSplitAtTheLastBarAndFallBackToTheDesktop)
{
    test::Sandbox sandbox;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);

    const std::vector<PathTag> defaults = load_path_tags(&manager);
    ASSERT_EQ(defaults.size(), 1u);
    EXPECT_EQ(defaults[0].name, "Desktop");
    EXPECT_FALSE(store.contains("app/save_dialog_path_tags")) << "the default is not written back";

    // "a|b|/tmp/x" gives the name "a|b"; the three entries that lack a bar, a name or a path are
    // dropped.
    store.setValue("app/save_dialog_path_tags",
                   QStringList({"Work|/home/u/work", "a|b|/tmp/x", "no bar", "|/empty/name", "empty path|"}));
    EXPECT_EQ(load_path_tags(&manager), std::vector<PathTag>({{"Work", "/home/u/work"}, {"a|b", "/tmp/x"}}));

    store_path_tags(&manager, {{"One", "/one"}, {"Two|2", "/two"}});
    EXPECT_EQ(store.value("app/save_dialog_path_tags").toStringList(), QStringList({"One|/one", "Two|2|/two"}));
    EXPECT_EQ(load_path_tags(&manager), std::vector<PathTag>({{"One", "/one"}, {"Two|2", "/two"}}));
}

TEST(PathTags, SamePathIgnoresSeparatorsDotsAndCase)
{
    // Outer blanks go, backslashes become slashes, and ".." takes "me" away with it.
    EXPECT_EQ(clean_tag_path("  C:\\Users\\me\\..\\shots\\ "), "C:/Users/shots");
    EXPECT_TRUE(same_tag_path("/home/U/Shots/", "/home/u/shots"));
    EXPECT_TRUE(same_tag_path("D:\\a\\.\\b", "d:/a/b"));
    EXPECT_FALSE(same_tag_path("/home/u/shots", "/home/u/shots2"));
}

} // namespace
} // namespace velqa
