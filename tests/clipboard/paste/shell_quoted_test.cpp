// A path as one shell word: bash reads every quoted word back as the path's own bytes, and no
// word holds a control byte a terminal would act on, whatever the name holds; names a shell takes
// as they stand, or in plain single quotes, keep the spelling they always had.
#include "clipboard/paste/selection_paste.h"
#include "tests/support/run_tool.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>

using namespace velqa::clipboard;

namespace shell_quoted_test {

// Every name that a file name may be: anything but NUL (and "/" inside a name, which a path
// holds as its separator).
QStringList hostile_paths()
{
    QString every_c0;
    for (char16_t c = 1; c < 0x20; ++c)
        every_c0 += QChar(c);
    return {
        QStringLiteral("/tmp/a\u0003touch pwnedC;touch pwnedD\nb.txt"),
        QStringLiteral("/tmp/\u001b[201~touch pwnedE\n"),
        QStringLiteral("/tmp/\u001b]0;title\u0007\u001b[2J"),
        QStringLiteral("/tmp/del\u007fete"),
        QStringLiteral("/tmp/tab\there"),
        QStringLiteral("/tmp/cr\rhere"),
        QStringLiteral("/tmp/") + every_c0,
        QStringLiteral("/tmp/c1 \u009b31m \u0085 end"),
        QStringLiteral("/tmp/\u0003it's \"q\" \\ !! $(touch pwnedF) `touch pwnedG` $HOME"),
        QStringLiteral("/tmp/\u0003\\'\\\\'"),
        QStringLiteral("/tmp/\u0003007 digits after"),
        QStringLiteral("/tmp/\u65e5\u672c caf\u00e9 \u0015\U0001F600"),
        QStringLiteral("/tmp/it's; rm x"),
        QStringLiteral("/tmp/!! $(touch pwnedH) `touch pwnedI`"),
        QStringLiteral("/tmp/\u65e5\u672c"),
    };
}

// What bash makes of each word: the arguments of printf, read back NUL-separated.
std::optional<QList<QByteArray>> bash_reads(const QStringList& words)
{
    QByteArray script;
    for (const QString& word : words)
        script += "printf '%s\\0' " + word.toUtf8() + "\n";
    const auto out =
        velqa::test::run_tool(QStringLiteral("bash"), {QStringLiteral("--norc"), QStringLiteral("-s")}, script);
    if (!out)
        return std::nullopt;
    QList<QByteArray> read = out->split('\0');
    read.removeLast(); // after the last NUL
    return read;
}

// A byte of UTF-8 under 0x20 or DEL, or a C1 control's two bytes.
bool holds_control_byte(const QByteArray& utf8)
{
    for (qsizetype k = 0; k < utf8.size(); ++k) {
        const auto byte = static_cast<unsigned char>(utf8[k]);
        if (byte < 0x20 || byte == 0x7f)
            return true;
        if (byte == 0xc2 && k + 1 < utf8.size() && static_cast<unsigned char>(utf8[k + 1]) < 0xa0)
            return true;
    }
    return false;
}

TEST(ShellQuoted, BashReadsEveryWordBackAsThePathsBytes)
{
    const QStringList paths = hostile_paths();
    QStringList words;
    for (const QString& path : paths) {
        words.append(shell_quoted(path));
        EXPECT_FALSE(holds_control_byte(words.last().toUtf8())) << words.last().toStdString();
    }
    const auto read = bash_reads(words);
    ASSERT_TRUE(read) << "bash did not run the words";
    ASSERT_EQ(read->size(), paths.size());
    for (qsizetype k = 0; k < paths.size(); ++k)
        EXPECT_EQ(read->at(k), paths[k].toUtf8()) << words[k].toStdString();
}

TEST(ShellQuoted, NamesWithoutControlCharactersKeepTheirSpelling)
{
    const struct {
        QString path;
        QString word;
    } cases[] = {
        {QStringLiteral("/data/q1.txt"), QStringLiteral("/data/q1.txt")},
        {QStringLiteral("/data/my notes.txt"), QStringLiteral("'/data/my notes.txt'")},
        {QStringLiteral("/data/it's"), QStringLiteral("'/data/it'\\''s'")},
        {QStringLiteral("/data/\u65e5\u672c"), QStringLiteral("'/data/\u65e5\u672c'")},
        {QStringLiteral("/data/a\u0003b"), QStringLiteral("$'/data/a\\003b'")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shell_quoted(c.path), c.word) << c.path.toStdString();
}

} // namespace shell_quoted_test
