// The special-paste catalogue and the user's list: normalising, parsing, the stored text, and a
// save and load through the settings store.
#include "clipboard/paste/paste_options.h"
#include "settings/tool_settings_manager.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

using namespace velqa;
using namespace velqa::clipboard;

namespace {

// Ids in list order, disabled and repeated entries included, so comparing the result checks order
// as well as membership.
QStringList pasted_ids_of(const SpecialPasteList& list)
{
    QStringList ids;
    for (const SpecialPasteEntry& entry : list)
        ids << entry.id;
    return ids;
}

// The expected id sequence comes from the catalogue itself, so a new option needs no edit in the
// tests that compare against it.
QStringList catalog_ids()
{
    QStringList ids;
    for (const SpecialPasteOption& option : special_paste_catalog())
        ids << option.id;
    return ids;
}

// Keeps the list's order, so a comparison with kExtractIds also fails if the two ids come swapped.
QStringList disabled_ids(const SpecialPasteList& list)
{
    QStringList ids;
    for (const SpecialPasteEntry& entry : list)
        if (!entry.enabled)
            ids << entry.id;
    return ids;
}

// Malformed JSON gives a null document, whose array() is empty, so a typo in a test literal
// reaches the parser as an empty list and not as an error.
SpecialPasteList parse_text(const char* json)
{
    return parse_special_paste_options(QJsonDocument::fromJson(json).array());
}

// The order matters: these are compared as lists, and digits come before letters in the catalogue.
const QStringList kExtractIds = {QStringLiteral("transform_extract_digits"),
                                 QStringLiteral("transform_extract_letters")};

TEST(SpecialPasteCatalog, IdsAreUniqueAndTheMapAgreesWithTheList)
{
    // Both iterators below must come from this one list; two calls to catalog_ids() would hand
    // over the ends of different temporaries.
    const QStringList ids = catalog_ids();
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size());
    // Equal sizes, together with the at() lookup of each id below, rule out extra keys in the map.
    ASSERT_EQ(special_paste_catalog_by_id().size(), std::size_t(ids.size()));
    for (const SpecialPasteOption& option : special_paste_catalog()) {
        EXPECT_EQ(special_paste_catalog_by_id().at(option.id).label, option.label);
        EXPECT_TRUE(option.kind == QLatin1String("text") || option.kind == QLatin1String("file"));
    }
    // Lookup is case-sensitive: this differs from a real id only in its capital T.
    EXPECT_THROW(special_paste_catalog_by_id().at(QStringLiteral("Transform_uppercase")), std::out_of_range);
    // The file options are the catalogue's last rows, so the default menu lists text first.
    EXPECT_EQ(special_paste_catalog().back().kind, QStringLiteral("file"));
}

TEST(SpecialPasteOptions, DefaultsShowEverythingButTheTwoExtractOptions)
{
    const SpecialPasteList defaults = default_special_paste_options();
    EXPECT_EQ(pasted_ids_of(defaults), catalog_ids());
    EXPECT_EQ(disabled_ids(defaults), kExtractIds);
    // Normalising an empty list appends the whole catalogue with each option's default flag; a
    // null settings manager, below, leads to the same list.
    EXPECT_EQ(normalize_special_paste_options({}), defaults);
    EXPECT_EQ(load_special_paste_options(nullptr), defaults);
}

TEST(SpecialPasteOptions, NormalisingKeepsFirstOccurrencesAndAppendsTheRest)
{
    // Of these five, two survive: the unknown id and the wrongly cased one are dropped, and the
    // last entry repeats an id already taken, so its true is ignored.
    const SpecialPasteList given = {{"file_paste_names", false},
                                    {"nonsense", false},
                                    {"TRANSFORM_UPPERCASE", false},
                                    {"transform_sql_in", false},
                                    {"file_paste_names", true}};
    const SpecialPasteList result = normalize_special_paste_options(given);
    ASSERT_EQ(result.size(), special_paste_catalog().size());
    EXPECT_EQ(result[0], (SpecialPasteEntry{"file_paste_names", false}));
    EXPECT_EQ(result[1], (SpecialPasteEntry{"transform_sql_in", false}));
    // What the input left out follows in catalogue order. transform_uppercase belongs to this
    // tail, because its upper-case spelling did not count, and it comes back enabled.
    QStringList rest = catalog_ids();
    rest.removeAll(QStringLiteral("file_paste_names"));
    rest.removeAll(QStringLiteral("transform_sql_in"));
    EXPECT_EQ(pasted_ids_of(result).mid(2), rest);
    EXPECT_EQ(disabled_ids(result.mid(2)), kExtractIds);
}

