// The controller's reading of event lines: cutting under the size limit, the checks of each
// line, and the text of an error event's fields.
#include "video/event_reader.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace {

using velqa::video::EventLineBuffer;

// The buffer keeps an unfinished line between calls: the first append ends in {"b" with no line
// feed and so yields one line, and the second append completes it to {"b":2}.
TEST(EventReader, LinesAreCutAtLineFeedsWithCarriageReturnsDropped)
{
    EventLineBuffer buffer;
    EventLineBuffer::Lines first = buffer.append("{\"a\":1}\r\r\n{\"b\"");
    ASSERT_EQ(first.lines.size(), 1u);
    EXPECT_EQ(first.lines[0], "{\"a\":1}");
    EventLineBuffer::Lines second = buffer.append(":2}\n\n");
    ASSERT_EQ(second.lines.size(), 2u);
    EXPECT_EQ(second.lines[0], "{\"b\":2}");
    // Two line feeds in a row give an empty line instead of being merged; rejecting it is left to
    // parse_event_line.
    EXPECT_EQ(second.lines[1], "");
    EXPECT_FALSE(second.oversized);
}

// The limit itself is allowed: exactly limit bytes before the line feed pass, limit + 1 do not.
// The last two cases have no line feed, so an unfinished line is held to the same limit.
TEST(EventReader, LinesAndBuffersBeyondTheLimitAreOversized)
{
    const qsizetype limit = velqa::video::kLongestEventBytes;
    struct Case {
        QByteArray bytes;
        bool oversized;
    };
    const Case cases[] = {
        {QByteArray(limit, 'x') + "\n", false},
        {QByteArray(limit + 1, 'x') + "\n", true},
        {QByteArray(limit, 'x'), false},
        {QByteArray(limit + 1, 'x'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        EventLineBuffer buffer;
        EXPECT_EQ(buffer.append(c.bytes).oversized, c.oversized);
        // After an overflow nothing of it is left to join the next line.
        const EventLineBuffer::Lines after = buffer.append("\n{}\n");
        ASSERT_EQ(after.lines.size(), 2u);
        // The leading line feed closes whatever the buffer still held. That is the whole input in
        // the third case; in the others it is an empty line, as the input was either cut already
        // or dropped.
        EXPECT_EQ(after.lines[0], c.oversized || c.bytes.endsWith('\n') ? QByteArray() : c.bytes);
        EXPECT_EQ(after.lines[1], "{}");
    }
}

TEST(EventReader, EventLineChecks)
{
    struct Case {
        const char* line;
        const char* name; // null when the line is rejected
    };
    // The protocol is compared as a number, so 1, 1.0 and 1e0 pass while the string "1" does not.
    // The data may be absent but must be an object when present; the event name is required.
    const Case cases[] = {
        {R"({"protocol":1,"event":"ready","data":{"width":2}})", "ready"},
        {R"({"protocol":1.0,"event":"ready"})", "ready"},
        {R"({"protocol":1e0,"event":"ready"})", "ready"},
        {R"({"protocol":"1","event":"ready"})", nullptr},
        {R"({"protocol":2,"event":"ready"})", nullptr},
        {R"({"event":"ready"})", nullptr},
        {R"({"protocol":1,"event":"ready","data":[]})", nullptr},
        {R"({"protocol":1,"data":{}})", nullptr},
        {R"([1])", nullptr},
        {"", nullptr},
        {"{\"protocol\":1,", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto event = velqa::video::parse_event_line(c.line);
        ASSERT_EQ(event.has_value(), c.name != nullptr);
        if (event) {
            EXPECT_EQ(event->name, c.name);
        }
    }
}

TEST(EventReader, ElapsedTimeMustBeAFiniteNumberNotBelowZero)
{
    struct Case {
        const char* data;
        double expected; // -1 when refused
    };
    const Case cases[] = {
        {R"({"elapsed_ms":0})", 0.0},  {R"({"elapsed_ms":1500.5})", 1500.5}, {R"({"elapsed_ms":-1})", -1},
        {R"({"elapsed_ms":"5"})", -1}, {R"({"elapsed_ms":null})", -1},       {R"({})", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data);
        const auto elapsed = velqa::video::elapsed_ms(QJsonDocument::fromJson(c.data).object());
        // A refusal becomes -1, so one comparison covers both outcomes; 0 is the lowest value
        // accepted.
        EXPECT_EQ(elapsed.value_or(-1), c.expected);
    }
}

TEST(EventReader, FieldValuesAsText)
{
    struct Case {
        const char* json; // one array element
        const char* text;
    };
    // Whole numbers below 1e15 are written out, so -42.0 gives -42. From 1e15 on, and for
    // fractions, six significant digits are kept, so 3.14159265 gives 3.14159.
    const Case cases[] = {
        {R"("capture")", "capture"},
        {"true", "True"},
        {"false", "False"},
        {"null", "None"},
        {"7", "7"},
        {"-42.0", "-42"},
        {"999999999999999", "999999999999999"},
        {"1e15", "1e+15"},
        {"2.5", "2.5"},
        {"3.14159265", "3.14159"},
        {"1e-7", "1e-07"},
        {R"({"a":[1, 2]})", R"({"a":[1,2]})"},
        {"[1, \"b\"]", R"([1,"b"])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // QJsonDocument takes an object or an array at its root, so a bare value is wrapped in an
        // array and taken out again.
        const QJsonArray array = QJsonDocument::fromJson(QByteArray("[") + c.json + "]").array();
        ASSERT_EQ(array.size(), 1);
        EXPECT_EQ(velqa::video::json_value_text(array.first()), QString::fromUtf8(c.text));
    }
}

} // namespace
