// Reading the start of a text file for a preview: marks, UTF-8 and the legacy fallback, the clean
// cut at the limit, HTML files and unreadable files.
#include "clipboard/text_file_preview.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace velqa::clipboard;

namespace text_file_preview_test {

class TextFilePreviewTest : public ::testing::Test {
  protected:
    // The file is closed when the function ends, so its bytes are on disk before the caller reads
    // the path.
    QString write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;
};

// Puts the encoding's byte order mark in front of the text, for example FF FE for UTF-16 LE.
QByteArray encoded(QStringConverter::Encoding encoding, const QString& text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

TEST(TextFileDecode, MarksUtf8AndTheFallback)
{
    // Mixes characters of one, two, three and four UTF-8 bytes; the last is a surrogate pair in
    // UTF-16.
    const QString text = QStringLiteral("héllo 中文 😀");
    // The UTF-32 LE mark FF FE 00 00 begins with the UTF-16 LE mark FF FE, so the longer one has
    // to be recognised first. The fallback counts only for bytes that have no mark and aren't
    // valid UTF-8: in D6 D0, D6 opens a two-byte sequence that D0 can't continue, so the pair is
    // read as GBK.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* fallback;
        QString expected;
    } cases[] = {
        {"UTF-8 with a mark", encoded(QStringConverter::Utf8, text), "windows-1252", text},
        {"UTF-16 LE", encoded(QStringConverter::Utf16LE, text), "windows-1252", text},
        {"UTF-16 BE", encoded(QStringConverter::Utf16BE, text), "windows-1252", text},
        {"UTF-32 LE", encoded(QStringConverter::Utf32LE, text), "windows-1252", text},
        {"UTF-32 BE", encoded(QStringConverter::Utf32BE, text), "windows-1252", text},
        {"UTF-8 without a mark", text.toUtf8(), "windows-936", text},
        {"GBK through the Chinese code page", QByteArray("\xD6\xD0\xCE\xC4"), "windows-936", QStringLiteral("中文")},
        {"Shift_JIS through the Japanese code page", QByteArray("\x93\xFA\x96\x7B"), "windows-932",
         QStringLiteral("日本")},
        {"Windows-1252", QByteArray("caf\xE9 \x80"), "windows-1252", QStringLiteral("café €")},
        {"Latin-1 by Qt's name", QByteArray("caf\xE9"), "ISO-8859-1", QStringLiteral("café")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decode_text(c.bytes, QLatin1String(c.fallback)), c.expected) << c.what;
    EXPECT_EQ(legacy_code_page("zh"), "windows-936");
    EXPECT_EQ(legacy_code_page("en"), "windows-1252");
}

// 70 000 bytes with a three-byte character at offset 65 535: a limit of 65 536 cuts it, and it
// goes whole instead of showing as a replacement character.
TEST_F(TextFilePreviewTest, CutDropsABrokenUtf8SequenceWhole)
{
    QByteArray bytes(65535, 'a');
    bytes += "\xE2\x82\xAC"; // €
    bytes += QByteArray(70000 - bytes.size(), 'b');
    ASSERT_EQ(bytes.size(), 70000);
    const QString path = write(QStringLiteral("big.txt"), bytes);
    // The limit leaves only E2 of the three-byte character, and that lone byte must go without a
    // trace: 65 535 letters remain.
    const auto cut = read_text_file_preview(path, QStringLiteral("windows-1252"), 65536);
    ASSERT_TRUE(cut);
    EXPECT_TRUE(cut->truncated);
    EXPECT_EQ(cut->text, QString(65535, QLatin1Char('a')));
    EXPECT_TRUE(cut->html.isEmpty());
    // 65 535 + 3 = 65 538 bytes end right behind the character, so nothing may be dropped although
    // the file is still cut.
    const auto whole_char = read_text_file_preview(path, QStringLiteral("windows-1252"), 65538);
    ASSERT_TRUE(whole_char);
    EXPECT_TRUE(whole_char->text.endsWith(QStringLiteral("a€")));
    const auto all = read_text_file_preview(path, QStringLiteral("windows-1252"), 70000);
    ASSERT_TRUE(all);
    EXPECT_FALSE(all->truncated) << "a file of exactly the limit is whole";
    // Counted in UTF-16 units: 65 535 letters, one unit for the euro sign and 4 462 letters after
    // it, 69 998 in all from 70 000 bytes.
    EXPECT_EQ(all->text.size(), 65535 + 1 + (70000 - 65538));
}

// In UTF-16 BE "ð肀" is 00 F0 80 80: read as UTF-8 the cut would look like a broken four-byte
// sequence and lose a whole character.
TEST_F(TextFilePreviewTest, Utf16IsNeverCutByTheUtf8Rule)
{
    const QString unit = QStringLiteral("ð肀");
    QString text;
    for (int i = 0; i < 100; ++i)
        text += unit;
    const QString path = write(QStringLiteral("wide.txt"), encoded(QStringConverter::Utf16BE, text));
    // Two bytes of mark and ten pairs of four bytes: 42 of the file's 402 bytes, which hold 20
    // characters. The cut falls right behind F0 80 80, the very bytes that would mislead the UTF-8
    // rule.
    const auto preview = read_text_file_preview(path, QStringLiteral("windows-1252"), 2 + 4 * 10);
    ASSERT_TRUE(preview);
    EXPECT_TRUE(preview->truncated);
    EXPECT_EQ(preview->text, text.left(20));
    // The 43rd byte is the 00 that opens the next "ð", half of a two-byte unit.
    const auto odd = read_text_file_preview(path, QStringLiteral("windows-1252"), 2 + 4 * 10 + 1);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->text, text.left(20)) << "half a unit at the end is dropped, not shown";
}

TEST_F(TextFilePreviewTest, LegacyFileWithoutMarkReadsThroughTheFallback)
{
    // Eight bytes without a mark that aren't valid UTF-8; in GBK each pair is one character, which
    // gives four.
    const QString path = write(QStringLiteral("notes.txt"), QByteArray("\xD6\xD0\xCE\xC4\xCE\xC4\xBC\xFE"));
    const auto preview = read_text_file_preview(path, legacy_code_page("zh"), 65536);
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->text, QStringLiteral("中文文件"));
    EXPECT_FALSE(preview->truncated);
}

