// The clipboard's payload formats and the merged paste's composition, without a display.
#include "cf_html.h"
#include "clipboard_capture.h"
#include "clipboard_formats.h"
#include "clipboard_image.h"
#include "clipboard_mime.h"
#include "clipboard_paste.h"
#include "html_fragment.h"
#include "item_store.h"
#include "merged_html.h"
#include "merged_rtf.h"
#include "multi_paste.h"
#include "rtf_tokens.h"
#include "store_schema.h"
#include "text_kind.h"

#include "store_test_support.h"

#include <gtest/gtest.h>

namespace velqa::clipboard_store {
namespace {

// Copies every byte, NULs included, so sizes and offsets in the string equal those of the block.
std::string text_of(const std::vector<std::uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The offsets count from the first byte of the header. The header takes 105 bytes, the document
// runs from 105 to 235 and a closing NUL makes 236. The fragment from 193 to 201 is the 8 bytes of
// the paragraph.
TEST(ClipboardPayload, HtmlFormatHeaderCountsBytesOfTheWrappedDocument)
{
    const std::string data = text_of(build_cf_html("<p>x</p>"));
    ASSERT_EQ(data.size(), 236u);
    EXPECT_EQ(data.substr(0, 105), "Version:0.9\r\nStartHTML:0000000105\r\nEndHTML:0000000235\r\n"
                                   "StartFragment:0000000193\r\nEndFragment:0000000201\r\n");
    EXPECT_EQ(data.substr(193, 8), "<p>x</p>");
    EXPECT_EQ(data.back(), '\0');

    // What another program offered comes back byte for byte once the header is taken off.
    const std::string document = "<html><body>é<!--StartFragment-->y<!--EndFragment--></body></html>";
    // The fragment's offsets in the parsed result count from the start of the document and not of
    // the block, and they count bytes: the é before the marker takes two.
    const auto parsed = parse_cf_html(text_of(wrap_cf_html_document(document)));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->document, document);
    ASSERT_TRUE(parsed->has_fragment);
    EXPECT_EQ(document.substr(parsed->fragment_start, parsed->fragment_end - parsed->fragment_start), "y");
}

TEST(ClipboardPayload, HtmlFormatReaderFallsBackOnTheTags)
{
    struct Case {
        std::string data;
        std::optional<std::string> document;
        bool fragment;
    };
    // In the first row EndHTML points past the data, so the document is found by its tag. The
    // second passes its length, 23, to keep both trailing NULs in the string; the reader drops
    // them. The offsets of the fourth row fit its data: the header is 61 bytes, x stands at 67 and
    // the document ends at 75. In the last row neither offset is usable.
    const std::vector<Case> cases = {
        {"StartHTML:5\r\nEndHTML:9999\r\n<html>a</html>", "<html>a</html>", false},
        {std::string("<HTML><b>x</b></HTML>\0\0", 23), "<HTML><b>x</b></HTML>", false},
        {"no markup here", std::nullopt, false},
        {"StartHTML:+61\r\nEndHTML:75\r\nStartFragment:67\r\nEndFragment:68\r\n<html>x</html>", "<html>x</html>", true},
        {"StartHTML:-1\r\nEndHTML:4x\r\n<html>x</html>", "<html>x</html>", false},
    };
    for (const Case& c : cases) {
        const auto parsed = parse_cf_html(c.data);
        // Comparing the presence first, with an assert, keeps the dereference of c.document below
        // from reaching an empty optional.
        ASSERT_EQ(parsed.has_value(), c.document.has_value()) << c.data;
        if (parsed) {
            EXPECT_EQ(parsed->document, *c.document) << c.data;
            EXPECT_EQ(parsed->has_fragment, c.fragment) << c.data;
        }
    }
}

TEST(ClipboardPayload, HtmlFormatReadsBackWhatItWrites)
{
    // These inputs contain what the format itself uses: its markers, a header line, html tags and
    // NULs. None of them may mislead the reader about where the document or the fragment ends.
    const std::vector<std::string> htmls = {
        "<p>x</p>",
        "\r</html><html",
        "<p>a<!--EndFragment-->b</p>",
        "<!--StartFragment-->c",
        "d\nStartHTML:1\r\n",
        "<html><body>e</body></html>",
        std::string("<html>\0</html>", 14),
        std::string("f\0", 2),
        "",
    };
    for (const std::string& html : htmls) {
        SCOPED_TRACE(html);
        const std::string data = text_of(build_cf_html(html));
        const auto parsed = parse_cf_html(data);
        ASSERT_TRUE(parsed);
        // The document is the block without the 105 header bytes and the final NUL, hence size
        // minus 106.
        EXPECT_EQ(parsed->document, data.substr(105, data.size() - 106));
        // Input that already has an html tag is left out of the fragment check; for the rest, the
        // fragment must be the input byte for byte, even when it holds a marker of its own.
        if (html.find("<html") == std::string::npos) {
            ASSERT_TRUE(parsed->has_fragment);
            EXPECT_EQ(parsed->document.substr(parsed->fragment_start, parsed->fragment_end - parsed->fragment_start),
                      html);
        }
    }
}

TEST(ClipboardPayload, FileListsKeepPosixPathsAndSurrogates)
{
    // A list is a 20-byte header, UTF-16 names that each end in a NUL, and one more NUL. No names
    // give 20 + 2 bytes; the four characters of /a/b give 20 + 8 + 2 + 2 = 32.
    EXPECT_EQ(build_hdrop({}).size(), 22u);
    EXPECT_EQ(build_hdrop({"/a/b"}).size(), 32u);
    const std::vector<std::string> paths = {"/home/me/a b.txt", "/tmp/😀#%.png"};
    EXPECT_EQ(parse_hdrop(build_hdrop(paths)), paths);
    // The leading word "copy" and the http address are no file URIs and are passed over. Both
    // kinds of line end are accepted, and file_uri has to escape # and % for the second path to
    // come back whole.
    EXPECT_EQ(paths_of_uri_list("copy\nfile:///home/me/a%20b.txt\r\n" + file_uri(paths[1]) + "\r\nhttp://x/y\n"),
              paths);
    EXPECT_EQ(file_uri("/tmp/a b#"), "file:///tmp/a%20b%23");
}

TEST(ClipboardPayload, FileListsRefuseNamesThatNameNoFile)
{
    // A NUL would split the entry in two, a replacement character names another file.
    EXPECT_EQ(paths_of_uri_list("file:///tmp/a%00b\r\nfile:///tmp/%FFname\r\nfile:///tmp/ok%20\r\n"
                                "file://localhost/%2e%2e\r\n"),
              (std::vector<std::string>{"/tmp/ok ", "/.."}));
    // The first field, 20, is the offset of the names, and the zero in the last field marks them
    // as single bytes instead of UTF-16.
    std::vector<std::uint8_t> narrow = {20, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The first name is no valid UTF-8 and the second is not absolute, so both are dropped while
    // the valid third one is still read: a bad entry does not end the list.
    for (const std::string name : {"/tmp/\xff", "relative/b", "/tmp/\xc3\xa9"}) {
        narrow.insert(narrow.end(), name.begin(), name.end());
        narrow.push_back(0);
    }
    // An empty name closes the list, so a second NUL follows the last entry's own.
    narrow.push_back(0);
    EXPECT_EQ(parse_hdrop(narrow), std::vector<std::string>{"/tmp/\xc3\xa9"});
}

// The block's terminator ends the text; a NUL the text holds is part of it, as every other
// character is.
TEST(ClipboardPayload, UnicodeTextEndsAtItsTerminatorAndKeepsTheNulsWithin)
{
    EXPECT_EQ(unicode_text_of(unicode_text_bytes("añ😀")), "añ😀");
    using namespace std::string_literals;
    // The s suffix builds the string with its full length; a plain literal would be cut at the NUL
    // before the code under test saw it.
    EXPECT_EQ(unicode_text_of(unicode_text_bytes("NUL\0end"s)), "NUL\0end"s);
    // A NUL at the front is text when something follows it, here with no terminator at all. In the
    // padded block the NULs at the end all go, and in the unterminated one the odd last byte, half
    // a code unit, is dropped.
    const std::vector<std::uint8_t> leading_nul = {0, 0, 'a', 0};
    EXPECT_EQ(unicode_text_of(leading_nul), "\0a"s);
    const std::vector<std::uint8_t> padded = {'a', 0, 0, 0, 0, 0};
    EXPECT_EQ(unicode_text_of(padded), "a");
    EXPECT_EQ(unicode_text_of(std::vector<std::uint8_t>{0, 0}), "");
    const std::vector<std::uint8_t> unterminated = {'a', 0, 'b', 0, 'c'};
    EXPECT_EQ(unicode_text_of(unterminated), "ab");
    const std::vector<std::uint8_t> lone_surrogate = {0x00, 0xD8, 'a', 0};
    // The literal is split because the a would otherwise be read as a further hex digit of the
    // escape before it.
    EXPECT_EQ(unicode_text_of(lone_surrogate), "\xEF\xBF\xBD"
                                               "a");
}

// The capture weighs a text against the bound by the size of its block, counted without making
// it: the count is the block's size for every width of character and for broken UTF-8.
TEST(ClipboardPayload, TheUnicodeTextSizeIsTheSizeOfItsBlock)
{
    using namespace std::string_literals;
    // The broken cases cover bytes that start no character, a character cut short at the end, an
    // overlong NUL and a surrogate written as UTF-8. The long one puts a surrogate pair after
    // 100000 single units.
    const std::vector<std::string> cases = {
        "",
        "ascii",
        "a\u00F1\u4E00\U0001F600",
        "NUL\0within"s,
        "\xFF\xFE broken",
        "cut \xE4\xB8",
        "\xF0\x9F\x98\x80\xC0\x80\xED\xA0\x80",
        std::string(100000, 'x') + "\U0001F600",
    };
    for (const std::string& text : cases) {
        // The size is taken from the raw text, while the block is built from its repaired form, so
        // counting must replace broken bytes exactly as lossy_utf8 does.
        EXPECT_EQ(unicode_text_size(text), unicode_text_bytes(lossy_utf8(text)).size()) << text.substr(0, 20);
    }
}

TEST(ClipboardPayload, PosixPathsClassifyBesideWindowsPaths)
{
    struct Case {
        std::string text;
        std::string kind;
    };
    // Each line has to be an absolute path, quoted or not, and the two styles may be mixed. A lone
    // slash, a name starting with two slashes and a list with one relative line get no kind.
    const std::vector<Case> cases = {
        {"/home/me/report.pdf", "path"},
        {"\"/tmp/with space\"\n/etc/hosts", "path"},
        {"/", ""},
        {"//server/share", ""},
        {"/tmp/a\nrelative/b", ""},
        {"C:\\a\n/home/b", "path"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text_sub_kind(c.text, false), c.kind) << c.text;
    }
}

TEST(ClipboardPayload, PicturesDecodeFromPngAndRepairedDibs)
{
    // Pixels are held as red, green, blue, alpha, while the DIB stores blue first: 10, 20, 30, 255
    // is written as 30, 20, 10, 255. The size is the 124-byte V5 header plus two pixels of 4
    // bytes.
    const DecodedImage image{2, 1, {10, 20, 30, 255, 40, 50, 60, 128}};
    const std::vector<std::uint8_t> dib = build_dibv5(image);
    ASSERT_EQ(dib.size(), 124u + 8u);
    EXPECT_EQ(std::vector<std::uint8_t>(dib.begin() + 124, dib.end()),
              (std::vector<std::uint8_t>{30, 20, 10, 255, 60, 50, 40, 128}));
    // The V5 header holds its masks only inside itself; the decoder still reads it.
    const auto from_dib = decode_clipboard_image(std::nullopt, ByteView(dib.data(), dib.size()), std::nullopt);
    ASSERT_TRUE(from_dib);
    EXPECT_EQ(from_dib->pixels, image.pixels);
    const std::vector<std::uint8_t> junk = {1, 2, 3};
    const PngResult png = encode_png(image.pixels.data(), 2, 1);
    const auto from_png =
        decode_clipboard_image(ByteView(png.bytes.data(), png.bytes.size()), std::nullopt, std::nullopt);
    ASSERT_TRUE(from_png);
    EXPECT_EQ(from_png->pixels, image.pixels);
    // A first argument that does not decode must not end the search; the DIB in the second one is
    // used instead.
    const auto fallback =
        decode_clipboard_image(ByteView(junk.data(), junk.size()), ByteView(dib.data(), dib.size()), std::nullopt);
    EXPECT_TRUE(fallback);
    EXPECT_TRUE(is_image_id(image_id_of(png.bytes)));
    EXPECT_FALSE(is_image_id("../../etc/passwd"));

    struct Size {
        std::uint32_t w, h, tw, th;
    };
    // The longer side becomes 64 and the other follows in proportion, but not below 1: for 1000x10
    // the height would be 0.64. Small pictures grow as well, 3x3 to 64x64, and one that already
    // fits keeps its size.
    for (const Size& s : std::vector<Size>{{1000, 10, 64, 1}, {10, 1000, 1, 64}, {64, 40, 64, 40}, {3, 3, 64, 64}}) {
        const ImageSize t = thumbnail_size(s.w, s.h);
        EXPECT_EQ(t.width, s.tw) << s.w << "x" << s.h;
        EXPECT_EQ(t.height, s.th) << s.w << "x" << s.h;
    }
}

// A BITMAPINFOHEADER DIB with a grey palette where it has one and rows of 0x5A, large enough for
// any bit count.
std::vector<std::uint8_t> dib_of(std::uint16_t bits, std::uint32_t compression, std::int32_t width = 3)
{
    // Room for the 40-byte header, a full palette of 256 four-byte entries and 4096 bytes of rows.
    // Fields not set below keep the 0x5A filling, so the reader has to cope with odd values there.
    std::vector<std::uint8_t> dib(40 + 256 * 4 + 4096, 0x5A);
    // Writes a value in little-endian order, lowest byte first, as the header fields are stored.
    const auto put = [&](std::size_t at, std::uint32_t value, int bytes) {
        for (int k = 0; k < bytes; ++k) {
            dib[at + k] = static_cast<std::uint8_t>(value >> (8 * k));
        }
    };
    put(0, 40, 4);
    put(4, static_cast<std::uint32_t>(width), 4);
    put(8, 2, 4);
    put(12, 1, 2);
    put(14, bits, 2);
    put(16, compression, 4);
    // Zero colours used means the full palette for the bit count. Left at the 0x5A filling, the
    // field would claim more than a billion entries.
    put(32, 0, 4);
    return dib;
}

TEST(ClipboardPayload, DibHeadersTheReaderCannotDecodeAreRefused)
{
    struct Case {
        std::uint16_t bits;
        std::uint32_t compression;
        std::int32_t width;
        bool decodes;
    };
    // Compression 3 takes its colour masks from the data, which is accepted for 16 bits and
    // refused for 24. The width 0x7FFFFFFF would overflow a 32-bit row size at 4 bytes a pixel. At
    // width 2000 and 24 bits, two rows need 12000 bytes and only 5120 follow the header.
    const std::vector<Case> cases = {
        {1, 0, 3, true},       {4, 0, 3, true},   {8, 0, 3, true},
        {16, 0, 3, true},      {24, 0, 3, true},  {32, 0, 3, true},
        {16, 3, 3, true},      {0, 0, 3, false},  {2, 0, 3, false},
        {3, 0, 3, false},      {5, 0, 3, false},  {6, 0, 3, false},
        {7, 0, 3, false},      {12, 0, 3, false}, {33, 0, 3, false},
        {0xFFFF, 0, 3, false}, {24, 3, 3, false}, {32, 0, 0x7FFFFFFF, false},
        {24, 0, 2000, false}, // rows past the data
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bits) + " bits, compression " + std::to_string(c.compression));
        const std::vector<std::uint8_t> dib = dib_of(c.bits, c.compression, c.width);
        const auto image = decode_clipboard_image(std::nullopt, ByteView(dib.data(), dib.size()), std::nullopt);
        EXPECT_EQ(image.has_value(), c.decodes);
        // The same DIB wrapped as a BMP file and given as the first argument has to be accepted or
        // refused alike, so neither way in is more lenient than the other.
        const std::vector<std::uint8_t> bmp = bmp_file_of_dib(ByteView(dib.data(), dib.size()));
        EXPECT_EQ(decode_clipboard_image(ByteView(bmp.data(), bmp.size()), std::nullopt, std::nullopt).has_value(),
                  c.decodes);
    }
    // This is the older 12-byte header form, for a 2x2 picture with a bit count of 0.
    const std::uint8_t core[] = {12, 0, 0, 0, 2, 0, 2, 0, 1, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(decode_clipboard_image(std::nullopt, ByteView(core, sizeof core), std::nullopt));
}

TEST(ClipboardPayload, PlaceholdersNameTheImageFormatsAndTheirSize)
{
    // The empty PNG entry has no bytes and does not appear in the placeholder; 412 * 1024 bytes
    // are shown as 412.0 KiB.
    const std::vector<RawFormat> formats = {{"CF_DIBV5", std::vector<std::uint8_t>(412 * 1024), kCfDibV5, false},
                                            {"PNG", std::vector<std::uint8_t>(0), 0xC000, false}};
    EXPECT_EQ(placeholder_content(formats), "[CF_DIBV5 412.0 KiB]");
    EXPECT_EQ(placeholder_content({}), "[raw 0 B]");
}

TEST(ClipboardPayload, RtfTokensReadAndWriteBack)
{
    struct Case {
        std::string rtf;
        std::string written;
    };
    // The writer puts a space after each control word. A hyphen without digits is text, a number
    // too large for 32 bits is held at 2147483647, and one of twenty digits is dropped with its
    // word kept. After bin3 the three bytes abc are raw data and def is text again. A group left
    // open is closed on writing.
    const std::vector<Case> cases = {
        {"{\\rtf1\\ansi\\deff0 Hi}", "{\\rtf1 \\ansi \\deff0 Hi}"},
        {"{\\f-}", "{\\f -}"},
        {"{\\li-720}", "{\\li-720 }"},
        {"{\\fs99999999999}", "{\\fs2147483647 }"},
        {"{\\fs12345678901234567890}", "{\\fs }"},
        {"{\\'e9\\{}", "{\\'e9\\{}"},
        {"{\\bin3 abcdef}", "{\\bin3 abcdef}"},
        {"{\\b unclosed", "{\\b unclosed}"},
    };
    for (const Case& c : cases) {
        std::size_t cursor = 0;
        const auto tokens = parse_rtf_group(c.rtf, cursor, 0);
        ASSERT_TRUE(tokens) << c.rtf;
        std::string out;
        write_rtf_tokens({RtfToken::group(*tokens)}, out);
        EXPECT_EQ(out, c.written) << c.rtf;
    }
    // Makes one outer group with depth groups inside it. The third argument of the parser is the
    // depth it starts from, and 512 nested levels are the most it takes; the limit bounds the
    // recursion.
    const auto nested = [](int depth) { return "{" + std::string(depth, '{') + std::string(depth + 1, '}'); };
    std::size_t cursor = 0;
    EXPECT_TRUE(parse_rtf_group(nested(512), cursor, 0));
    // The parser reads from the cursor and moves it, so it has to go back to 0 before another
    // string is parsed.
    cursor = 0;
    EXPECT_FALSE(parse_rtf_group(nested(513), cursor, 0));

    struct Destination {
        std::string group;
        std::optional<std::string> name;
    };
    // The star mark and spaces before the word are skipped. A group with no word after the star,
    // or one that starts with text, names no destination.
    for (const Destination& d : std::vector<Destination>{{"{\\*\\generator Riched20;}", "generator"},
                                                         {"{ \\*  \\listtext x}", "listtext"},
                                                         {"{\\*}", std::nullopt},
                                                         {"{x\\b}", std::nullopt}}) {
        cursor = 0;
        EXPECT_EQ(rtf_group_destination(*parse_rtf_group(d.group, cursor, 0)), d.name) << d.group;
    }
}

TEST(ClipboardPayload, MergedRtfRenumbersFontsAndColoursOfLaterDocuments)
{
    // The second item has no RTF, so its text is escaped into a group of its own, with the
    // separator as another group before it. The result ends in a NUL byte.
    const auto merged =
        compose_merged_rtf({{"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}hi}", "hi"}, {std::nullopt, "a{b}"}}, "\n");
    ASSERT_TRUE(merged);
    EXPECT_EQ(*merged, std::string("{\\rtf1 \\ansi {\\fonttbl {\\f0 Arial;}}{\\colortbl }{hi}{\\plain \\uc1 \\par }"
                                   "{\\plain \\uc1 a\\{b\\}}}") +
                           std::string(1, '\0'));

    // The base has fonts 0 and 1, and colours 0 (the empty automatic entry) and 1. Numbers of the
    // second document move past these: its f0 becomes f2 and its cf1 becomes cf2, while cf0 stays
    // the automatic colour.
    const std::string base = "{\\rtf1{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times;}}"
                             "{\\colortbl;\\red0\\green0\\blue255;}\\s2 base}";
    const std::string second = "{\\rtf1{\\fonttbl{\\f0\\fnil Courier;}}{\\colortbl;\\red255\\green0\\blue0;}"
                               "{\\f0\\af0\\pnf0\\cf1\\cf0\\s2\\cs15\\ls1\\ilvl0\\s x}"
                               "{\\listtext\\pard\\plain\\f0 \\'b7\\tab}}";
    const auto out = compose_merged_rtf({{base, "base"}, {second, "x"}}, "");
    ASSERT_TRUE(out);
    EXPECT_NE(out->find("{\\f2 \\fnil Courier;}"), std::string::npos) << *out;
    EXPECT_NE(out->find(";\\red255 \\green0 \\blue0 ;"), std::string::npos) << *out;
    // References to styles and lists are taken out of later documents, since their numbers would
    // point into the base's tables. A bare \s without a number stays, and so does the base's own
    // \s2.
    EXPECT_NE(out->find("{\\f2 \\af2 \\pnf2 \\cf2 \\cf0 \\s x}"), std::string::npos) << *out;
    // The listtext word is removed but its content stays, so the bullet survives as ordinary text.
    EXPECT_NE(out->find("{\\pard \\plain \\f2 \\'b7\\tab }"), std::string::npos) << *out;
    EXPECT_NE(out->find("\\s2 base"), std::string::npos) << *out;
    EXPECT_EQ(out->find("\\par "), std::string::npos) << "an empty separator writes no group";

    std::string escaped;
    text_to_rtf("é😀\t\r\n", escaped);
    // RTF writes UTF-16 units as signed 16-bit numbers. The emoji is the pair 0xD83D 0xDE00, and
    // 55357 - 65536 = -10179, 56832 - 65536 = -8704. The CR LF pair gives a single \par.
    EXPECT_EQ(escaped, "\\u233?\\u-10179?\\u-8704?\\tab \\par ");
    EXPECT_FALSE(compose_merged_rtf({{"no brace", "a"}, {"{\\notrtf}", "b"}}, "\n"));
}

TEST(ClipboardPayload, HtmlFragmentsBringTheirContext)
{
    struct Case {
        std::string html;
        std::string prefix, fragment, suffix;
    };
    // Table tags opened before the start marker are returned as prefix and closed again in the
    // suffix, as a bare cell would lose its table; html and body are left out. The markers match
    // in either case, and without them all of the input is the fragment.
    const std::vector<Case> cases = {
        {"<html><body><!--StartFragment--><b>x</b><!--EndFragment--></body></html>", "", "<b>x</b>", ""},
        {"<body><table><tr><!--StartFragment--><td>1</td><!--EndFragment--></tr></table></body>", "<table><tr>",
         "<td>1</td>", "</tr></table>"},
        {"<body><!--startfragment-->a<!--endfragment--></body>", "", "a", ""},
        {"<b>x</b>", "", "<b>x</b>", ""},
    };
    for (const Case& c : cases) {
        const HtmlFragmentParts parts = extract_html_fragment(c.html, std::nullopt);
        EXPECT_EQ(parts.prefix, c.prefix) << c.html;
        EXPECT_EQ(parts.fragment, c.fragment) << c.html;
        EXPECT_EQ(parts.suffix, c.suffix) << c.html;
    }
    const HtmlFragmentParts head = extract_html_fragment(
        "<html xmlns:o=\"urn:x\" lang=en XMLNS:v='a\"b'><head><meta name=ProgId content=Excel.Sheet>"
        "<style>.a{}</style><style>.b{}</style></head><body>y</body></html>",
        std::nullopt);
    // Namespace attributes are kept as written, with their quotes and letter case, and lang is
    // left out. The contents of both style elements are joined, each followed by CR LF.
    EXPECT_EQ(head.xmlns_attributes, (std::vector<std::string>{"xmlns:o=\"urn:x\"", "XMLNS:v='a\"b'"}));
    EXPECT_EQ(head.prog_id, std::optional<std::string>("Excel.Sheet"));
    EXPECT_EQ(head.styles, ".a{}\r\n.b{}\r\n");
    // The result is the position just after the closing bracket. The one inside the quoted title
    // does not count; in the second tag the quote comes after the tag has ended at 5.
    EXPECT_EQ(html_tag_end("<a title='x>y' href=z>", 1), 22u);
    EXPECT_EQ(html_tag_end("<a x>y'>", 1), 5u);
}

// A copy that offers HTML alone (programs here may) is recorded as the text a reader sees, and a
// paste without formatting, which replays the text formats alone, gives that text back.
TEST(ClipboardPayload, AnHtmlAloneCopyIsTheTextItShowsAndPastesAsText)
{
    // The folder is declared before the database that lives in it, so the connection is closed
    // before the folder object is destroyed.
    testing::ScratchFolder scratch;
    SharedDatabase database{
        {}, scratch.file("clipboard.db"), open_history_database(scratch.file("clipboard.db")), {}, {}};
    const struct {
        std::string html;
        std::string text;
    } cases[] = {
        {"<html><head><title>T</title><style>p{color:red}</style></head><body><h1>Big <i>title</i></h1>\n"
         "<script>alert(1)</script><p>para &amp; <b>bold</b></p></body></html>",
         "Big title\npara & bold"},
        {"<p>a&nbsp;b &lt;c&gt; &#233; &#x1F600; &bogus; &amp</p>", "a\u00a0b <c> \u00e9 \U0001F600 &bogus; &"},
        {"<table><tr><td>1</td><td>2</td></tr>\n<tr><td>3</td><td>4</td></tr></table>", "1\t2\n3\t4"},
        // Every reference of the standard's table, and numbers as a browser reads them.
        {"<p>caf&eacute; &Eacute;cole&hellip; &copyright &notit; &frac12 &zwnj; &#233x &#128; &#0; &#x110000;</p>",
         "caf\u00e9 \u00c9cole\u2026 \u00a9right \u00acit; \u00bd \u200c \u00e9x \u20ac \ufffd \ufffd"},
        // Line ends as the parser takes them in; the line break right after a pre's tag and white
        // space of any kind at either end are no part of the text.
        {"<pre>\r\nfirst\r\nsecond\rthird</pre>", "first\nsecond\nthird"},
        {"<pre>\f form feed</pre>", "form feed"},
        {"<pre>\rreturn</pre>", "return"},
        {"<p>a</p><pre>\n\nkept blank line</pre>", "a\n\nkept blank line"},
        {"<div>line<br>next</div><pre>  keep   this\n  too</pre><!-- <p>hidden</p> -->end",
         "line\nnext\n  keep   this\n  too\nend"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.html);
        const std::vector<std::uint8_t> document = build_cf_html(c.html);
        std::optional<CapturedChange> change =
            build_captured_item({RawFormat{"HTML Format", document, register_format("HTML Format"), false}},
                                {"HTML Format"}, std::nullopt, scratch.path());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->item.content, c.text);
        const std::int64_t id =
            save_captured_item(*database.connection, database.path, change->item, change->formats, 0);
        // The item was saved with its HTML, yet false asks for the paste without formatting, which
        // has to come down to one Unicode text entry made from the recorded content.
        const std::optional<ClipboardPayload> plain = item_payload(database, id, false);
        ASSERT_TRUE(plain);
        ASSERT_EQ(plain->size(), 1u);
        EXPECT_EQ((*plain)[0].format_id, kCfUnicodeText);
        EXPECT_EQ(unicode_text_of((*plain)[0].bytes), c.text);
    }
}

// A copied text that holds a NUL is recorded whole, read back whole and pasted whole.
TEST(ClipboardPayload, ACopiedTextWithANulIsKeptWhole)
{
    testing::ScratchFolder scratch;
    SharedDatabase database{
        {}, scratch.file("clipboard.db"), open_history_database(scratch.file("clipboard.db")), {}, {}};
    using namespace std::string_literals;
    const std::string text = "NUL\0end"s;
    // The text enters as a UTF-8 target and is turned into the Unicode text block that the capture
    // expects.
    const std::optional<std::vector<std::uint8_t>> block = format_bytes_of_target(
        "CF_UNICODETEXT", "text/plain;charset=utf-8", std::vector<std::uint8_t>(text.begin(), text.end()));
    ASSERT_TRUE(block);
    std::optional<CapturedChange> change = build_captured_item(
        {RawFormat{"CF_UNICODETEXT", *block, kCfUnicodeText, false}}, {"CF_UNICODETEXT"}, std::nullopt, scratch.path());
    ASSERT_TRUE(change);
    EXPECT_EQ(change->item.content, text);
    const std::int64_t id = save_captured_item(*database.connection, database.path, change->item, change->formats, 0);
    const std::optional<ItemRecord> stored = load_item(*database.connection, id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->content, text);
    const std::optional<ClipboardPayload> plain = item_payload(database, id, false);
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 1u);
    EXPECT_EQ(unicode_text_of((*plain)[0].bytes), text);
    // The way out is checked as well, from the block back to the UTF-8 target. at() throws if that
    // target is missing, which fails the test.
    EXPECT_EQ(text_of(targets_of_payload(*plain).at("text/plain;charset=utf-8")), text);
}

