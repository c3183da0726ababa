// The settings search's index and ranking: texts normalised before they are compared, the score
// table with its word-start rule, every token required, the tie order, and the walk over a
// page's widgets that finds groups, cards (also by their combo items), tagged rows, hidden
// sections that can be revealed and every sub-page of a tagged container.
#include "settings_dialog/search/search_index.h"
#include "settings_dialog/search/search_tags.h"

#include "ui/kit/setting_card_group.h"
#include "ui/kit/setting_cards.h"

#include <QComboBox>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace velqa {
namespace {

// Builds an entry from UTF-8 literals for the ranking tests. Only the kind and the four texts that
// scoring reads are filled in; page index, page key and target keep their defaults, so such an
// entry can be scored but leads to no widget.
SettingsSearchEntry entry(int kind, const char* title, const char* path = "", const char* description = "",
                          QStringList keywords = {})
{
    SettingsSearchEntry e;
    e.kind = kind;
    e.title = QString::fromUtf8(title);
    e.path = QString::fromUtf8(path);
    e.description = QString::fromUtf8(description);
    e.keywords = std::move(keywords);
    return e;
}

// Shared by the score and ranking tests. "capture" occurs in its title, its path and, as
// "captured", in its description, which lets one query show how hits in several fields combine.
const SettingsSearchEntry kCaptureEngine =
    entry(SettingsSearchEntry::setting, "Capture engine", "General / Capture", "How screens are captured");

// Reduces a result list to its titles in order, so one comparison checks both which entries were
// kept and how they were sorted.
QStringList titles(const std::vector<SettingsSearchEntry>& results)
{
    QStringList out;
    for (const SettingsSearchEntry& e : results)
        out.append(e.title);
    return out;
}

TEST(SearchMatching, NormalisationFoldsCaseWidthAndSpacesAndDropsWordMarks)
{
    // Outer blanks go, and an inner run of spaces, tabs and newlines becomes a single space.
    EXPECT_EQ(normalize_search_text(QStringLiteral("  CAPTURE \t\n  Engine ")), QStringLiteral("capture engine"));
    // Full-width letters must fold to plain ASCII ones, otherwise text typed with an East Asian
    // input method would not match English titles.
    EXPECT_EQ(normalize_search_text(QStringLiteral("\uFF43\uFF41\uFF50\uFF54\uFF55\uFF52\uFF45")),
              QStringLiteral("capture"));
    // Qt's == treats a null and an empty QString as equal, so this asks only for an empty result,
    // not for a null one.
    EXPECT_EQ(normalize_search_text(QStringLiteral("   ")), QString());
    // The zero-width space U+200B between the two words is removed, not turned into a blank, so
    // the text stays one token.
    EXPECT_EQ(normalize_search_text(QString::fromUtf8("ピン留め\u200Bウィンドウ")),
              QString::fromUtf8("ピン留めウィンドウ"));
}

TEST(SearchMatching, FieldScoresFollowWhereTheTokenSits)
{
    // One token, the field text it is looked up in and the expected score. The texts are already
    // lower case and single-spaced, so no case depends on normalisation.
    struct Case {
        const char* token;
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"capture", "", 0},
        {"capture", "capture", 4},
        {"capture", "capture engine", 3},
        {"engine", "capture engine", 2},
        {"engine", "capture-engine", 2},
        {"engine", "capture_engine", 2},
        {"gine", "capture engine", 1},
        // The first hit is inside a word, a later one starts a word.
        {"ab", "xab ab", 2},
        // A letter above ASCII before the hit keeps it inside the word.
        {"ab", "\u00E9ab", 1},
        {"zz", "capture", 0},
    };
    for (const Case& c : cases) {
        // All cases share one expectation, so the trace is what tells which pair failed.
        SCOPED_TRACE(std::string(c.token) + " in " + c.text);
        // The four numbers are the scores for an exact field, a prefix, a word start and a hit
        // inside a word. For "ab" in "xab ab" the hit at index 1 follows a letter and is worth 1,
        // but the one at index 4 follows a space, so the result is 2.
        EXPECT_EQ(match_search_field(QString::fromUtf8(c.token), QString::fromUtf8(c.text), 4, 3, 2, 1), c.expected);
    }
}

