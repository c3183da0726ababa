// The shipped emoji catalogue: the groups and their order, the five name tables covering exactly
// the same emoji, and the search rules (word starts for Latin, Cyrillic, Hangul and digits,
// anywhere for Han and symbols).
#include "clipboard/emoji/emoji_catalogue.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace velqa::clipboard;

namespace {

QStringList all_emoji()
{
    return emoji_in_order(load_emoji_groups());
}

// Searches the whole catalogue as the pool, so results come back in catalogue order. The tables
// are passed as pointers and must outlive the call.
QStringList search(const QString& query, const QList<const EmojiNameTable*>& tables)
{
    return filter_emoji(all_emoji(), query, tables);
}

} // namespace

TEST(EmojiCatalogue, EightGroupsInOrderWithTheirFirstAndLastEntries)
{
    // One expected group: its name, its size, its first five entries and its last three.
    struct Row {
        const char* name;
        int count;
        QStringList first;
        QStringList last;
    };
    // Animals & Nature and Food & Drink come out of Unicode 15.0's own grouping (141 and 128).
    const QList<Row> rows = {
        {"Smileys & Emotion", 155, {"😀", "😃", "😄", "😁", "😆"}, {"🗯️", "💭", "💤"}},
        {"People & Body", 337, {"👋", "🤚", "🖐️", "✋", "🖖"}, {"👥", "🫂", "👣"}},
        {"Animals & Nature", 141, {"🐵", "🐒", "🦍", "🦧", "🐶"}, {"🍂", "🍃", "🍄"}},
        {"Food & Drink", 128, {"🍇", "🍈", "🍉", "🍊", "🍋"}, {"🥄", "🔪", "🏺"}},
        {"Travel & Places", 215, {"🌍", "🌎", "🌏", "🌐", "🗺️"}, {"🔥", "💧", "🌊"}},
        {"Activities", 84, {"🎃", "🎄", "🎆", "🎇", "🧨"}, {"🪡", "🧶", "🪢"}},
        {"Objects", 251, {"👓", "🕶️", "🥽", "🥼", "🦺"}, {"🧿", "🗿", "🪧"}},
        {"Symbols", 220, {"🏧", "🚮", "🚰", "♿", "🚹"}, {"🔘", "🔳", "🔲"}},
    };
    const EmojiGroups groups = load_emoji_groups();
    // The loop below indexes both lists with the same i, so a different number of groups has to
    // stop the test here.
    ASSERT_EQ(groups.order.size(), rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(groups.order[i], QString::fromUtf8(rows[i].name));
        const QStringList emojis = groups.groups.value(groups.order[i]);
        EXPECT_EQ(emojis.size(), rows[i].count);
        EXPECT_EQ(emojis.mid(0, 5), rows[i].first);
        // The start is counted from the end: for the 155 entries of the first group, mid(152)
        // returns entries 152 to 154.
        EXPECT_EQ(emojis.mid(emojis.size() - 3), rows[i].last);
    }
    const QStringList all = all_emoji();
    // The eight counts above add up to this: 155 + 337 + 141 + 128 + 215 + 84 + 251 + 220 = 1531.
    // An emoji added to a group changes its row and both totals here.
    EXPECT_EQ(all.size(), 1531);
    EXPECT_EQ(QSet<QString>(all.cbegin(), all.cend()).size(), 1531) << "no emoji in two groups";
}

TEST(EmojiCatalogue, EveryNameTableCoversExactlyTheCatalogue)
{
    const QStringList all = all_emoji();
    const QSet<QString> expected(all.cbegin(), all.cend());
    for (const char* code : {"zh", "zh_TW", "en", "ja", "ko"}) {
        SCOPED_TRACE(code);
        const EmojiNameTable& table = emoji_name_table(QString::fromLatin1(code));
        const QList<QString> keys = table.keys();
        // Comparing sets fails on an emoji without a name as well as on a name for an emoji
        // outside the catalogue, so a change to the catalogue has to reach all five tables.
        EXPECT_EQ(QSet<QString>(keys.cbegin(), keys.cend()), expected);
        for (const QString& value : table) {
            // The first part is the display name and up to 19 keywords follow. Splitting an empty
            // value still yields one empty part, so front() is valid and the empty name is
            // reported as a failure.
            const QStringList parts = value.split(QLatin1Char('|'));
            EXPECT_FALSE(parts.front().isEmpty());
            EXPECT_LE(parts.size(), 20);
        }
    }
    EXPECT_EQ(emoji_name_table("en").value("😀"),
              "grinning face|cheerful|cheery|face|grin|grinning|happy|laugh|nice|smile|smiling|teeth");
    EXPECT_EQ(emoji_display_name(emoji_name_table("en"), "😀"), "grinning face");
    EXPECT_EQ(&emoji_name_table("en"), &emoji_name_table("en")) << "a table is loaded once";
}

TEST(EmojiCatalogue, ACodeWithoutAFileKeepsOneEmptyTable)
{
    // An unknown code yields a reference to an empty table, not an error, and the second call
    // returns the same object. Callers may therefore keep its address as they do for a shipped
    // language.
    const EmojiNameTable& french = emoji_name_table("fr");
    EXPECT_TRUE(french.isEmpty());
    EXPECT_EQ(&french, &emoji_name_table("fr"));
    EXPECT_TRUE(emoji_name_table("EN").isEmpty()) << "codes are compared exactly";
}

