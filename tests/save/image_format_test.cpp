// Format names, extensions, size limits, the encoder settings read from the store, and the path and
// format a name chosen in the system save dialog is written as.
#include "save/image_format.h"
#include "save/save_image_with_dialog.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// The rules pinned here are that spaces around the name and dots before it are dropped, the rest
// is upper-cased, JPEG becomes JPG and an empty name becomes PNG. So "  .JPG " loses its spaces
// and then its dot. A name such as tiff is only upper-cased, not rejected.
TEST(ImageFormat, NamesNormaliseToUpperCaseWithJpegAsJpg)
{
    const std::pair<const char*, const char*> cases[] = {
        {"jpeg", "JPG"},    {"JPEG", "JPG"}, {"  .JPG ", "JPG"}, {"", "PNG"},      {"png", "PNG"},
        {"..webp", "WEBP"}, {"Bmp", "BMP"},  {"pdf", "PDF"},     {"tiff", "TIFF"},
    };
    for (const auto& [given, expected] : cases)
        EXPECT_EQ(normalize_image_format(given), expected) << given;
    EXPECT_EQ(image_format_extension(" jpeg"), ".jpg");
    EXPECT_EQ(image_format_extension("WebP"), ".webp");
    EXPECT_TRUE(format_supports_quality("jpeg"));
    EXPECT_TRUE(format_supports_quality(".webp"));
    // PNG counts as a format without quality although it has a compression setting of its own.
    EXPECT_FALSE(format_supports_quality("png"));
    EXPECT_FALSE(format_supports_quality("pdf"));
}

struct SizeCase {
    const char* format;
    int width;
    int height;
    // 0 stands for a page the size of the image, 1 for A4 portrait and 2 for A4 landscape.
    int pdf_page;
    const char* expected;
};

// Each limit is tested at the last size that fits: 65500 for JPG, 16383 for WebP, and 60000 for
// PDF. The PDF limit holds only while the page takes the image's size; with an A4 page a side of
// 100000 is still PDF. BMP keeps its format even at 100000 on both sides.
TEST(ImageFormat, TooLargeImagesFallBackToPng)
{
    const SizeCase cases[] = {
        {"jpeg", 70000, 100, 0, "PNG"},    {"jpeg", 65500, 100, 0, "JPG"}, {"jpg", 100, 65501, 0, "PNG"},
        {"webp", 16384, 10, 0, "PNG"},     {"webp", 16383, 10, 0, "WEBP"}, {"pdf", 60001, 10, 0, "PNG"},
        {"pdf", 60000, 10, 0, "PDF"},      {"pdf", 100000, 10, 1, "PDF"},  {"pdf", 10, 100000, 2, "PDF"},
        {"bmp", 100000, 100000, 0, "BMP"},
    };
    for (const SizeCase& c : cases) {
        SaveOptions options;
        options.pdf_page = c.pdf_page;
        EXPECT_EQ(format_for_image_size(c.format, c.width, c.height, options), c.expected)
            << c.format << " " << c.width << "x" << c.height << " page " << c.pdf_page;
    }
}

TEST(ImageFormat, OptionsFromTheSettings)
{
    test::Sandbox sandbox;
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager manager(&store, nullptr);

    // The store is still empty here, so these are the defaults used when no key is set.
    SaveOptions options = save_options_from_settings(manager);
    EXPECT_EQ(options.quality, 85);
    EXPECT_EQ(options.png_compression, 1);
    EXPECT_EQ(options.pdf_page, 0);
    EXPECT_EQ(options.dpi, 300);

    store.setValue("app/screenshot_quality", 250);
    store.setValue("app/png_compression", "high");
    store.setValue("app/pdf_page_size", "a4_landscape");
    // The same manager is asked again after the store has changed, so the options have to follow
    // the current values and not those of the first read.
    options = save_options_from_settings(manager);
    EXPECT_EQ(options.quality, 100) << "a quality outside 1 to 100 is clamped to it";
    EXPECT_EQ(options.png_compression, 2);
    EXPECT_EQ(options.pdf_page, 2);

    store.setValue("app/screenshot_quality", 0);
    store.setValue("app/png_compression", "low");
    store.setValue("app/pdf_page_size", "a4_portrait");
    options = save_options_from_settings(manager);
    EXPECT_EQ(options.quality, 1);
    EXPECT_EQ(options.png_compression, 0);
    EXPECT_EQ(options.pdf_page, 1);
}

// A suffix counts only if it names a known format; otherwise the filter decides and its extension
// is appended to the whole name. In "/d/v1.2" the "2" is no format, so WebP gives "/d/v1.2.webp"
// and not "/d/v1.webp".
TEST(ChosenSavePath, ASuffixIsTheFormatOnlyWhenItNamesOne)
{
    struct Row {
        const char* chosen;
        const char* filter;
        const char* path;
        const char* format;
    };
    const Row rows[] = {
        // Dots inside a name are no format: the filter's format and extension are added.
        {"/d/2024.05.01 notes", "PNG (*.png)", "/d/2024.05.01 notes.png", "PNG"},
        {"/d/2024.05.01 notes", "JPG (*.jpg)", "/d/2024.05.01 notes.jpg", "JPG"},
        {"/d/v1.2", "WebP (*.webp)", "/d/v1.2.webp", "WEBP"},
        {"/d/shot", "JPG (*.jpg)", "/d/shot.jpg", "JPG"},
        // A format's suffix wins over the filter, in any case and spelling.
        {"/d/shot.webp", "JPG (*.jpg)", "/d/shot.webp", "WEBP"},
        {"/d/shot.JPEG", "PNG (*.png)", "/d/shot.JPEG", "JPG"},
        {"/d/shot.pdf", "PNG (*.png)", "/d/shot.pdf", "PDF"},
        // No filter to go by: PNG.
        {"/d/shot", "", "/d/shot.png", "PNG"},
        {"/d/archive.tar", "", "/d/archive.tar.png", "PNG"},
    };
    for (const Row& row : rows) {
        const ChosenSavePath chosen = resolve_chosen_save_path(row.chosen, row.filter);
        // When the suffix wins, the path stays exactly as typed: "shot.JPEG" keeps its capitals
        // while the format is reported as JPG.
        EXPECT_EQ(chosen.path, row.path) << row.chosen;
        EXPECT_EQ(chosen.format, row.format) << row.chosen;
    }
}

} // namespace
} // namespace velqa