// A file manager here offers the copied files' paths or URIs as text beside the file list: the copy
// is a file item, and keeps the text for a program that reads text alone. Text that says anything
// else than the list keeps the copy a text item.
TEST(ClipboardPayload, AFileCopyWithItsPathsAsTextIsAFileItem)
{
    testing::ScratchFolder scratch;
    const std::vector<std::string> paths = {"/home/u/a b.txt", "/home/u/c.png"};
    const struct {
        std::string text;
        const char* kind;
    } cases[] = {
        {"/home/u/a b.txt\n/home/u/c.png", "file"},
        {"/home/u/a b.txt\r\n/home/u/c.png\r\n", "file"},
        {"file:///home/u/a%20b.txt\nfile:///home/u/c.png\n", "file"},
        {"/home/u/a b.txt", "text"},
        {"/home/u/c.png\n/home/u/a b.txt", "text"},
        {"see /home/u/a b.txt and /home/u/c.png", "text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::optional<CapturedChange> change =
            build_captured_item({RawFormat{"CF_UNICODETEXT", unicode_text_bytes(c.text), kCfUnicodeText, false},
                                 RawFormat{"CF_HDROP", build_hdrop(paths), kCfHdrop, false}},
                                {"CF_UNICODETEXT", "CF_HDROP"}, std::nullopt, scratch.path());
        ASSERT_TRUE(change);
        EXPECT_EQ(change->item.content_type, c.kind);
        // Both formats are kept whichever kind is chosen, so neither the list nor the text is
        // lost.
        EXPECT_EQ(change->formats.size(), 2u);
    }
}

TEST(ClipboardPayload, MergedHtmlRenamesClashingClassesOfLaterItems)
{
    EXPECT_EQ(compose_merged_html({}, "\n"),
              "<html>\r\n<head>\r\n<meta http-equiv=Content-Type content=\"text/html; charset=utf-8\">\r\n</head>\r\n"
              "<body>\r\n<!--StartFragment--><!--EndFragment-->\r\n</body>\r\n</html>");
    // HTML collapses runs of spaces, so some become non-breaking: at the start the first of two,
    // between words the second. A tab gives four of them, and CR LF a single line break.
    EXPECT_EQ(text_to_html("  x  y\tz\r\n"), "&nbsp; x &nbsp;y&nbsp;&nbsp;&nbsp;&nbsp;z<br>");

    const auto item = [](std::string styles, std::string fragment, std::optional<std::string> prog = std::nullopt) {
        HtmlFragmentParts parts;
        parts.styles = std::move(styles);
        parts.fragment = std::move(fragment);
        parts.prog_id = std::move(prog);
        return parts;
    };
    // The second item gives .xl65 another rule, so its class becomes xl65-2 in the styles and in
    // the markup, and foo beside it is untouched. The third differs from the first in white space
    // alone and keeps the shared name. The media block is copied as it is.
    const std::string merged = compose_merged_html(
        {item(".xl65 { color: red }", "<td class=xl65>1</td>", "Excel.Sheet"),
         item(".xl65 { color: blue }", "<td class=\"xl65 foo\">2</td>", "Word.Document"),
         item(".xl65 {  color:  red }", "<td class=xl65>3</td>"), item("@media print { .x { a: b } }", "4")},
        "\n");
    EXPECT_NE(merged.find("<td class=xl65>1</td><br><td class=\"xl65-2 foo\">2</td><br><td class=xl65>3</td>"),
              std::string::npos)
        << merged;
    EXPECT_NE(merged.find(".xl65-2\r\n\t{ color: blue }"), std::string::npos) << merged;
    EXPECT_NE(merged.find("@media print { .x { a: b } }\r\n"), std::string::npos) << merged;
    EXPECT_EQ(merged.find("ProgId"), std::string::npos) << "disagreeing ProgIds give none";
}

// Store items for the merged paste, written through the store's own save.
class MergedPaste : public ::testing::Test {
  protected:
    std::int64_t add(const std::string& content, const std::string& type, std::vector<RawFormat> formats = {},
                     std::optional<std::string> html = std::nullopt)
    {
        ItemRecord item = new_item_record(content, type);
        item.html_content = std::move(html);
        // The lock is held for the save alone and is released when add returns, before a test
        // starts a merge.
        std::lock_guard lock(database.lock);
        return save_captured_item(*database.connection, database.path, item, formats, 0);
    }

    std::int64_t add_image(std::uint32_t width, std::uint32_t height, std::uint8_t red)
    {
        // Every byte gets the same value, alpha included, so the alpha of a merged pixel tells
        // which image it came from.
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, red);
        PngResult png = encode_png(pixels.data(), width, height);
        return add("[" + std::to_string(width) + "x" + std::to_string(height) + "]", "image",
                   {{"PNG", std::move(png.bytes), register_format("PNG"), false}});
    }

    MergeOutcome merge(const std::vector<std::int64_t>& ids, MergedPasteOptions options)
    {
        // The callback takes the place of the clipboard: it records the payload and the own-write
        // flag for the test and reports success. A later merge overwrites both.
        return multi_paste_merge(database, ids, options, [&](const ClipboardPayload& payload, bool own) {
            written = payload;
            own_write = own;
            return true;
        });
    }

    // Returns a pointer into written, valid until the next merge replaces the payload. An absent
    // format gives null, so the tests assert before they dereference it.
    const ClipboardWriteEntry* entry(std::uint32_t id) const
    {
        for (const ClipboardWriteEntry& e : written) {
            if (e.format_id == id) {
                return &e;
            }
        }
        return nullptr;
    }

    // The order of these members matters: database is opened on a path from scratch, so scratch
    // has to be built first and is destroyed last.
    testing::ScratchFolder scratch;
    SharedDatabase database{
        {}, scratch.file("clipboard.db"), open_history_database(scratch.file("clipboard.db")), {}, {}};
    ClipboardPayload written;
    bool own_write = false;
};