TEST(SpecialPasteOptions, ParsingSkipsMisshapenElementsAndDefaultsNonBooleanFlags)
{
    struct Case {
        const char* json;
        QList<SpecialPasteEntry> leading; // the entries the stored text puts first
    };
    // A flag that is not a boolean keeps the entry's place but takes the option's own default: 1
    // and null become true for options that start enabled, while "true" becomes false for the
    // digits option, which starts disabled. In the fourth row only the last element is a
    // two-element array with a known id. Had the three-element one before it been accepted, its
    // true would have won as the first occurrence.
    const Case cases[] = {
        {R"([["file_paste_names", false]])", {{"file_paste_names", false}}},
        {R"([["transform_sql_in", 1], ["transform_extract_digits", "true"], ["transform_uppercase", null]])",
         {{"transform_sql_in", true}, {"transform_extract_digits", false}, {"transform_uppercase", true}}},
        {R"([["transform_lowercase", false], ["transform_lowercase", true], ["transform_toggle_case", false]])",
         {{"transform_lowercase", false}, {"transform_toggle_case", false}}},
        {R"(["file_paste_links", {"id": "file_paste_links"}, ["file_paste_links"], ["file_paste_links", true, 1],
            [7, true], ["Transform_Uppercase", false], ["file_paste_links", false]])",
         {{"file_paste_links", false}}},
        {R"([["transform_extract_letters", [true]]])", {{"transform_extract_letters", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const SpecialPasteList result = parse_text(c.json);
        ASSERT_EQ(result.size(), special_paste_catalog().size());
        // Compares just the stored part; the rest of the catalogue is filled in behind it.
        EXPECT_EQ(result.mid(0, c.leading.size()), c.leading);
        EXPECT_EQ(normalize_special_paste_options(result), result) << "a parsed list is normalised";
    }
}

TEST(SpecialPasteOptions, SerialisedTextHasTheExactStoredForm)
{
    // The text is compared literally, with a space after each comma, which QJsonDocument's compact
    // output does not write.
    const QString text = serialize_special_paste_options(default_special_paste_options());
    EXPECT_TRUE(
        text.startsWith(QStringLiteral("[[\"special_paste_plain_text\", true], [\"transform_uppercase\", true]")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("[\"file_paste_links\", true]]")));
    const QJsonArray array = QJsonDocument::fromJson(text.toUtf8()).array();
    ASSERT_EQ(array.size(), special_paste_catalog().size());
    EXPECT_EQ(array.at(9).toArray().at(0).toString(), QStringLiteral("transform_extract_digits"));
    // Compared as a QJsonValue because toBool() would also answer false for a missing or
    // non-boolean flag.
    EXPECT_EQ(array.at(9).toArray().at(1), QJsonValue(false));
    // One separator between neighbouring entries, so n entries hold n - 1 of them.
    EXPECT_EQ(text.count(QStringLiteral("], [")), special_paste_catalog().size() - 1);
    // Serialising does not normalise: an empty list stays empty here, while saving fills it in
    // first.
    EXPECT_EQ(serialize_special_paste_options({}), QStringLiteral("[]"));
}

// Each test gets its own settings file. The member order matters: the manager points at the store
// and the store's file lies in the directory, so they are built in that order and destroyed in
// reverse.
class StoredSpecialPaste : public ::testing::Test {
  protected:
    QTemporaryDir dir;
    QSettings store{dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    ToolSettingsManager settings{&store, nullptr};

    // Goes round the save function, under the same key it writes, to plant text that saving would
    // not produce.
    void write_raw(const QString& text) { store.setValue(QStringLiteral("app/clipboard_special_paste"), text); }
};

TEST_F(StoredSpecialPaste, UnreadableValuesLoadAsTheDefaults)
{
    // The object names a real id with false, yet the defaults come back unchanged: only an array
    // is read for entries.
    for (const char* raw : {"", "{\"special_paste_plain_text\": false}", "not json [", "42", "\"text\""}) {
        SCOPED_TRACE(raw);
        write_raw(QString::fromUtf8(raw));
        EXPECT_EQ(load_special_paste_options(&settings), default_special_paste_options());
    }
}

TEST_F(StoredSpecialPaste, SavingNormalisesAndLoadsBackIdentically)
{
    save_special_paste_options(&settings, {});
    EXPECT_EQ(load_special_paste_options(&settings), default_special_paste_options());

    SpecialPasteList edited = default_special_paste_options();
    // Moving index 6 to the front shifts entries 0 to 5 down by one, so the entry that was at 5 is
    // now at 6.
    edited.move(6, 0); // "SQL IN Clause" to the top
    edited[6].enabled = false;
    // Pins which option the index hit, so a reordered catalogue fails here and not in the text
    // checks below.
    ASSERT_EQ(edited[6].id, QStringLiteral("transform_toggle_case"));
    save_special_paste_options(&settings, edited);
    store.sync();
    const QString stored = store.value(QStringLiteral("app/clipboard_special_paste")).toString();
    EXPECT_TRUE(
        stored.startsWith(QStringLiteral("[[\"transform_sql_in\", true], [\"special_paste_plain_text\", true]")));
    EXPECT_TRUE(stored.contains(QStringLiteral("[\"transform_toggle_case\", false]")));
    // The edited list is complete and free of duplicates, so normalising on save and load must
    // leave it exactly as it was.
    EXPECT_EQ(load_special_paste_options(&settings), edited);

    // jq, reading the settings value as any other program would, counts every id once.
    const QString jq = QStandardPaths::findExecutable(QStringLiteral("jq"));
    // The skip returns from the test here, after the checks above have already run.
    if (jq.isEmpty())
        GTEST_SKIP() << "jq is not installed";
    QProcess process;
    // The filter takes each pair's id, drops duplicates and counts what is left, so a repeated id
    // would make the number too small.
    process.start(jq, {QStringLiteral("-r"), QStringLiteral("map(.[0]) | unique | length")});
    ASSERT_TRUE(process.waitForStarted());
    process.write(stored.toUtf8());
    // jq needs the end of its input before it can finish; with the channel open the wait below
    // would time out.
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(process.readAllStandardOutput().trimmed(), QByteArray::number(special_paste_catalog().size()));
}

} // namespace
