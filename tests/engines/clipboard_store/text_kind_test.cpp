// What the classification calls a text, a file list and a colour.
#include "text_kind.h"

#include <gtest/gtest.h>

namespace velqa::clipboard_store {
namespace {

TEST(TextKind, TextsAreLinksColoursPathsOrNothing)
{
    struct Case {
        std::string text;
        std::string kind;
    };
    // A scheme needs something after it, and three hex digits count as a colour only in the case
    // that has letters. With several lines, each must be a path once blank lines and outer spaces
    // are dropped. The last two texts are both 4097 bytes long; the second, 3 + 4094, would be a
    // path but for its length.
    const std::vector<Case> cases = {
        {"https://a", "url"},
        {"HTTP://A.B", "url"},
        {"ftp://x", "url"},
        {"file://x", "url"},
        {"https://", ""},
        {"www.example.com", "url"},
        {"www.example", ""},
        {"www..com", ""},
        {"www.example.", ""},
        {"see https://a", ""},
        {"  https://a\n", "url"},
        {"#ff8800", "color"},
        {"#FF880080", "color"},
        {"#abc", "color"},
        {"#123", ""},
        {"#12345", ""},
        {"ff8800", ""},
        {"rgb(255, 0, 0)", "color"},
        {"RGBA (10 20 30 / 50%)", "color"},
        {"rgb(256, 0, 0)", ""},
        {"rgb(10%, 101%, 0)", ""},
        {"rgb(1, 2)", ""},
        {"rgb(1, 2, 3, 0.5 / 1)", ""},
        {"rgb(1 2 3 /)", ""},
        {"hsl(120deg, 100%, 50%)", "color"},
        {"hsl(120DEG, 100%, 50%)", ""},
        {"C:\\Users\\me\\a.txt", "path"},
        {"\"C:/Program Files/x\"", "path"},
        {"C:\\a\n\r\n  D:\\b  \r\n", "path"},
        {"C:\\a:b", ""},
        {"C:\\a*", ""},
        {"relative\\path", ""},
        {"C:\\a\nnot a path", ""},
        {"\\\\server\\share\\dir", "path"},
        {"\\\\server", ""},
        {"\\\\server\\", ""},
        {"\\\\\\share", ""},
        {"plain words", ""},
        {std::string(4097, 'C'), ""},
        {"C:\\" + std::string(4094, 'a'), ""},
    };
    for (const Case& c : cases) {
        // Only the first 40 bytes are printed on failure, since two of the texts are thousands of
        // bytes long.
        EXPECT_EQ(classify_sub_kind("text", c.text, false), c.kind) << c.text.substr(0, 40);
    }
    // With true as the third argument a plain text counts as a colour; the same flag, and even a
    // link as content, gives an image no kind.
    EXPECT_EQ(classify_sub_kind("text", "plain", true), "color");
    EXPECT_EQ(classify_sub_kind("image", "https://a", true), "");
}

// The white space around a text goes, whatever its width in UTF-8; what is within stays. The
// end is found from the back, by whole characters.
TEST(TextKind, TrimmingTakesTheWhiteSpaceAroundATextOnly)
{
    // U+4E00 is stored as E4 B8 80 and the white space U+3000 as E3 80 80. Both end in the byte
    // 80, so the last byte alone cannot tell whether a character belongs to the text.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {" \t\r\n", ""},
        {"  a b  ", "a b"},
        {"\u3000\u00A0word\u3000", "word"},
        {"\u2028x\u2029\u2003", "x"},
        {"end\u00E9", "end\u00E9"},
        {"ends\u4E00 \u3000", "ends\u4E00"},
        {"emoji\U0001F600\n", "emoji\U0001F600"},
        {"\u00A0", ""},
    };
    for (const auto& [text, trimmed] : cases) {
        EXPECT_EQ(trim_white_space(text), trimmed) << text;
    }
}

TEST(TextKind, FileListsShareOneKindOrNone)
{
    struct Case {
        std::string content;
        std::string kind;
    };
    // Only the last extension counts, so backup.tar.gz is an archive. A name with nothing after
    // its last dot, or with only a leading dot, is taken as a folder. The number 42 is skipped and
    // does not spoil the list, while an image beside a PDF leaves no shared kind. Text after the
    // closing brace makes the whole content invalid.
    const std::vector<Case> cases = {
        {R"({"files":["C:\\a.png","D:/b.JPG"]})", "image"},
        {R"({"files":["a.png","b.pdf"]})", ""},
        {R"({"files":["backup.tar.gz"]})", "archive"},
        {R"({"files":["C:\\Music\\"]})", "folder"},
        {R"({"files":[".hidden"]})", "folder"},
        {R"({"files":["name."]})", "folder"},
        {R"({"files":["a.abcdefghijklmnop"]})", ""},
        {R"({"files":["a.unknown"]})", ""},
        {R"({"files":[42, "notes.md"]})", "markdown"},
        {R"({"files":[]})", ""},
        {R"(["a.png"])", ""},
        {R"({"files":["a.png"]} trailing)", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(classify_sub_kind("file", c.content, false), c.kind) << c.content;
    }
}

TEST(TextKind, ColourValuesRoundHalfAwayFromZero)
{
    struct Case {
        std::string text;
        Rgba rgba;
    };
    // Half of 255 is 127.5 and becomes 128, for the alpha value too. Hues wrap around the circle:
    // 360 equals 0, red, and -240 equals 120, green. At 100% lightness the hue no longer matters
    // and the result is white.
    const std::vector<Case> cases = {
        {"hsl(120, 100%, 50%)", {0, 255, 0, 255}},    {"rgba(50%, 50%, 50%, 0.5)", {128, 128, 128, 128}},
        {"hsl(33, 40%, 100%)", {255, 255, 255, 255}}, {"hsl(360, 100%, 50%)", {255, 0, 0, 255}},
        {"hsl(-240, 100%, 50%)", {0, 255, 0, 255}},
    };
    for (const Case& c : cases) {
        // Comparing optionals lets a text that did not parse fail the check without reading a
        // missing value.
        EXPECT_EQ(parse_css_color(c.text), std::optional<Rgba>(c.rgba)) << c.text;
    }
    // Each short digit is doubled, so f80 is read as ff 88 00, or 255, 136, 0, with full alpha.
    // Five digits fit no form.
    EXPECT_EQ(parse_hex_color("f80"), std::optional<Rgba>(Rgba{255, 136, 0, 255}));
    EXPECT_EQ(parse_hex_color("12345"), std::nullopt);
}

} // namespace
} // namespace velqa::clipboard_store