TEST_F(MergedPaste, TextHtmlAndImageMergeIntoOneRichPayload)
{
    const std::int64_t text = add("a", "text");
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\b rich}";
    const std::int64_t html = add("rich", "text",
                                  {{"Rich Text Format", std::vector<std::uint8_t>(rtf.begin(), rtf.end()),
                                    register_format("Rich Text Format"), false}},
                                  "<html><body><!--StartFragment--><b>rich</b><!--EndFragment--></body></html>");
    const std::int64_t image = add_image(4, 2, 200);
    MergedPasteOptions options;
    options.rich = true;
    // No item has the id 999; it is left out of the outcome and does not stop the merge.
    const MergeOutcome outcome = merge({text, html, image, 999}, options);
    EXPECT_EQ(outcome.ids, (std::vector<std::int64_t>{text, html, image}));
    EXPECT_TRUE(own_write);
    ASSERT_TRUE(entry(kCfUnicodeText));
    // The image has no text to give and adds no empty line. The default options join the two texts
    // with CR LF.
    EXPECT_EQ(unicode_text_of(entry(kCfUnicodeText)->bytes), "a\r\nrich");
    ASSERT_TRUE(entry(register_format("HTML Format")));
    const auto document = parse_cf_html(text_of(entry(register_format("HTML Format"))->bytes));
    ASSERT_TRUE(document);
    EXPECT_NE(document->document.find("<!--StartFragment-->a<br><b>rich</b><br><img src=\"data:image/png;base64,"),
              std::string::npos)
        << document->document;
    ASSERT_TRUE(entry(register_format("Rich Text Format")));
    // The second item is the first with RTF of its own, so it supplies the header and font table,
    // yet the plain text "a" still comes before it. The image leaves no trace here, while the HTML
    // carries it as a data address.
    EXPECT_EQ(text_of(entry(register_format("Rich Text Format"))->bytes),
              std::string("{\\rtf1 \\ansi {\\fonttbl {\\f0 Arial;}}{\\colortbl }{\\plain \\uc1 a}"
                          "{\\plain \\uc1 \\par }{\\b rich}}") +
                  std::string(1, '\0'));

    // rich is still set, but plain_text wins: the image drops out of the ids and one text entry is
    // written. With keep_merged the write is no longer flagged as the program's own.
    options.keep_merged = true;
    options.plain_text = true;
    EXPECT_EQ(merge({text, image}, options).ids, (std::vector<std::int64_t>{text}));
    EXPECT_FALSE(own_write);
    EXPECT_EQ(written.size(), 1u);
}