TEST_F(TextFilePreviewTest, HtmlFileGivesPlainTextAndKeepsItsMarkup)
{
    const QByteArray markup = "<html><body><h1>Title</h1><p>Body <b>bold</b></p></body></html>";
    // The names cover both endings and show that their case doesn't matter.
    for (const char* name : {"PAGE.HTML", "page.htm"}) {
        const auto preview = read_text_file_preview(write(QLatin1String(name), markup), "windows-1252", 65536);
        ASSERT_TRUE(preview) << name;
        EXPECT_EQ(preview->html, QString::fromLatin1(markup)) << name;
        EXPECT_FALSE(preview->text.contains('<')) << name;
        // The inline bold tag vanishes without splitting "Body bold". How the heading is parted
        // from the paragraph is left open, as the two are looked for separately.
        EXPECT_TRUE(preview->text.contains("Title") && preview->text.contains("Body bold")) << name;
    }
    // The same bytes under a .txt name stay as they are, tags included: the name's ending decides,
    // not the content.
    const auto text = read_text_file_preview(write("page.txt", markup), "windows-1252", 65536);
    EXPECT_TRUE(text->html.isEmpty());
    EXPECT_EQ(text->text, QString::fromLatin1(markup));
}

TEST_F(TextFilePreviewTest, MissingAndEmptyFiles)
{
    // No result means the path couldn't be read as a file. An empty file is a result of its own,
    // with empty text and no cut, so callers have to tell the two apart.
    EXPECT_FALSE(read_text_file_preview(dir_.filePath("missing.txt"), "windows-1252", 100));
    EXPECT_FALSE(read_text_file_preview(dir_.path(), "windows-1252", 100)) << "a folder is not a text";
    const auto empty = read_text_file_preview(write("empty.txt", {}), "windows-1252", 100);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->text.isEmpty());
    EXPECT_FALSE(empty->truncated);
}

} // namespace text_file_preview_test
