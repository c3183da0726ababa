// The rules a recording checks before it starts (sizes, rates, output path) and the records it
// shares: the run's own output file, the failure's debug text, the frame schedule's interval.
#include "output_path.h"
#include "recording_loop.h"
#include "recording_records.h"
#include "recording_run.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

namespace {

using namespace velqa::video_recorder;

// One row for both path tests: the text handed to the rule and the answer it must give. The path
// is a plain C string, so a row can also hold bytes that are not valid UTF-8.
struct PathCase {
    const char* path;
    bool accepted;
};

// A drive letter alone is not enough: "C:clip.mp4" is relative to the drive's current folder, and
// "\Videos\clip.mp4" names no drive. The extension matches in either case but must end the path
// and follow a non-empty name, so ".mp4" and "clip.mp4a" are refused.
TEST(OutputPath, WindowsRuleTakesAbsoluteDriveAndPrefixedPathsOnly)
{
    const PathCase cases[] = {
        {"C:\\Videos\\clip.mp4", true},
        {"D:/clip.MP4", true},
        {"\\\\server\\share\\a.mp4", true},
        {"\\\\?\\C:\\a.mp4", true},
        {"C:clip.mp4", false},
        {"\\Videos\\clip.mp4", false},
        {"C:\\Videos\\.mp4", false},
        {"C:\\Videos\\clip.mp4a", false},
        {"C:\\Videos\\clip", false},
        {"", false},
        {"C:\\Videos\\..", false},
        {"/home/u/clip.mp4", false},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(is_windows_mp4_path(c.path), c.accepted) << c.path;
}

// The bytes ff and fe occur in no valid UTF-8 text, so that row is refused for its encoding
// although its ending is right. "clip.mp4/.." is refused because its last component is "..", not
// the MP4 name before it.
TEST(OutputPath, PosixRuleTakesAbsoluteMp4PathsOnly)
{
    const PathCase cases[] = {
        {"/home/u/clip.mp4", true},
        {"/home/u/Clip.Mp4", true},
        {"/tmp/a.b.mp4", true},
        {"clip.mp4", false},
        {"./clip.mp4", false},
        {"/home/u/.mp4", false},
        {"/home/u/clip.mp4v", false},
        {"/home/u/clip", false},
        {"/home/u/", false},
        {"/home/u/clip.mp4/..", false},
        {"/home/u/\xff\xfe.mp4", false},
    };
    for (const PathCase& c : cases)
        EXPECT_EQ(is_posix_mp4_path(c.path), c.accepted) << c.path;
    // The explicit length of 12 keeps the NUL inside the string. Built from the literal alone it
    // would stop at "/tmp/a" and be refused merely for its missing extension.
    EXPECT_FALSE(is_posix_mp4_path(std::string("/tmp/a\0b.mp4", 12)));
}

// A baseline that keeps the size, rate and path rules, so a case that changes one field fails for
// that field alone.
RecordingOptions valid_options()
{
    RecordingOptions options;
    options.output_path = "/tmp/never-created.mp4";
    options.width = 640;
    options.height = 480;
    options.fps = 30;
    options.bitrate = 4'000'000;
    return options;
}

// Turns the outcome into text the tests can compare: the failure's message, or "passed", which
// equals none of the expected messages. It also checks that each such failure carries the code
// "arguments".
std::string validation_message(const RecordingOptions& options)
{
    try {
        validate_options(options);
    } catch (const RecordingFailure& failure) {
        EXPECT_STREQ(failure.failure.code, "arguments");
        return failure.failure.message;
    }
    return "passed";
}

// Sizes are checked before rates and rates before the path. The last two rows break several rules
// at once and expect only the earliest one's message.
TEST(OptionValidation, ReportsTheFirstBrokenRuleInItsOrder)
{
    const std::string dimensions = "Dimensions must be positive even values, up to 8K";
    const std::string rates = "FPS must be 1..60 and bitrate 500000..50000000";
    const std::string path = "Output must be an absolute Unicode MP4 path";
    struct Case {
        const char* name;
        void (*change)(RecordingOptions&);
        // A reference to one of the three strings above, which must outlive the table.
        const std::string& message;
    };
    // 8192 x 4096 has two acceptable sides but 33,554,432 pixels, more than the 33,177,600 of 7680
    // x 4320, which the next test accepts.
    const Case cases[] = {
        {"width 1", [](RecordingOptions& o) { o.width = 1; }, dimensions},
        {"width 8193", [](RecordingOptions& o) { o.width = 8193; }, dimensions},
        {"odd height", [](RecordingOptions& o) { o.height = 479; }, dimensions},
        {"8192 x 4096", [](RecordingOptions& o) { o.width = 8192, o.height = 4096; }, dimensions},
        {"fps 0", [](RecordingOptions& o) { o.fps = 0; }, rates},
        {"fps 61", [](RecordingOptions& o) { o.fps = 61; }, rates},
        {"bitrate 499999", [](RecordingOptions& o) { o.bitrate = 499'999; }, rates},
        {"bitrate 50000001", [](RecordingOptions& o) { o.bitrate = 50'000'001; }, rates},
        {"relative path", [](RecordingOptions& o) { o.output_path = "clip.mp4"; }, path},
        {"empty path", [](RecordingOptions& o) { o.output_path.clear(); }, path},
        {"all wrong", [](RecordingOptions& o) { o.width = 3, o.fps = 0, o.output_path.clear(); }, dimensions},
        {"rate and path wrong", [](RecordingOptions& o) { o.fps = 61, o.output_path.clear(); }, rates},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so no change carries over into the next.
        RecordingOptions options = valid_options();
        c.change(options);
        EXPECT_EQ(validation_message(options), c.message) << c.name;
    }
}

TEST(OptionValidation, LimitsThemselvesPassTheSizeAndRateRules)
{
    // With no screen source installed the rectangle check is the one that fails: everything
    // before it passed.
    const std::string outside = "Capture rectangle is outside the virtual desktop";
    struct Case {
        std::uint32_t width, height, fps, bitrate;
    };
    // The rows cover the largest picture, the smallest one with the lowest rates, and the longest
    // side with the highest rates.
    const Case cases[] = {{7680, 4320, 30, 4'000'000}, {2, 2, 1, 500'000}, {8192, 2, 60, 50'000'000}};
    for (const Case& c : cases) {
        RecordingOptions options = valid_options();
        options.width = c.width;
        options.height = c.height;
        options.fps = c.fps;
        options.bitrate = c.bitrate;
        EXPECT_EQ(validation_message(options), outside) << c.width << "x" << c.height;
    }
}

TEST(OwnedOutput, NeverTouchesWhatExistsAndRemovesWhatItDoesNotKeep)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string existing = folder.filePath("existing.mp4").toStdString();
    // The temporary stream closes at the end of the statement, so the 14 bytes are on disk before
    // the output is tried.
    std::ofstream(existing) << "someone else's";
    try {
        OwnedOutput output(existing);
        ADD_FAILURE() << "an existing file was opened";
    } catch (const RecordingFailure& failure) {
        EXPECT_STREQ(failure.failure.code, "output_exists");
        // Finding the prefix at position 0 means the message starts with it; the rest of the text
        // is left open.
        EXPECT_EQ(failure.failure.message.rfind("Cannot create a new output: ", 0), 0u);
    }
    EXPECT_EQ(std::filesystem::file_size(existing), 14u);

    try {
        OwnedOutput output(folder.filePath("missing/clip.mp4").toStdString());
        ADD_FAILURE() << "a file was made in a missing folder";
    } catch (const RecordingFailure& failure) {
        EXPECT_STREQ(failure.failure.code, "output");
    }

    // Written under the hidden partial name; the final one is given only by keep.
    const std::string dropped = folder.filePath("dropped.mp4").toStdString();
    const std::string kept = folder.filePath("kept.mp4").toStdString();
    {
        // The block ends without keep, so the destructor has to remove the partial file.
        OwnedOutput output(dropped);
        EXPECT_EQ(output.partial_path(), folder.filePath(".dropped.mp4.part").toStdString());
        EXPECT_TRUE(std::filesystem::exists(output.partial_path()));
        EXPECT_FALSE(std::filesystem::exists(dropped));
    }
    // A stale partial file must not block a new run, and its 20 bytes must be replaced: the kept
    // file is later exactly the 4 bytes of "data".
    std::ofstream(partial_path_for(kept)) << "left by a killed run";
    {
        OwnedOutput output(kept);
        std::fputs("data", output.stream());
        EXPECT_FALSE(std::filesystem::exists(kept));
        output.keep();
        EXPECT_EQ(output.stream(), nullptr);
    }
    EXPECT_FALSE(std::filesystem::exists(dropped));
    EXPECT_EQ(std::filesystem::file_size(kept), 4u);

    // A file put at the final name during the recording stays as it is.
    const std::string taken = folder.filePath("taken.mp4").toStdString();
    {
        OwnedOutput output(taken);
        std::fputs("data", output.stream());
        // The name is taken after the constructor succeeded, so keep itself has to notice it and
        // refuse rather than overwrite.
        std::ofstream(taken) << "someone else's";
        try {
            output.keep();
            ADD_FAILURE() << "the recording took a name someone else had taken";
        } catch (const RecordingFailure& failure) {
            EXPECT_STREQ(failure.failure.code, "output_exists");
        }
    }
    EXPECT_EQ(std::filesystem::file_size(taken), 14u);
    // The three entries are existing, kept and taken. The iterator also lists hidden files, so a
    // partial file left behind by any of the outputs would raise the count.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path().toStdString()),
                            std::filesystem::directory_iterator()),
              3);
}

TEST(RecordingRecords, FailureDebugTextEscapesItsFields)
{
    // The expected text is a raw string: quotes and backslashes gain a backslash, and the newline
    // character becomes a backslash followed by n.
    EXPECT_EQ(failure_debug_text({"encoding", "Step \"a\\b\"\n"}),
              R"(Failure { code: "encoding", message: "Step \"a\\b\"\n" })");
}

TEST(RecordingRecords, FrameIntervalIsOneSecondOverTheRateTruncated)
{
    using std::chrono::nanoseconds;
    EXPECT_EQ(frame_interval(1), nanoseconds(1'000'000'000));
    // 1,000,000,000 / 7 is 142,857,142.86, so rounding to nearest would give one nanosecond more;
    // the same holds for 60.
    EXPECT_EQ(frame_interval(7), nanoseconds(142'857'142));
    EXPECT_EQ(frame_interval(30), nanoseconds(33'333'333));
    EXPECT_EQ(frame_interval(60), nanoseconds(16'666'666));
}

TEST(RecordingRecords, HundredNanosecondUnitsTruncateAndSaturate)
{
    // 1.23456789 s is 12,345,678.9 units, and the fraction is dropped. NaN and 1e300 have no
    // 64-bit integer value, and converting them directly would be undefined behaviour, so they
    // need answers of their own.
    EXPECT_EQ(to_hundred_ns(1.23456789), 12'345'678);
    EXPECT_EQ(to_hundred_ns(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(to_hundred_ns(1e300), std::numeric_limits<std::int64_t>::max());
}

} // namespace