TEST(EmojiCatalogue, DisplayNameIsTheValueUpToItsFirstBar)
{
    // The entries cover a value with a bar, one without, an empty one and, with "d", a key that is
    // absent. The last two both give an empty name.
    const EmojiNameTable table = {{"a", "alpha|first"}, {"b", "beta"}, {"c", ""}};
    EXPECT_EQ(emoji_display_name(table, "a"), "alpha");
    EXPECT_EQ(emoji_display_name(table, "b"), "beta");
    EXPECT_EQ(emoji_display_name(table, "c"), "");
    EXPECT_EQ(emoji_display_name(table, "d"), "");
}

TEST(EmojiSearch, TokensOfWordScriptsMustStartAWord)
{
    const QList<const EmojiNameTable*> english{&emoji_name_table("en")};
    struct Case {
        const char* query;
        bool finds_grinning;
    };
    // Tokens are split at spaces and each must start some word, whatever its case. "grin teeth"
    // finds both words, while "grin cat" fails on its second. "ce" and "rinning" occur only inside
    // "face" and "grinning", and an emoji also finds itself.
    const Case cases[] = {
        {"fa", true},        {"ce", false}, {"FACE", true},     {"grin teeth", true},
        {"grin cat", false}, {"😀", true},   {"rinning", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(search(QString::fromUtf8(c.query), english).contains("😀"), c.finds_grinning);
    }
    // A query without tokens finds nothing. It does not fall back to the whole pool.
    EXPECT_TRUE(search("   ", english).isEmpty());
    EXPECT_TRUE(search("", english).isEmpty());
}

TEST(EmojiSearch, BothWordsAtWordStartsAndResultsInPoolOrder)
{
    const QList<const EmojiNameTable*> english{&emoji_name_table("en")};
    const QStringList results = search("face smile", english);
    ASSERT_FALSE(results.isEmpty());
    const QStringList all = all_emoji();
    // Starting at -1 lets the first result sit at index 0. The strict comparison below also rules
    // out an emoji that is returned twice.
    qsizetype last = -1;
    for (const QString& emoji : results) {
        // The test checks the word rule with its own expression: a word counts at the start of the
        // string or after a character that is neither an ASCII letter nor a digit, such as the bar
        // or a space.
        const QString haystack = emoji + "|" + emoji_name_table("en").value(emoji);
        for (const char* word : {"face", "smil"})
            EXPECT_TRUE(haystack.contains(QRegularExpression(QStringLiteral("(^|[^A-Za-z0-9])%1").arg(word),
                                                             QRegularExpression::CaseInsensitiveOption)))
                << emoji.toStdString();
        EXPECT_GT(all.indexOf(emoji), last) << "pool order";
        last = all.indexOf(emoji);
    }
}

TEST(EmojiSearch, HanMatchesAnywhereDigitsAndCyrillicOnlyAtWordStarts)
{
    // Each row tests one script. "笑" is the second character of "大笑" and still matches, whereas
    // "2" in "12", "ЯЧ" in "мяч" and "과" in "사과" stand inside a word and do not. "МЯЧ" matches
    // "мяч", so case is ignored for Cyrillic too.
    const EmojiNameTable table = {{"x", "大笑|开心"}, {"y", "a1b|12"}, {"z", "большой|мяч"}, {"w", "사과|빨간"}};
    const QStringList pool = {"x", "y", "z", "w"};
    const QList<const EmojiNameTable*> tables{&table};
    EXPECT_EQ(filter_emoji(pool, "笑", tables), QStringList{"x"});
    EXPECT_EQ(filter_emoji(pool, "1", tables), QStringList{"y"}) << "12 starts a word, a1b does not count";
    EXPECT_EQ(filter_emoji(pool, "2", tables), QStringList{});
    EXPECT_EQ(filter_emoji(pool, "ЯЧ", tables), QStringList{});
    EXPECT_EQ(filter_emoji(pool, "МЯЧ", tables), QStringList{"z"});
    EXPECT_EQ(filter_emoji(pool, "과", tables), QStringList{}) << "a Hangul token starts a word";
    EXPECT_EQ(filter_emoji(pool, "사", tables), QStringList{"w"});
}

TEST(EmojiSearch, ALaterTableAddsKeywordsAndAMissingEntryOnlyAddsABar)
{
    const EmojiNameTable first = {{"x", "one"}};
    const EmojiNameTable second = {{"x", "two"}, {"y", "two"}};
    // "x" stands in the pool twice and is returned twice, so the filter keeps duplicates. For "one
    // two" the words of x come from different tables, while y has no "one". For "two" alone, y is
    // found although the first table has no entry for it.
    const QStringList pool = {"x", "y", "x"};
    EXPECT_EQ(filter_emoji(pool, "one two", {&first, &second}), (QStringList{"x", "x"}));
    EXPECT_EQ(filter_emoji(pool, "two", {&first, &second}), (QStringList{"x", "y", "x"}));
}

TEST(EmojiCatalogue, GroupIconsForTheEightGroupsAndAFolderOtherwise)
{
    EXPECT_EQ(group_icon_emoji("Smileys & Emotion"), "😀");
    // The comparison is exact, so the variation selector U+FE0F, which asks for the emoji form of
    // the character, has to be part of the icon.
    EXPECT_EQ(group_icon_emoji("Travel & Places"), QString::fromUtf8("\u2708\uFE0F"));
    EXPECT_EQ(group_icon_emoji("Symbols"), QString::fromUtf8("\u2764\uFE0F"));
    EXPECT_EQ(group_icon_emoji("Flags"), "📁");
}
