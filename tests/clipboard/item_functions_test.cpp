// The item records and functions every clipboard window shares: reading the store's records,
// the one-line title, the kind table, the paths an item stands for, the group-type check and
// the manage dialog's list row.

#include "clipboard/clipboard_item.h"
#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"
#include "clipboard/kind_info.h"
#include "clipboard/manage/content_list_item.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"
#include "ui/i18n.h"

#include <QJsonDocument>
#include <QListWidgetItem>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::clipboard {
namespace {

QJsonObject record(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

ClipboardItem item_of(const QString& content_type, const QString& content, const QString& sub_kind = {})
{
    ClipboardItem item;
    set_stored_content_type(item, content_type);
    item.content = content;
    item.sub_kind = sub_kind;
    return item;
}

TEST(ClipboardItemRecords, ItemFieldsFollowTheJsonValueRules)
{
    const ClipboardItem item = item_from_json(record(R"({
        "id": 42, "content": "#ff8000", "content_type": "text", "title": null,
        "html_content": "<b>x</b>", "image_id": 7, "thumbnail": "t.png", "is_pinned": true,
        "paste_count": 3.0, "source_app": "editor", "sub_kind": "color",
        "created_at": 1700000000, "updated_at": 0, "group_id": 5, "char_count": 7})"));
    EXPECT_EQ(item.id, 42);
    EXPECT_EQ(item.content, QStringLiteral("#ff8000"));
    EXPECT_EQ(stored_content_type(item), QStringLiteral("text"));
    EXPECT_FALSE(item.title.has_value());
    EXPECT_EQ(item.html_content, QStringLiteral("<b>x</b>"));
    EXPECT_FALSE(item.image_id.has_value()) << "a number is no string";
    EXPECT_EQ(item.thumbnail, QStringLiteral("t.png"));
    EXPECT_TRUE(item.is_pinned);
    EXPECT_EQ(item.paste_count, 3);
    EXPECT_EQ(item.source_app, QStringLiteral("editor"));
    ASSERT_TRUE(item.color.has_value());
    EXPECT_EQ(*item.color, QColor::fromRgb(255, 128, 0, 255));
    EXPECT_EQ(item.created_at, QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC));
    EXPECT_EQ(item.created_at.timeSpec(), Qt::LocalTime);
    EXPECT_TRUE(item.updated_at.isNull());
    EXPECT_EQ(item.group_id, 5);
}

TEST(ClipboardItemRecords, MalformedValuesGiveDefaults)
{
    const ClipboardItem item = item_from_json(record(R"({
        "id": 1.5, "content": 9, "content_type": ["text"], "is_pinned": 1,
        "paste_count": "4", "sub_kind": "color", "created_at": "today"})"));
    EXPECT_EQ(item.id, 0);
    EXPECT_EQ(item.content, QString());
    EXPECT_EQ(stored_content_type(item), QString());
    EXPECT_FALSE(item.is_pinned);
    EXPECT_EQ(item.paste_count, 0);
    EXPECT_FALSE(item.color.has_value()) << "an empty content is no colour";
    EXPECT_TRUE(item.created_at.isNull());
    EXPECT_FALSE(item.group_id.has_value());

    struct Case {
        const char* json;
        std::optional<qint64> group;
    };
    const Case groups[] = {{R"({"group_id": null})", std::nullopt},
                           {R"({})", std::nullopt},
                           {R"({"group_id": "3"})", 0},
                           {R"({"group_id": 0})", 0}};
    for (const Case& c : groups) {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(item_from_json(record(c.json)).group_id, c.group);
    }
    EXPECT_FALSE(item_from_json(record(R"({"sub_kind": "color", "content": "not a colour"})")).color);
    EXPECT_FALSE(item_from_json(record(R"({"sub_kind": "text", "content": "#ff8000"})")).color);
}

TEST(ClipboardItemRecords, ContentTypesReadAsKindsAndKeepTheirStoredNames)
{
    const struct {
        const char* stored;
        ContentKind kind;
    } cases[] = {
        {"text", ContentKind::Text},  {"image", ContentKind::Image}, {"file", ContentKind::File},
        {"Text", ContentKind::Other}, {"emoji", ContentKind::Other}, {"", ContentKind::Other},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        const QString json = QStringLiteral(R"({"id":1,"content":"x","content_type":"%1"})").arg(c.stored);
        const ClipboardItem item = item_from_json(record(json.toUtf8().constData()));
        EXPECT_EQ(item.content_type, c.kind);
        EXPECT_EQ(stored_content_type(item), QString::fromUtf8(c.stored)) << "the store's name comes back unchanged";
        if (c.kind != ContentKind::Other) {
            EXPECT_EQ(content_kind_name(c.kind), QString::fromUtf8(c.stored));
        }
    }
    ClipboardItem retyped = item_from_json(record(R"({"content_type":"emoji"})"));
    set_stored_content_type(retyped, QStringLiteral("image"));
    EXPECT_EQ(stored_content_type(retyped), QStringLiteral("image")) << "a known kind drops the other name";
    EXPECT_EQ(content_kind_name(ContentKind::Other), QString());
}

TEST(ClipboardItemRecords, GroupsAndFilterRules)
{
    const ClipboardGroup group = group_from_json(record(R"({
        "id": 9, "name": "Work", "color": null, "icon": "📁", "group_type": 3,
        "filter_rule": {"kind": "file:pdf", "app": 4}, "item_order": [1], "created_at": 5})"));
    EXPECT_EQ(group.id, 9);
    EXPECT_EQ(group.name, QStringLiteral("Work"));
    EXPECT_FALSE(group.color.has_value());
    EXPECT_EQ(group.icon, QStringLiteral("📁"));
    EXPECT_EQ(group.group_type, 3);
    ASSERT_TRUE(group.filter_rule.has_value());
    EXPECT_EQ(group.filter_rule->kind, QStringLiteral("file:pdf"));
    EXPECT_FALSE(group.filter_rule->app.has_value());

    EXPECT_FALSE(group_from_json(record(R"({"filter_rule": "kind"})")).filter_rule);
    EXPECT_FALSE(group_from_json(record(R"({"filter_rule": null})")).filter_rule);
    const auto empty = group_from_json(record(R"({"filter_rule": {}})")).filter_rule;
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->kind || empty->app);

    struct Case {
        FilterRule rule;
        QString json;
    };
    const Case rules[] = {
        {{}, QStringLiteral("{}")},
        {{QStringLiteral("url"), std::nullopt}, QStringLiteral(R"({"kind":"url"})")},
        {{std::nullopt, QStringLiteral("a\"b")}, QStringLiteral(R"({"app":"a\"b"})")},
        {{QStringLiteral("text"), QStringLiteral("编辑器")}, QStringLiteral(R"({"kind":"text","app":"编辑器"})")},
    };
    for (const Case& c : rules) {
        SCOPED_TRACE(c.json.toStdString());
        EXPECT_EQ(c.rule.to_json(), c.json);
        const auto back = filter_rule_from_json(QJsonDocument::fromJson(c.json.toUtf8()).object());
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->kind, c.rule.kind);
        EXPECT_EQ(back->app, c.rule.app);
    }
}

TEST(ClipboardItemDisplay, TitleOfEachContentType)
{
    const QString hundred(100, u'a');
    const QString emoji = QString(100, u'x').replace(u'x', QStringLiteral("\U0001F600"));
    const QString file = velqa::tr("File", "ClipboardWindow");
    struct Case {
        const char* name;
        ClipboardItem item;
        QString expected;
    };
    auto titled = item_of(QStringLiteral("text"), QStringLiteral("content"));
    titled.title = QStringLiteral(" ");
    auto untitled = item_of(QStringLiteral("text"), QStringLiteral("content"));
    untitled.title = QString();
    const Case cases[] = {
        {"space title wins", titled, QStringLiteral(" ")},
        {"empty title ignored", untitled, QStringLiteral("content")},
        {"line feeds", item_of(QStringLiteral("text"), QStringLiteral("a\r\nb")), QStringLiteral("a\r b")},
        {"trimmed", item_of(QStringLiteral("text"), QStringLiteral("  x\n")), QStringLiteral("x")},
        {"100 points", item_of(QStringLiteral("text"), hundred), hundred},
        {"101 points", item_of(QStringLiteral("text"), hundred + u'b'), hundred + QStringLiteral("...")},
        {"100 emoji", item_of(QStringLiteral("text"), emoji), emoji},
        {"image size", item_of(QStringLiteral("image"), QStringLiteral("[[300x200]]")), QStringLiteral("300x200")},
        {"image bare", item_of(QStringLiteral("image"), QStringLiteral("300x200")), QStringLiteral("300x200")},
        {"image brackets", item_of(QStringLiteral("image"), QStringLiteral("[]][")), QString()},
        {"two files", item_of(QStringLiteral("file"), QStringLiteral(R"({"files": ["C:/a/b.txt", "/d/c"]})")),
         QStringLiteral("b.txt, c")},
        {"one file", item_of(QStringLiteral("file"), file_content_json(QStringLiteral("/home/a/r.pdf"))),
         QStringLiteral("r.pdf")},
        // Controls and direction marks in a name show by their code, not cut off or reversing it.
        {"line break in a name",
         item_of(QStringLiteral("file"), file_content_json(QStringLiteral("/tmp/first\nsecond.txt"))),
         QStringLiteral("first\u240Asecond.txt")},
        {"right-to-left override",
         item_of(QStringLiteral("file"), QStringLiteral(R"({"files": ["/tmp/invoice\u202Efdp.exe", "/tmp/\u2067x"]})")),
         QStringLiteral("invoice<U+202E>fdp.exe, <U+2067>x")},
        {"no files", item_of(QStringLiteral("file"), QStringLiteral(R"({"files": []})")), file},
        {"files missing", item_of(QStringLiteral("file"), QStringLiteral(R"({"paths": 1})")), file},
        {"other type", item_of(QStringLiteral("rich"), QString(60, u'z') + u'\n'), QString(50, u'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(item_display_title(c.item), c.expected);
    }
}

TEST(ClipboardItemDisplay, MalformedFileContentLogsOnceAndShowsFile)
{
    const QString file = velqa::tr("File", "ClipboardWindow");
    struct Case {
        const char* name;
        const char* content;
        const char* logged;
    };
    const Case cases[] = {
        {"path and number", R"({"files": ["/a", 1, 2]})", "file entry is not a string"},
        {"bare path", "/home/a/b.txt", "Reading a file item's display text"},
        {"array document", R"(["/a"])", "content is not a JSON object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        EXPECT_EQ(item_display_title(item_of(QStringLiteral("file"), QString::fromUtf8(c.content))), file);
        const QString text = log.text();
        EXPECT_EQ(text.count(QStringLiteral("Reading a file item's display text")), 1) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.logged))) << text.toStdString();
    }
    test::LogCapture quiet;
    item_display_title(item_of(QStringLiteral("text"), QStringLiteral("{")));
    EXPECT_FALSE(quiet.text().contains(QStringLiteral("Reading a file item's display text")));
}

TEST(ClipboardItemDisplay, CodePointsIconsAndTimes)
{
    const QString pair = QStringLiteral("\U0001F600");
    const QString lone(QChar(0xD800));
    struct Case {
        QString text;
        qsizetype n;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), 0, QString()},
        {QStringLiteral("abc"), -1, QString()},
        {QStringLiteral("abc"), 5, QStringLiteral("abc")},
        {pair + pair + u'a', 2, pair + pair},
        {lone + QStringLiteral("ab"), 2, lone + u'a'},
        {QStringLiteral("a") + lone, 2, QStringLiteral("a") + lone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString() + " " + std::to_string(c.n));
        EXPECT_EQ(left_code_points(c.text, c.n), c.expected);
    }

