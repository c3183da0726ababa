// The file item's content document: what the manage dialog writes for one path and which path
// it reads back from what the store or an older record holds.

#include "clipboard/file_content_json.h"
#include "tests/support/print_qstring.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace velqa::clipboard {
namespace {

// Paths in the tests are written with "/"; the functions give the platform's separators.
QString native(const char* path)
{
    return QDir::toNativeSeparators(QString::fromUtf8(path));
}

TEST(FileContentJson, NormalisedPathsAreCleanedAndTrimmed)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    const Case cases[] = {
        {"/home/a/./b.txt ", "/home/a/b.txt"},
        {"  /home//a///b.txt", "/home/a/b.txt"},
        {"/home/a/x/../b.txt", "/home/a/b.txt"},
        {"/home/a/dir/", "/home/a/dir"},
        {"/", "/"},
        {"C:/Users/a/./b.txt ", "C:/Users/a/b.txt"},
#ifdef Q_OS_WIN
        // Drive roots and backslashes are separators only where the platform says so.
        {"C:/", "C:/"},
        {"C:\\dir\\", "C:/dir"},
#endif
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(normalize_file_path(QString::fromUtf8(c.input)), native(c.expected));
    }
}

TEST(FileContentJson, QuotedTextEscapesOnlyWhatJsonRequires)
{
    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("C:\\x\\y.txt"), QStringLiteral("\"C:\\\\x\\\\y.txt\"")},
        {QStringLiteral("a\"b\tc"), QStringLiteral("\"a\\\"b\\tc\"")},
        {QStringLiteral("\b\f\n\r"), QStringLiteral("\"\\b\\f\\n\\r\"")},
        {QStringLiteral("x\x1fy\x01"), QStringLiteral("\"x\\u001fy\\u0001\"")},
        {QStringLiteral("/a/b\x7f"), QStringLiteral("\"/a/b\x7f\"")},
        {QStringLiteral("报告 ファイル \U0001F600"), QStringLiteral("\"报告 ファイル \U0001F600\"")},
        {QString(QChar(0xD800)), QStringLiteral("\"") + QChar(0xD800) + QStringLiteral("\"")},
        {QString(), QStringLiteral("\"\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.toStdString());
        EXPECT_EQ(json_quote(c.input), c.expected);
    }
}

TEST(FileContentJson, WrittenDocumentHasTheFixedShapeAndReadsBack)
{
    const QString written = file_content_json(QStringLiteral("/home/a/./b \"x\".txt "));
    const QString path = native("/home/a/b \"x\".txt");
    EXPECT_EQ(written, QStringLiteral("{\"files\": [") + json_quote(path) + QStringLiteral("]}"));

    const QJsonDocument doc = QJsonDocument::fromJson(written.toUtf8());
    ASSERT_TRUE(doc.isObject());
    EXPECT_EQ(doc.object().value(QStringLiteral("files")).toArray(), QJsonArray{path});
    EXPECT_EQ(first_file_path(written), path);

    const QString unicode = native("/home/a/报告\U0001F600.txt");
    EXPECT_EQ(first_file_path(file_content_json(unicode)), unicode);
}

TEST(FileContentJson, FirstPathOfEveryContentShape)
{
    struct Case {
        const char* name;
        std::optional<QString> content;
        QString expected;
    };
    const Case cases[] = {
        {"no content", std::nullopt, QString()},
        {"blank", QStringLiteral("  \n "), QString()},
        {"NaN", QStringLiteral(" NaN "), QString()},
        {"Infinity", QStringLiteral("Infinity"), QString()},
        {"-Infinity", QStringLiteral("-Infinity"), QString()},
        {"bare path", QStringLiteral(" /home/a/dir/ "), native("/home/a/dir")},
        {"bare windows path", QStringLiteral("C:\\dir\\x.txt"), normalize_file_path(QStringLiteral("C:\\dir\\x.txt"))},
        {"two json values", QStringLiteral("1, 2"), QStringLiteral("1, 2")},
        {"string literal", QStringLiteral("\"/home/a\""), QString()},
        {"number", QStringLiteral("42"), QString()},
        {"array", QStringLiteral("[\"/home/a\"]"), QString()},
        {"true", QStringLiteral("true"), QString()},
        {"null", QStringLiteral("null"), QString()},
        {"two paths", QStringLiteral("{ \"files\" : [ \"/home/a/./x\", \"/home/b\" ] }"), native("/home/a/x")},
        {"empty files", QStringLiteral("{\"files\": []}"), QString()},
        {"number entry", QStringLiteral("{\"files\": [7, \"/home/b\"]}"), QString()},
        {"files missing", QStringLiteral("{\"paths\": [\"/home/a\"]}"), QString()},
        {"files a number", QStringLiteral("{\"files\": 3}"), QString()},
        {"files an object", QStringLiteral("{\"files\": {}}"), QString()},
        {"files null", QStringLiteral("{\"files\": null}"), QString()},
        {"files one string", QStringLiteral("{\"files\": \"/home/a//b\"}"), native("/home/a/b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(first_file_path(c.content), c.expected);
    }
}

} // namespace
} // namespace velqa::clipboard