TEST(SearchRanking, ScoresTheCaptureEngineExample)
{
    // A token counts once, with its best field: the title prefix gives 800, and the weaker hits in
    // path and description are not added to it.
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("capture")), 800);
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("capture engine")), 3500);
    // The bonus for a query equal to the whole title is given after normalisation, so case and
    // extra spaces do not lose the 2000.
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("CAPTURE   engine")), 3500);
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("\uFF43\uFF41\uFF50\uFF54\uFF55\uFF52\uFF45")), 800);
    // Only the path (its prefix) or only the description (a word start) holds these.
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("general")), 350);
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("screens")), 110);
    // "capture" alone would bring 800, but a token found in no field brings the whole entry to 0.
    EXPECT_EQ(search_entry_score(kCaptureEngine, QStringLiteral("capture missing")), 0);

    // "capture": title prefix 800, between a title hit inside a word (600) ... and an exact
    // title (1000).
    const std::vector<SettingsSearchEntry> entries = {
        entry(SettingsSearchEntry::setting, "Recapture"),                    // 600
        kCaptureEngine,                                                      // 800
        entry(SettingsSearchEntry::setting, "Capture"),                      // 1000 + 2000
        entry(SettingsSearchEntry::setting, "Other", "", "", {"capture x"}), // 450
    };
    // The entries are listed as 600, 800, 3000 and 450, so the expected order can come only from
    // sorting by score. "Other" is kept through its keyword alone.
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("capture"))),
              (QStringList{"Capture", "Capture engine", "Recapture", "Other"}));

    // "capture engine": 2000 + 800 + 700 = 3500 beats the 3000 of an exact one-word title.
    const std::vector<SettingsSearchEntry> two = {
        entry(SettingsSearchEntry::setting, "capture engine x"), // 800 + 700 = 1500
        kCaptureEngine,
    };
    // The lower score is listed first on purpose. "capture engine x" merely starts with the query,
    // so it gets the two token scores but not the whole-title bonus, and 1500 must sink below
    // 3500.
    const auto ranked = rank_search_entries(two, QStringLiteral("capture engine"));
    EXPECT_EQ(titles(ranked), (QStringList{"Capture engine", "capture engine x"}));
}

TEST(SearchRanking, QueriesDifferingInCaseSpacesAndWidthRankAlike)
{
    // For "capture engine" two entries remain: "Capture engine" with 3500 and "Engine capture"
    // with 700 + 800 = 1500. The group and "Save" hold no "engine" and drop out.
    const std::vector<SettingsSearchEntry> entries = {entry(SettingsSearchEntry::setting, "Engine capture"),
                                                      kCaptureEngine, entry(SettingsSearchEntry::group, "Capture"),
                                                      entry(SettingsSearchEntry::setting, "Save", "General / Capture")};
    // The plain spelling sets the order that the other spellings are compared with; the test fixes
    // that they agree, not what the order is.
    const QStringList reference = titles(rank_search_entries(entries, QStringLiteral("capture engine")));
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("CAPTURE   engine"))), reference);
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("  capture\tengine "))), reference);
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("\uFF43\uFF41\uFF50\uFF54\uFF55\uFF52\uFF45"))),
              titles(rank_search_entries(entries, QStringLiteral("capture"))));
}

