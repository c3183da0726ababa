// The command lines the worker accepts and the event lines it writes.
#include "video/worker_protocol.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

using velqa::video::RecorderCommand;

// Folds the accepted command or the refusal's text into one string, so a single table can hold
// both. Only std::invalid_argument is caught; another exception type would escape and fail the
// test.
std::string verdict(const std::string& line)
{
    try {
        switch (velqa::video::parse_command(line)) {
        case RecorderCommand::pause:
            return "pause";
        case RecorderCommand::resume:
            return "resume";
        case RecorderCommand::stop:
            return "stop";
        case RecorderCommand::cancel:
            return "cancel";
        }
    } catch (const std::invalid_argument& error) {
        return error.what();
    }
    // Reached only for a value outside the four enumerators. The switch has no default, so a
    // compiler can warn when a new command is not handled.
    return "?";
}

TEST(WorkerProtocol, CommandLines)
{
    struct Case {
        const char* line;
        const char* verdict;
    };
    const Case cases[] = {
        {R"({"protocol":1,"command":"pause"})", "pause"},
        {R"({"protocol":1,"command":"resume"})", "resume"},
        {R"( { "command" : "stop" , "protocol" : 1 } )", "stop"},
        {"{\"protocol\":1,\"command\":\"cancel\"}\r", "cancel"},
        {R"({"protocol":1.0,"command":"stop"})", "Invalid recording command"},
        {R"({"protocol":"1","command":"stop"})", "Invalid recording command"},
        {R"({"protocol":2,"command":"stop"})", "Invalid recording command"},
        {R"({"protocol":1,"command":"Stop"})", "Invalid recording command"},
        {R"({"protocol":1,"command":"stop","x":0})", "Invalid recording command"},
        {R"({"protocol":1})", "Invalid recording command"},
        {R"([1,"stop"])", "Invalid recording command"},
        {R"({"protocol":1,"protocol":1,"command":"stop"})", "Duplicate command field"},
        {R"({"protocol":1,"command":"stop","comm\u0061nd":"stop"})", "Duplicate command field"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(verdict(c.line), c.verdict) << c.line;
    // Not JSON at all: the parser's own text, whatever it says.
    for (const char* line : {"", "stop", "{\"protocol\":1,"}) {
        // An accepted line would give a command name, so the checks below ask for some other,
        // non-empty text without fixing the parser's wording.
        const std::string text = verdict(line);
        EXPECT_NE(text, "Invalid recording command") << line;
        EXPECT_NE(text, "stop") << line;
        EXPECT_FALSE(text.empty()) << line;
    }
}

TEST(WorkerProtocol, TopLevelFieldsIgnoreNestedKeysAndStrings)
{
    // Values come back as raw text with the outer spaces gone: 1.0 stays "1.0", which a parsed
    // number would not show. The comma and brace inside "x,}" must not end the field.
    const auto fields = velqa::video::scan_top_level_fields(R"({"a" : {"b":1,"c":[2,3]}, "d":"x,}", "e": 1.0 })");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0].first, "a");
    EXPECT_EQ(fields[0].second, R"({"b":1,"c":[2,3]})");
    EXPECT_EQ(fields[1].first, "d");
    EXPECT_EQ(fields[1].second, R"("x,}")");
    EXPECT_EQ(fields[2].second, "1.0");
}

TEST(WorkerProtocol, EventLinesAndTheirLimit)
{
    EXPECT_EQ(velqa::video::event_line("paused", R"({"frames":3})"),
              "{\"protocol\":1,\"event\":\"paused\",\"data\":{\"frames\":3}}\n");
    // With empty data the line is only its fixed part, newline included. Filling up the rest of
    // the limit gives a line of exactly the longest length, and one more byte must throw.
    const std::string prefix_and_suffix = velqa::video::event_line("e", "");
    const std::string fits(velqa::video::kLongestEventLine - prefix_and_suffix.size(), 'x');
    EXPECT_EQ(velqa::video::event_line("e", fits).size(), velqa::video::kLongestEventLine);
    try {
        velqa::video::event_line("e", fits + "x");
        // Runs only when nothing was thrown, since the catch would otherwise have taken over.
        ADD_FAILURE() << "an over-long line was built";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "Recording event exceeds 16384 bytes");
    }
}

TEST(WorkerProtocol, ErrorEventDataCutsTheMessageTo1024Utf16Units)
{
    EXPECT_EQ(velqa::video::error_event_data("arguments", "bad \"x\""),
              R"({"code":"arguments","message":"bad \"x\""})");
    // 3000 units are cut to 1024, and the closing quote and brace still follow, so the event stays
    // valid JSON.
    const std::string long_message(3000, 'm');
    const std::string data = velqa::video::error_event_data("backend", long_message);
    EXPECT_EQ(data, R"({"code":"backend","message":")" + std::string(1024, 'm') + R"("})");
    // Two-byte UTF-8 characters are one unit each.
    std::string accented;
    for (int i = 0; i < 1500; ++i)
        accented += "\xc3\xa9";
    const std::string cut = velqa::video::error_event_data("backend", accented);
    // 1500 characters take 3000 bytes; 1024 of them are kept, which is 2048 bytes besides the
    // wrapper. A limit counted in bytes would keep only half as many.
    EXPECT_EQ(cut.size(), std::string(R"({"code":"backend","message":""})").size() + 2048);
}

} // namespace
