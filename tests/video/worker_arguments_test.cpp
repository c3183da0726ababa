// The worker's command line: both option forms, the last value winning, and each error text in
// the order the checks run.
#include "video/worker_arguments.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velqa::video::parse_worker_arguments;
using velqa::video::recorder_numbers;
using velqa::video::WorkerOptions;
using Args = std::vector<std::string>;

// Parses as it stands, so a test adds only the options it is about; those left out take the
// defaults checked below.
Args required()
{
    return {"--output", "/tmp/a.mp4", "--left", "0", "--top", "0", "--width", "640", "--height", "480"};
}

// Takes args by value, so the caller's list stays as it was. The extra options go to the end,
// where they win over an earlier value: adding --width -2 replaces the 640 of required().
Args with(Args args, const Args& more)
{
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Runs parsing and then the conversion to the recorder's numbers, and gives the text of whichever
// throws first.
std::string error_of(const Args& args)
{
    try {
        const WorkerOptions options = parse_worker_arguments(args);
        // The result is dropped; only whether the conversion throws counts here.
        recorder_numbers(options);
    } catch (const std::exception& error) {
        return error.what();
    }
    return "accepted";
}

TEST(WorkerArguments, DefaultsAndBothOptionForms)
{
    const WorkerOptions defaults = parse_worker_arguments(required());
    EXPECT_EQ(defaults.fps, 30);
    EXPECT_EQ(defaults.bitrate, 4'000'000);
    EXPECT_EQ(defaults.audio, "system");
    EXPECT_EQ(defaults.encoder, "auto");
    EXPECT_EQ(defaults.cursor, "on");
    EXPECT_EQ(defaults.capture, "dxgi");

    // The output value has an equals sign of its own, so only the first one may split the option.
    // --left comes in both forms and the later 7 wins; spaces around 24 and a plus sign are
    // accepted.
    const WorkerOptions options = parse_worker_arguments(
        with(required(), {"--output=/tmp/a=b.mp4", "--left", "-5", "--left=7", "--fps", " 24 ", "--audio=none",
                          "--encoder", "software", "--cursor", "off", "--capture=gdi", "--bitrate", "+800000"}));
    EXPECT_EQ(options.output, "/tmp/a=b.mp4");
    EXPECT_EQ(options.left, 7);
    EXPECT_EQ(options.fps, 24);
    EXPECT_EQ(options.bitrate, 800'000);
    EXPECT_EQ(options.audio, "none");
    EXPECT_EQ(options.encoder, "software");
    EXPECT_EQ(options.cursor, "off");
    EXPECT_EQ(options.capture, "gdi");
    // A negative position starts with a dash like an option, yet must be read as the value of
    // --left.
    EXPECT_EQ(recorder_numbers(parse_worker_arguments(with(required(), {"--left", "-5"}))).left, -5);
}

TEST(WorkerArguments, ErrorTexts)
{
    struct Case {
        Args args;
        const char* error;
    };
    // The bounds are tried from both sides: a bitrate of 4294967295 passes and one more is
    // refused, while --top takes -2147483648 and --left refuses 2147483648. A number of twenty
    // digits gets the parser's invalid-value text instead. An option name after --fps is consumed
    // as its value.
    const Case cases[] = {
        {{"--output", "/tmp/a.mp4", "--left", "0", "--top", "0", "--height", "480"},
         "the following arguments are required: --width"},
        {{"--left", "0"}, "the following arguments are required: --output"},
        {with(required(), {"--fps", "abc"}), "argument --fps: invalid int value: 'abc'"},
        {with(required(), {"--fps", "--width", "640"}), "argument --fps: invalid int value: '--width'"},
        {with(required(), {"--fps=1.5"}), "argument --fps: invalid int value: '1.5'"},
        {with(required(), {"--fps"}), "argument --fps: expected one argument"},
        {with(required(), {"--audio", "System"}), "argument --audio: invalid choice: 'System'"},
        {with(required(), {"--capture=dxgi2"}), "argument --capture: invalid choice: 'dxgi2'"},
        {with(required(), {"--colour", "red"}), "unrecognized arguments: --colour"},
        {with(required(), {"stray"}), "unrecognized arguments: stray"},
        {with(required(), {"-"}), "unrecognized arguments: -"},
        {with(required(), {"--width", "-2"}), "int too large or negative to convert"},
        {with(required(), {"--bitrate", "4294967296"}), "int too large or negative to convert"},
        {with(required(), {"--left", "2147483648"}), "int too large or negative to convert"},
        {with(required(), {"--fps", "99999999999999999999"}),
         "argument --fps: invalid int value: '99999999999999999999'"},
        {with(required(), {"--bitrate", "4294967295", "--top", "-2147483648"}), "accepted"},
    };
    // No case has an empty list, so back() is valid.
    for (const Case& c : cases)
        EXPECT_EQ(error_of(c.args), c.error) << c.args.back();
}

} // namespace