TEST(SearchRanking, EveryTokenMustMatchSomewhere)
{
    const std::vector<SettingsSearchEntry> entries = {
        entry(SettingsSearchEntry::setting, "Capture"),
        entry(SettingsSearchEntry::setting, "Delay", "Screenshot / Capture"),
        entry(SettingsSearchEntry::setting, "Sound", "", "Play a sound after capture"),
    };
    // Tokens may be met in different fields: "Delay" has one in its title and the other in its
    // path. The entry titled "Capture" has the better hit for the first token but lacks the
    // second, so it is left out.
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("capture delay"))), (QStringList{"Delay"}));
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("capture sound"))), (QStringList{"Sound"}));
    // A query without tokens gives no results at all, not the full list.
    EXPECT_TRUE(rank_search_entries(entries, QStringLiteral("   ")).empty());
    EXPECT_TRUE(rank_search_entries(entries, QString()).empty());
}

TEST(SearchRanking, EqualScoresPutPagesThenGroupsThenSettingsInListOrder)
{
    // Kind 7 is none of the named kinds. It has to sort level with the settings, which is why "Pin
    // odd kind" stays between "Pin one" and "Pin two", as in this list.
    const std::vector<SettingsSearchEntry> entries = {
        entry(SettingsSearchEntry::setting, "Pin one"), entry(7, "Pin odd kind"),
        entry(SettingsSearchEntry::group, "Pin group"), entry(SettingsSearchEntry::setting, "Pin two"),
        entry(SettingsSearchEntry::page, "Pin"),        entry(SettingsSearchEntry::page, "Pins page")};
    // "pin" is exact for the page "Pin" (3000); every other title starts with it (800).
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("pin"))),
              (QStringList{"Pin", "Pins page", "Pin group", "Pin one", "Pin odd kind", "Pin two"}));
}

TEST(SearchRanking, KeywordsFindACardWhoseTextsDoNot)
{
    const std::vector<SettingsSearchEntry> entries = {
        entry(SettingsSearchEntry::setting, "Image format", "General", "The file type", {"PNG", "JPEG", "WebP"}),
        entry(SettingsSearchEntry::setting, "Quality"),
    };
    // Keywords are normalised like the other texts, so "webp" finds "WebP". "Quality" has no hit
    // and is dropped.
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("webp"))), (QStringList{"Image format"}));
}

// A page tree built of kit widgets and tagged rows.
struct TestPage {
    // The page entry is the pattern for what the walk collects: its index and key reappear in the
    // entries found, and its title opens their paths.
    TestPage()
    {
        page_entry.kind = SettingsSearchEntry::page;
        page_entry.page_index = 3;
        page_entry.page_key = QStringLiteral("general");
        page_entry.title = QStringLiteral("General");
        // The layout installs itself on root and is owned by it. It must exist before group() is
        // called, which adds to root.layout().
        new QVBoxLayout(&root);
    }

    // Without a parent the group goes straight into the page's layout. With one it is only created
    // as a child, and the caller still has to place it, as the nested group below does with
    // addSettingCard().
    SettingCardGroup* group(const QString& title, QWidget* parent = nullptr)
    {
        auto* g = new SettingCardGroup(title, parent ? parent : &root);
        if (!parent)
            root.layout()->addWidget(g);
        return g;
    }

    SettingCard* card(SettingCardGroup* group, const QString& title, const QString& description = {})
    {
        auto* c = new SettingCard(std::monostate{}, title, description, group);
        group->addSettingCard(c);
        return c;
    }

    // Starts from an empty list, so the result holds just what the walk adds. The page's own entry
    // is not part of it.
    std::vector<SettingsSearchEntry> collect()
    {
        std::vector<SettingsSearchEntry> out;
        collect_page_search_entries(&root, page_entry, out);
        return out;
    }

    // The pointer refers into the vector passed in, so keep that vector in a variable; a pointer
    // found in a temporary collect() result would dangle. Returns the first match, or null when no
    // title is equal.
    const SettingsSearchEntry* find(const std::vector<SettingsSearchEntry>& entries, const QString& title)
    {
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const SettingsSearchEntry& e) { return e.title == title; });
        return it == entries.end() ? nullptr : &*it;
    }

    // Owns every widget the helpers create through Qt's parent chain, so entry targets are to be
    // compared while the page is alive.
    QWidget root;
    SettingsSearchEntry page_entry;
};

