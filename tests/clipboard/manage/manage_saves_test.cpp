// The manage dialog's store writes over a real store: items created into a group or updated, a
// refused move that still leaves the item behind, groups created and updated, the name check and
// the link check of a new link item.
#include "clipboard/file_content_json.h"
#include "clipboard/manage/manage_saves.h"
#include "tests/clipboard/manager_fixture.h"

using namespace velqa::clipboard;

namespace {

class ManageSaves : public velqa::test::ManagerTest {};

TEST_F(ManageSaves, ANewItemGoesIntoTheGroupAndAnUpdateRewritesIt)
{
    const qint64 group = manager().create_group("G", std::nullopt, std::nullopt, 0, std::nullopt).value_or(0);
    const SaveResult created = save_text_item(manager(), std::nullopt, group, "hello", QStringLiteral("T"));
    ASSERT_TRUE(created.ok);
    EXPECT_EQ(created.action, "created");
    EXPECT_TRUE(created.error.isNull());
    ASSERT_TRUE(created.id);
    EXPECT_EQ(manager().item(*created.id)->group_id, group);
    EXPECT_EQ(manager().item(*created.id)->title.value_or(QString()), "T");

    const SaveResult updated = save_text_item(manager(), created.id, group, "changed", std::nullopt);
    EXPECT_TRUE(updated.ok);
    EXPECT_EQ(updated.action, "updated");
    EXPECT_EQ(updated.id, created.id);
    EXPECT_EQ(manager().item(*created.id)->content, "changed");

    const SaveResult file = save_file_item(manager(), std::nullopt, group, "/tmp/report.pdf", std::nullopt);
    ASSERT_TRUE(file.ok);
    EXPECT_EQ(stored_content_type(*manager().item(*file.id)), "file");
    EXPECT_EQ(first_file_path(manager().item(*file.id)->content), normalize_file_path("/tmp/report.pdf"));
}

TEST_F(ManageSaves, ARefusedMoveReportsItAndLeavesTheItemInTheHistory)
{
    const qint64 launch = manager().create_group("L", std::nullopt, std::nullopt, 1, std::nullopt).value_or(0);
    const SaveResult result = save_text_item(manager(), std::nullopt, launch, "plain words", std::nullopt);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.action, "created");
    EXPECT_EQ(result.error, "move_to_group_failed");
    ASSERT_TRUE(result.id);
    ASSERT_TRUE(manager().item(*result.id));
    EXPECT_FALSE(manager().item(*result.id)->group_id);

    manager().release_database();
    const SaveResult refused = save_text_item(manager(), result.id, launch, "x", std::nullopt);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "update_content_failed");
    EXPECT_EQ(save_text_item(manager(), std::nullopt, launch, "x", std::nullopt).error, "add_content_failed");
}

TEST_F(ManageSaves, GroupsAreCreatedAndUpdatedWithoutAColour)
{
    const SaveResult created = save_group(manager(), std::nullopt, "Work", "💼", 0, std::nullopt);
    ASSERT_TRUE(created.ok && created.id);
    const SaveResult updated =
        save_group(manager(), created.id, "Pictures", "🖼️", 3, FilterRule{QStringLiteral("image"), std::nullopt});
    EXPECT_TRUE(updated.ok);
    const QList<ClipboardGroup> groups = manager().groups();
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups[0].name, "Pictures");
    EXPECT_EQ(groups[0].group_type, 3);
    EXPECT_FALSE(groups[0].color);

    manager().release_database();
    const SaveResult refused = save_group(manager(), std::nullopt, "Other", "📁", 0, std::nullopt);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "create_group_failed");
    EXPECT_EQ(save_group(manager(), created.id, "X", "📁", 0, std::nullopt).error, "update_group_failed");
}

TEST(ManageChecks, AGroupNameIsTakenOnlyByAnotherGroupWithExactlyThatName)
{
    QList<ClipboardGroup> groups(2);
    groups[0].id = 1;
    groups[0].name = "Work";
    groups[1].id = 2;
    groups[1].name = "Home";
    EXPECT_TRUE(group_name_taken(groups, "Work", std::nullopt));
    EXPECT_TRUE(group_name_taken(groups, "Work", 2));
    EXPECT_FALSE(group_name_taken(groups, "Work", 1)) << "its own name";
    EXPECT_FALSE(group_name_taken(groups, "work", std::nullopt)) << "letter case counts";
}

TEST(ManageChecks, NewLinksNeedAKnownSchemeAHostAndNoSpace)
{
    struct Case {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"https://example.com/a", true},
        {"HTTP://example.com", true},
        {"www.example.com", true},
        {"WWW.example.com/path", true},
        {"ftp://files.example.com", true},
        {"file://server/share/doc.txt", true},
        {"file:///tmp/local.txt", false},
        {"http://a b", false},
        {"https://example.com/\tx", false},
        {"https://example.com/\u00a0x", false},
        {"mailto:someone@example.com", false},
        {"example.com", false},
        {"javascript://example.com", false},
        {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(is_savable_link(QString::fromUtf8(c.text)), c.ok);
    }
}

} // namespace