// The lines the merge puts between texts and paths end as the system's programs read them: CR
// LF on Windows, where it is the clipboard's rule, LF on Linux, where a CR shows as a glyph.
TEST_F(MergedPaste, JoinedLinesEndAsTheSystemClipboardReadsThem)
{
    const std::int64_t first = add("one", "text");
    const std::int64_t files = add("{\"files\":[\"/tmp/a.txt\",\"/tmp/b.txt\"]}", "file");
    struct Case {
        const char* line_end;
        const char* separator;
        const char* text;
    };
    // Line ends inside the separator follow line_end too: in the last row its CR LF comes out as
    // LF. The file item gives one line for each path, joined by the same line end.
    const Case cases[] = {
        {"\r\n", "\n", "one\r\n/tmp/a.txt\r\n/tmp/b.txt"},
        {"\n", "\n", "one\n/tmp/a.txt\n/tmp/b.txt"},
        {"\n", "\r\n---\r\n", "one\n---\n/tmp/a.txt\n/tmp/b.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line_end);
        MergedPasteOptions options;
        options.line_end = c.line_end;
        options.separator = c.separator;
        options.plain_text = true;
        ASSERT_EQ(merge({first, files}, options).ids, (std::vector<std::int64_t>{first, files}));
        ASSERT_TRUE(entry(kCfUnicodeText));
        EXPECT_EQ(unicode_text_of(entry(kCfUnicodeText)->bytes), c.text);
    }
}

TEST_F(MergedPaste, ImagesStitchIntoOnePicture)
{
    const std::int64_t wide = add_image(100, 50, 10);
    const std::int64_t small = add_image(60, 30, 20);
    for (const bool vertical : {true, false}) {
        MergedPasteOptions options;
        options.vertical = vertical;
        EXPECT_EQ(merge({wide, small}, options).ids, (std::vector<std::int64_t>{wide, small}));
        ASSERT_EQ(written.size(), 2u);
        const auto picture = decode_clipboard_image(ByteView(written[0].bytes.data(), written[0].bytes.size()),
                                                    std::nullopt, std::nullopt);
        ASSERT_TRUE(picture);
        // Stacked, the canvas takes the wider width and the sum of the heights, 100 x 80; side by
        // side it is the sum of the widths and the greater height, 160 x 50.
        EXPECT_EQ(picture->width, vertical ? 100u : 160u);
        EXPECT_EQ(picture->height, vertical ? 80u : 50u);
        const auto pixel = [&](std::uint32_t x, std::uint32_t y) {
            // The + 3 selects the alpha byte of the pixel, which add_image set to the image's own
            // value.
            return picture->pixels[(y * picture->width + x) * 4 + 3];
        };
        EXPECT_EQ(pixel(vertical ? 0 : 100, vertical ? 50 : 0), 20) << "the second image starts after the first";
        // The far corner lies outside the 60 x 30 image in both layouts, so it shows that the
        // unused area was not filled.
        EXPECT_EQ(pixel(vertical ? 99 : 159, vertical ? 79 : 49), 0) << "the rest of the canvas stays transparent";
        EXPECT_EQ(written[1].format_id, kCfDibV5);
    }
    // An empty selection is a normal call that merges nothing and returns no ids.
    MergeOutcome none = merge({}, MergedPasteOptions{});
    EXPECT_TRUE(none.ids.empty());
}

} // namespace
} // namespace velqa::clipboard_store