TEST(SearchIndex, CollectsGroupsCardsAndTaggedRowsWithTheirPaths)
{
    TestPage page;
    SettingCardGroup* capture = page.group(QStringLiteral("Capture"));
    SettingCard* engine =
        page.card(capture, QStringLiteral("Capture engine"), QStringLiteral("How screens are captured"));
    auto* combo = new QComboBox(engine);
    // The empty item must not turn into a keyword; only "Standard" and "HDR" are expected below.
    combo->addItems({QStringLiteral("Standard"), QString(), QStringLiteral("HDR")});
    engine->addWidget(combo);
    // A plain widget, not a SettingCard, so the walk can recognise it only by the labels tagged on
    // it.
    auto* row = new QWidget(capture);
    capture->addSettingCard(row);
    // The markup has to be stripped from the label's text: the entry is looked up as "Rich row",
    // and the query "rich" must match it.
    auto* row_title = new QLabel(QStringLiteral("<b>Rich</b> row"), row);
    auto* row_description = new QLabel(QStringLiteral("Row description"), row);
    set_search_labels(row, row_title, row_description);
    // A group without a title adds nothing itself; its cards keep the outer title.
    SettingCardGroup* untitled = page.group(QString(), capture);
    capture->addSettingCard(untitled);
    page.card(untitled, QStringLiteral("Inner card"));
    // A card with an empty title gives no entry.
    page.card(capture, QString());

    const std::vector<SettingsSearchEntry> entries = page.collect();
    // The four are the group "Capture", "Capture engine", "Rich row" and "Inner card"; the
    // untitled group and the untitled card are missing.
    ASSERT_EQ(entries.size(), 4u);

    EXPECT_EQ(entries[0].kind, SettingsSearchEntry::group);
    EXPECT_EQ(entries[0].title, QStringLiteral("Capture"));
    // A group's path stops at the page, as its own title is not repeated there; the cards inside
    // it carry both parts.
    EXPECT_EQ(entries[0].path, QStringLiteral("General"));
    EXPECT_EQ(entries[0].target, capture);

    const SettingsSearchEntry* card = page.find(entries, QStringLiteral("Capture engine"));
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->kind, SettingsSearchEntry::setting);
    EXPECT_EQ(card->page_index, 3);
    EXPECT_EQ(card->page_key, QStringLiteral("general"));
    EXPECT_EQ(card->path, QStringLiteral("General / Capture"));
    EXPECT_EQ(card->description, QStringLiteral("How screens are captured"));
    EXPECT_EQ(card->keywords, (QStringList{QStringLiteral("Standard"), QStringLiteral("HDR")}));
    EXPECT_EQ(card->target, engine);

    const SettingsSearchEntry* tagged = page.find(entries, QStringLiteral("Rich row"));
    ASSERT_NE(tagged, nullptr);
    EXPECT_EQ(tagged->description, QStringLiteral("Row description"));
    EXPECT_EQ(tagged->target, row);
    EXPECT_TRUE(tagged->keywords.isEmpty());

    const SettingsSearchEntry* inner = page.find(entries, QStringLiteral("Inner card"));
    ASSERT_NE(inner, nullptr);
    // The untitled group leaves no empty part in the path.
    EXPECT_EQ(inner->path, QStringLiteral("General / Capture"));

    // Found through the combo item alone.
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("hdr"))), (QStringList{"Capture engine"}));
    EXPECT_EQ(titles(rank_search_entries(entries, QStringLiteral("rich"))), (QStringList{"Rich row"}));
}