    EXPECT_EQ(item_type_icon(item_of(QStringLiteral("file"), {})), QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(item_type_icon(item_of(QStringLiteral("image"), {})), QStringLiteral("\U0001F4F7"));
    EXPECT_EQ(item_type_icon(item_of(QStringLiteral("text"), {})), QString());

    EXPECT_EQ(format_item_time(QDateTime()), QString());
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    const QDate this_year = today.dayOfYear() > 1 ? today.addDays(-1) : today.addDays(1);
    const QDateTime earlier(this_year, QTime(9, 5));
    const QDateTime last_year(today.addYears(-1), QTime(9, 5));
    EXPECT_EQ(format_item_time(now), now.toString(QStringLiteral("HH:mm")));
    EXPECT_EQ(format_item_time(earlier), earlier.toString(QStringLiteral("MM-dd")));
    EXPECT_EQ(format_item_time(last_year), last_year.toString(QStringLiteral("yyyy-MM-dd")));
}

TEST(ClipboardKinds, TableLookupsAgree)
{
    const QList<const KindInfo*> labelled = labelled_kinds();
    QStringList keys;
    for (const KindInfo* info : labelled) {
        keys.append(info->key);
    }
    EXPECT_EQ(keys, QStringList({"text", "url", "color", "path", "image", "file"}));
    for (qsizetype i = 0; i < labelled.size(); ++i) {
        EXPECT_EQ(labelled[i], &kind_infos()[i]) << "the labelled rows lead the table";
    }
    for (const KindInfo& info : kind_infos()) {
        SCOPED_TRACE(info.key.toStdString());
        EXPECT_EQ(find_kind_info(info.key), &info);
        EXPECT_FALSE(info.icon.isEmpty());
        EXPECT_EQ(info.key.startsWith(QStringLiteral("file:")), info.label == nullptr);
    }
    EXPECT_EQ(find_kind_info(QStringLiteral("Text")), nullptr);
    ASSERT_NE(find_kind_info(QStringLiteral("file:folder")), nullptr);
    EXPECT_EQ(find_kind_info(QStringLiteral("file:folder"))->icon, QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(find_kind_info(QStringLiteral("image"))->icon, QStringLiteral("\U0001F5BC\uFE0F"));
}

TEST(ClipboardItemPaths, PathsAndGroupTypes)
{
    EXPECT_EQ(item_file_paths(item_of(QStringLiteral("file"), QStringLiteral(R"({"files": ["", "C:\\a", 3, "/b"]})"))),
              QStringList({"C:\\a", "/b"}));
    EXPECT_EQ(item_file_paths(item_of(QStringLiteral("file"), QStringLiteral("/not/json"))), QStringList());
    EXPECT_EQ(item_file_paths(item_of(QStringLiteral("file"), QStringLiteral(R"({"files": "/a"})"))), QStringList());
    EXPECT_EQ(item_file_paths(
                  item_of(QStringLiteral("text"), QStringLiteral("\"/home/a b\"\n/tmp/x"), QStringLiteral("path"))),
              QStringList({"/home/a b", "/tmp/x"}));
    EXPECT_EQ(item_file_paths(item_of(QStringLiteral("text"), QStringLiteral("https://x.org"), QStringLiteral("url"))),
              QStringList());
    EXPECT_EQ(item_file_paths(item_of(QStringLiteral("text"), QStringLiteral("/tmp/x"))), QStringList());

    struct Case {
        qint64 type;
        const char* content_type;
        const char* sub_kind;
        bool accepted;
    };
    const Case cases[] = {
        {1, "text", "", false},  {1, "text", "path", true}, {1, "text", "url", true}, {1, "file", "", true},
        {1, "image", "", false}, {3, "file", "", false},    {0, "image", "", true},   {2, "text", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.content_type + " " + c.sub_kind);
        EXPECT_EQ(group_type_accepts(c.type, QString::fromUtf8(c.content_type), QString::fromUtf8(c.sub_kind)),
                  c.accepted);
    }
}

TEST(ClipboardContentList, RowCarriesTheDelegatesRoles)
{
    ClipboardItem file = item_of(QStringLiteral("file"), file_content_json(QStringLiteral("/home/a/r.pdf")));
    file.id = 12;
    file.thumbnail = QStringLiteral("thumb");
    file.created_at = QDateTime::currentDateTime();
    const std::unique_ptr<QListWidgetItem> row(make_content_list_item(file));
    EXPECT_EQ(row->text(), QStringLiteral("r.pdf"));
    EXPECT_EQ(row->data(Qt::UserRole).toLongLong(), 12);
    EXPECT_EQ(row->data(257).toString(), QStringLiteral("\U0001F4C1"));
    EXPECT_FALSE(row->data(258).isValid());
    EXPECT_EQ(row->data(259).toString(), QStringLiteral("thumb"));
    EXPECT_EQ(row->data(260).toString(), format_item_time(file.created_at));
    EXPECT_EQ(row->data(261).toString(), normalize_file_path(QStringLiteral("/home/a/r.pdf")));

    const ClipboardItem text = item_of(QStringLiteral("text"), QStringLiteral(" two\nlines"));
    const std::unique_ptr<QListWidgetItem> text_row(make_content_list_item(text));
    EXPECT_EQ(text_row->text(), QStringLiteral("two lines"));
    EXPECT_EQ(text_row->data(259).metaType(), QMetaType::fromType<QString>());
    EXPECT_EQ(text_row->data(259).toString(), QString());
    EXPECT_EQ(text_row->data(260).toString(), QString());
    EXPECT_EQ(text_row->data(261).toString(), QStringLiteral(" two\nlines"));
}

// A row works its roles out from the item when asked; what is set on it afterwards (an edited
// title) wins, and a copy of the row, as a list makes one when it copies rows, answers the same.
TEST(ClipboardContentList, RowSetRoleWinsOverTheItemAndCopiesKeepBoth)
{
    ClipboardItem text = item_of(QStringLiteral("text"), QStringLiteral("body"));
    text.id = 7;
    const std::unique_ptr<QListWidgetItem> row(make_content_list_item(text));
    row->setText(QStringLiteral("renamed"));
    const std::unique_ptr<QListWidgetItem> copy(row->clone());
    for (const QListWidgetItem* r : {row.get(), copy.get()}) {
        EXPECT_EQ(r->text(), QStringLiteral("renamed"));
        EXPECT_EQ(r->data(Qt::EditRole).toString(), QStringLiteral("renamed"));
        EXPECT_EQ(r->data(Qt::UserRole).toLongLong(), 7);
        EXPECT_EQ(r->data(261).toString(), QStringLiteral("body"));
        EXPECT_FALSE(r->data(Qt::ToolTipRole).isValid());
    }
}

} // namespace
} // namespace velqa::clipboard
