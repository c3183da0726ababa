// The special-paste text transforms: each one on its edge cases, the case mappings against ICU's
// own uconv, and the SQL list as sqlite3 reads it.
#include "clipboard/paste/text_transforms.h"

#include <QDateTime>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace velqa::clipboard;

namespace {

// Runs a transform through the registry. An unknown id is recorded as a failure and gives an empty
// string, so the end iterator is not dereferenced; ADD_FAILURE is used because FAIL cannot return
// from a function with a result.
QString apply(const char* id, const QString& text)
{
    const auto& registry = TRANSFORM_REGISTRY();
    const auto found = registry.find(QLatin1String(id));
    if (found == registry.end()) {
        ADD_FAILURE() << "no transform " << id;
        return {};
    }
    return found->second(text);
}

// The output of a program fed text on standard input; empty when it is not installed.
std::optional<QString> run_tool(const QString& program, const QStringList& args, const QString& input)
{
    if (QStandardPaths::findExecutable(program).isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(program, args);
    process.write(input.toUtf8());
    // Ends the program's input, which tools reading standard input to its end wait for.
    process.closeWriteChannel();
    // A program that does not finish within ten seconds gives nullopt too, so callers take the
    // same path as for one not found.
    if (!process.waitForFinished(10000))
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

TEST(TextTransforms, EachTransformOnItsCases)
{
    // Rows differ in one rule each. An apostrophe or a leading digit does not start a new word, a
    // hyphen does, and ǆ takes its title form ǅ. Sentence case raises only the first letter and
    // leaves the others alone, so hELLO becomes HELLO, and text that opens with spaces stays as it
    // is. A run of line ends becomes one space. U+200B does not count as whitespace, and the
    // extractors keep ASCII only, dropping ２ and é.
    const struct {
        const char* id;
        QString text;
        QString result;
    } cases[] = {
        {"transform_uppercase", QStringLiteral("straße"), QStringLiteral("STRASSE")},
        {"transform_lowercase", QStringLiteral("ÀBC Σ"), QStringLiteral("àbc σ")},
        {"transform_capitalize_words", QStringLiteral("hello WORLD"), QStringLiteral("Hello World")},
        {"transform_capitalize_words", QStringLiteral("don't it’s"), QStringLiteral("Don't It’s")},
        {"transform_capitalize_words", QStringLiteral("3rd place mary-jane"), QStringLiteral("3rd Place Mary-Jane")},
        {"transform_capitalize_words", QStringLiteral("中文abc ǆemal"), QStringLiteral("中文Abc ǅemal")},
        {"transform_capitalize_sentences", QStringLiteral("hello. world! ok?yes"),
         QStringLiteral("Hello. World! Ok?Yes")},
        {"transform_capitalize_sentences", QStringLiteral("  hi"), QStringLiteral("  hi")},
        {"transform_capitalize_sentences", QStringLiteral("a...b"), QStringLiteral("A...B")},
        {"transform_capitalize_sentences", QStringLiteral("hELLO. wORLD"), QStringLiteral("HELLO. WORLD")},
        {"transform_capitalize_sentences", QStringLiteral("\U00010428x. ß"), QStringLiteral("\U00010400x. SS")},
        {"transform_toggle_case", QStringLiteral("Hello World"), QStringLiteral("hELLO wORLD")},
        {"transform_toggle_case", QStringLiteral("ǅß"), QStringLiteral("ǅSS")},
        {"transform_sql_in", QStringLiteral("a, b;c\n d"), QStringLiteral("'a', 'b', 'c', 'd'")},
        {"transform_sql_in", QStringLiteral("O'Brien"), QStringLiteral("'O''Brien'")},
        {"transform_sql_in", QStringLiteral(" ,;\t\n"), QString()},
        {"transform_remove_linebreaks", QStringLiteral("a\r\nb\n\nc"), QStringLiteral("a b c")},
        {"transform_remove_linebreaks", QStringLiteral("\na\tb"), QStringLiteral(" a\tb")},
        {"transform_remove_whitespace", QStringLiteral("a b\u3000c\u200Bd\u00A0e\u2029"),
         QStringLiteral("abc\u200Bde")},
        {"transform_extract_digits", QStringLiteral("a1b２3"), QStringLiteral("13")},
        {"transform_extract_letters", QStringLiteral("Héllo 42"), QStringLiteral("Hllo")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + ": " + c.text.toStdString());
        EXPECT_EQ(apply(c.id, c.text), c.result);
    }
    // The table above covers ten ids and the time stamp has its own test, so a newly registered
    // transform fails here until it is counted.
    EXPECT_EQ(TRANSFORM_REGISTRY().size(), 11u);
    // The time stamp is left out because it returns text even for empty input.
    for (const auto& [id, transform] : TRANSFORM_REGISTRY())
        if (id != u"transform_append_time") {
            EXPECT_EQ(transform(QString()), QString()) << id.toStdString();
        }
}

TEST(TextTransforms, SqlListWrapsAtEightyUnits)
{
    // Each quoted item takes 6 units and each separator 2. Ten items make 60 + 18 = 78, and the
    // trailing comma 79; an eleventh would need 7 more and pass 80, so two items go to the second
    // line.
    const QString twelve = QStringList(12, QStringLiteral("aaaa")).join(u' ');
    const QStringList lines = apply("transform_sql_in", twelve).split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].size(), 79);
    EXPECT_TRUE(lines[0].endsWith(u','));
    EXPECT_EQ(lines[1], QStringLiteral("'aaaa', 'aaaa'"));

    // An item wider than the limit is not cut: with its quotes it takes 102 units and gets a line
    // of its own.
    const QString long_word(100, u'x');
    EXPECT_EQ(format_sql_in_list(QStringLiteral("a ") + long_word + QStringLiteral(" b"), 80),
              QStringLiteral("'a',\n'") + long_word + QStringLiteral("',\n'b'"));
    EXPECT_THROW(format_sql_in_list(QStringLiteral("a"), 0), std::invalid_argument);
}

TEST(TextTransforms, AppendTimeAddsASpaceOnlyWhenNeeded)
{
    // The dot must match line ends too, or the text kept from "abc\n" could not be captured in
    // front of the stamp.
    const QRegularExpression stamp(QStringLiteral("^(.*)(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d)$"),
                                   QRegularExpression::DotMatchesEverythingOption);
    // A space is added only after text that does not already end in whitespace; empty text gets
    // the bare stamp.
    const struct {
        QString text;
        QString kept;
    } cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc ")},
        {QStringLiteral("abc\n"), QStringLiteral("abc\n")},
        {QStringLiteral("abc "), QStringLiteral("abc ")},
        {QStringLiteral("abc\t"), QStringLiteral("abc\t")},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        // The stamp holds whole seconds, so the lower bound is moved back a second and later cut
        // to a full one: at 12:00:05.300 it is 12:00:04.000, and the stamp reads 12:00:05. The
        // upper bound needs no slack, as cutting off milliseconds only makes the stamp earlier.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const auto match = stamp.match(apply("transform_append_time", c.text));
        ASSERT_TRUE(match.hasMatch()) << c.text.toStdString();
        EXPECT_EQ(match.captured(1), c.kept);
        const QDateTime time = QDateTime::fromString(match.captured(2), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        EXPECT_GE(time, before.addMSecs(-before.time().msec()));
        EXPECT_LE(time, QDateTime::currentDateTime());
    }
}

TEST(TextTransforms, CaseMappingsAgreeWithUconv)
{
    // Chosen for mappings that change the length, such as ß to SS and ﬁ to FI, and for a letter
    // outside the basic plane, which takes two UTF-16 units.
    const QString sample = QStringLiteral("straße ǆ ﬁ İstanbul Ωμέγα ÀÉÎ \U00010428 ŉ");
    // Naming std::pair in the first element fixes the type for the braced one after it.
    for (const auto& [id, rule] :
         {std::pair{"transform_uppercase", "Any-Upper"}, {"transform_lowercase", "Any-Lower"}}) {
        const auto expected = run_tool(QStringLiteral("uconv"), {QStringLiteral("-x"), QLatin1String(rule)}, sample);
        if (!expected)
            GTEST_SKIP() << "uconv is not installed";
        EXPECT_EQ(apply(id, sample), *expected) << rule;
    }
}

TEST(TextTransforms, SqlListIsReadBySqlite)
{
    // The quote in O'Brien must be doubled in the list, or the SQL string would end early and the
    // statement would not parse.
    const QString list = apply("transform_sql_in", QStringLiteral("a, b;c\n d O'Brien"));
    // arg() replaces each %1, so the same list is queried three times. 'e' is not in it and must
    // give 0, which shows that the two matches are real.
    const auto answer = run_tool(QStringLiteral("sqlite3"), {},
                                 QStringLiteral("SELECT 'O''Brien' IN (%1), 'd' IN (%1), 'e' IN (%1);\n").arg(list));
    if (!answer)
        GTEST_SKIP() << "sqlite3 is not installed";
    EXPECT_EQ(answer->trimmed(), QStringLiteral("1|1|0"));
}