TEST(SearchIndex, HiddenCardsAreSkippedUnlessTheyCanBeRevealed)
{
    TestPage page;
    SettingCardGroup* group = page.group(QStringLiteral("Group"));
    SettingCard* hidden = page.card(group, QStringLiteral("Hidden card"));
    // An explicit hide() with no way to reveal the card, so the search could not show it and must
    // leave it out.
    hidden->hide();
    auto* body = new QWidget(group);
    group->addSettingCard(body);
    // Needed before the next lines, since body->layout() would be null without it.
    new QVBoxLayout(body);
    auto* folded = new SettingCard(std::monostate{}, QStringLiteral("Folded card"), QString(), body);
    body->layout()->addWidget(folded);
    body->hide();
    // The callback marks the hidden body as one that can be opened, which lets the walk go into it
    // despite the hide() above.
    set_search_reveal(body, [body] { body->show(); });
    // Never shown, not hidden on purpose: still found.
    page.card(group, QStringLiteral("Unshown card"));

    const std::vector<SettingsSearchEntry> entries = page.collect();
    EXPECT_EQ(page.find(entries, QStringLiteral("Hidden card")), nullptr);
    ASSERT_NE(page.find(entries, QStringLiteral("Folded card")), nullptr);
    // The folded body is only a container and adds no part of its own to the path.
    EXPECT_EQ(page.find(entries, QStringLiteral("Folded card"))->path, QStringLiteral("General / Group"));
    // The page is never shown, so isVisible() is false for every widget here. The walk has to tell
    // an explicit hide() from merely not being on screen, or it would find nothing.
    EXPECT_NE(page.find(entries, QStringLiteral("Unshown card")), nullptr);
}

TEST(SearchIndex, EverySubPageIsFoundUnderItsOwnTitle)
{
    TestPage page;
    SettingCardGroup* group = page.group(QStringLiteral("Providers"));
    // A stacked widget hides the pages that are not current, so "Beta" is explicitly hidden while
    // "Alpha" is current. It is found only because the container lists its sub-pages.
    auto* stack = new QStackedWidget(group);
    group->addSettingCard(stack);
    QList<QWidget*> subs;
    for (const char* name : {"Alpha", "Beta"}) {
        auto* sub = new QWidget(stack);
        auto* title = new QLabel(QStringLiteral("%1 key").arg(QLatin1String(name)), sub);
        set_search_labels(sub, title);
        stack->addWidget(sub);
        subs.append(sub);
    }
    // A stray child of the container that is no sub-page is not visited.
    auto* stray = new QWidget(stack);
    // Tagged like a real row and not hidden, so a walk over all children of the container would
    // pick it up.
    set_search_labels(stray, new QLabel(QStringLiteral("Stray"), stray));
    // The container is described by its sub-page widgets, their keys in the same order, a title
    // for a key and a function that switches to a key. Here "a" belongs to subs[0] and "b" to
    // subs[1]; the list is captured by value, so it must be filled first.
    set_search_pages(
        stack, [subs] { return subs; }, {QStringLiteral("a"), QStringLiteral("b")},
        [](const QString& key) { return key == QLatin1String("a") ? QStringLiteral("Alpha") : QStringLiteral("Beta"); },
        [stack, subs](const QString& key) { stack->setCurrentWidget(subs[key == QLatin1String("a") ? 0 : 1]); });

    const std::vector<SettingsSearchEntry> entries = page.collect();
    ASSERT_NE(page.find(entries, QStringLiteral("Alpha key")), nullptr);
    ASSERT_NE(page.find(entries, QStringLiteral("Beta key")), nullptr);
    // The title given for the key becomes the last part of the path, apart from the tagged label
    // "Alpha key", which is the entry's own title.
    EXPECT_EQ(page.find(entries, QStringLiteral("Alpha key"))->path, QStringLiteral("General / Providers / Alpha"));
    EXPECT_EQ(page.find(entries, QStringLiteral("Beta key"))->path, QStringLiteral("General / Providers / Beta"));
    EXPECT_EQ(page.find(entries, QStringLiteral("Stray")), nullptr);
}

TEST(SearchIndex, ANullPageAddsNothing)
{
    std::vector<SettingsSearchEntry> out;
    // A null page must be accepted and leave the list as it was.
    collect_page_search_entries(nullptr, SettingsSearchEntry{}, out);
    EXPECT_TRUE(out.empty());
}

} // namespace
} // namespace velqa
