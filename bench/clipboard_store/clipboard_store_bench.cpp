// clipboard_store_bench build <db> [items]  writes a history of 100 000 (or items) items of 3 to 40 words
// clipboard_store_bench search <db> <runs>  times searches: ours, instr(lower()) and the walk floor
// clipboard_store_bench add <folder> <runs> times adds that trim at the history limit
#include "clipboard_store.h"
#include "item_store.h"
#include "store_schema.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace cs = velqa::clipboard_store;

namespace {

constexpr int kItems = 100000;
// Rows asked of the store for one page. instr_page writes the same 38 into its SQL as a literal,
// so the two have to change together for the pages to stay comparable.
constexpr int kPage = 38;
// The vocabulary has this word as "data", so a match depends on the search ignoring case.
const char* const kCommonNeedle = "Data";
// Occurs in no vocabulary word and in no serial number, so no generated text contains it.
const char* const kMissingAscii = "zqxvj";
// Starts like the vocabulary's "Ωmega" but with the other case of a letter outside ASCII, and its
// ending occurs nowhere, so it too finds nothing.
const char* const kMissingCased = "ωmega zqx";

// Mixes plain ASCII, capitalised, accented, Greek and CJK words. make_text picks by index, so
// adding or reordering words changes the texts that a given seed produces.
std::vector<std::string> vocabulary()
{
    return {"the",  "data",    "report", "meeting", "Clipboard", "screen", "capture", "note", "window",   "image",
            "file", "project", "budget", "review",  "Quarter",   "draft",  "update",  "link", "schedule", "today",
            "数据", "会议",    "报告",   "截图",    "剪贴板",    "项目",   "更新",    "文件", "窗口",     "今天",
            "東京", "資料",    "确认",   "时间",    "Straße",    "Ωmega",  "naïve",   "café", "RÉSUMÉ",   "piñata"};
}

std::string make_text(std::mt19937& random, const std::vector<std::string>& words, int serial)
{
    // The remainder runs from 0 to 37, giving 3 to 40 words. The sequence of std::mt19937 is fixed
    // by the standard and is reduced with % here, so a seed gives the same texts with any standard
    // library.
    const int count = 3 + static_cast<int>(random() % 38);
    std::string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0) {
            text += ' ';
        }
        text += words[random() % words.size()];
    }
    // The serial makes the texts of one run distinct even when the same words are drawn, so an
    // insert does not meet an earlier item with equal text.
    return text + " #" + std::to_string(serial);
}

// Times each call of work on its own and returns the middle value, so a few slow outliers do not
// shift the figure. For an even count it is the upper of the two middle values: 20 runs give
// times[10], the eleventh smallest.
double median_ms(int runs, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

int build(const std::string& path, int items)
{
    // In WAL mode SQLite keeps "-wal" and "-shm" files beside the database. They go with it, so
    // that the new database does not start next to another one's log. Removing a file that does
    // not exist is not an error.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::filesystem::remove(path + suffix);
    }
    auto db = cs::open_history_database(path);
    std::mt19937 random(42);
    const auto words = vocabulary();
    // One transaction spans all the inserts, which spares SQLite a commit per item and makes a
    // build of 100 000 items practical.
    cs::Transaction transaction(*db, "");
    for (int k = 0; k < items; ++k) {
        cs::insert_or_refresh_item(*db, cs::new_item_record(make_text(random, words, k), "text"));
    }
    transaction.commit("");
    std::printf("built %d items\n", items);
    return 0;
}

// Fetches the first page through the store's C interface, as JSON. A failure ends the program, so
// a failed search never enters the medians.
std::string history_page(VqClipboard* store, const char* needle)
{
    char* json = nullptr;
    char err[1024] = {};
    if (pyclipboard_get_history(store, 0, kPage, needle, nullptr, nullptr, nullptr, nullptr, false, &json, err,
                                sizeof err) != VQ_CLIPBOARD_OK) {
        std::fprintf(stderr, "search failed: %s\n", err);
        std::exit(1);
    }
    // The JSON belongs to the caller and goes back through engine_string_free, so it is copied
    // before that call. Copy and release both fall within the measured time.
    std::string out = json;
    engine_string_free(json);
    return out;
}

// The same page through SQLite's own lower(), which folds ASCII letters only.
int instr_page(cs::Connection& db, const std::string& needle)
{
    std::string sql = "SELECT ";
    // Only the columns are folded, not ?1, so the needle has to be passed in lower case already;
    // "Data" would find nothing.
    sql.append(cs::kItemColumns)
        .append(" FROM clipboard WHERE (instr(lower(content), ?1) OR instr(lower(title), ?1)) "
                "ORDER BY is_pinned DESC, item_order DESC LIMIT 38 OFFSET 0");
    // Prepared anew on each call, so the measured time includes parsing and planning the SQL.
    cs::Statement query = db.prepare_uncached(sql, "");
    query.bind(1, std::string_view(needle));
    int rows = 0;
    while (query.step("")) {
        // The row is decoded and dropped, so that this page also pays for reading its columns.
        cs::read_item_row(query, "");
        ++rows;
    }
    return rows;
}

// Visiting every row in history order and reading its content: what any scan must at least pay.
int walk_floor(cs::Connection& db)
{
    // The length of a BLOB is its number of bytes, so the cast leaves out the counting of
    // characters that length() does on text.
    cs::Statement query = db.prepare_uncached(
        "SELECT length(CAST(content AS BLOB)) FROM clipboard ORDER BY is_pinned DESC, item_order DESC", "");
    int rows = 0;
    while (query.step("")) {
        ++rows;
    }
    return rows;
}

int search(const std::string& path, int runs)
{
    char err[1024] = {};
    VqClipboard* store = pyclipboard_open(path.c_str(), err, sizeof err);
    if (!store) {
        std::fprintf(stderr, "open failed: %s\n", err);
        return 1;
    }
    // A second connection to the same file, used by the plain SQL measurements while the store
    // stays open on its own.
    cs::Connection raw(path);
    history_page(store, kCommonNeedle); // warm the page cache and the exception table
    const double common = median_ms(runs, [&] { history_page(store, kCommonNeedle); });
    const double missing = median_ms(runs, [&] { history_page(store, kMissingAscii); });
    const double missing_cased = median_ms(runs, [&] { history_page(store, kMissingCased); });
    const double instr_common = median_ms(runs, [&] { instr_page(raw, "data"); });
    // Without a match the LIMIT is never filled, so this query has to test all rows, whereas the
    // common needle may fill its page sooner.
    const double instr_missing = median_ms(runs, [&] { instr_page(raw, kMissingAscii); });
    const double floor = median_ms(runs, [&] { walk_floor(raw); });
    std::printf("velqa first page \"%s\"      %8.2f ms\n", kCommonNeedle, common);
    std::printf("velqa no match \"%s\"         %8.2f ms\n", kMissingAscii, missing);
    std::printf("velqa no match \"%s\" (cased) %8.2f ms\n", kMissingCased, missing_cased);
    std::printf("instr(lower()) first page      %8.2f ms\n", instr_common);
    std::printf("instr(lower()) no match        %8.2f ms\n", instr_missing);
    std::printf("floor: walk all rows in order  %8.2f ms\n", floor);
    pyclipboard_close(store);
    return 0;
}

int add(const std::string& folder, int runs)
{
    std::filesystem::create_directories(folder);
    // A small and a large history, each filled exactly to its limit, so that a timed add goes one
    // item over and has to trim. Comparing the two shows whether the cost grows with the size of
    // the history.
    for (const int limit : {1000, 100000}) {
        const std::string path = folder + "/limit-" + std::to_string(limit) + ".db";
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
        }
        auto db = cs::open_history_database(path);
        std::mt19937 random(7);
        const auto words = vocabulary();
        {
            // The block ends the filling transaction before the timed adds use the same
            // connection, so they do not run inside it.
            cs::Transaction transaction(*db, "");
            for (int k = 0; k < limit; ++k) {
                cs::insert_or_refresh_item(*db, cs::new_item_record(make_text(random, words, k), "text"));
            }
            transaction.commit("");
        }
        // Continues the numbering of the fill: at limit 1000 the stored texts end in #0 to #999
        // and the first timed one in #1000, so the adds bring new texts, not refreshes.
        int serial = limit;
        const double ms = median_ms(runs, [&] {
            cs::ItemRecord item = cs::new_item_record(make_text(random, words, serial++), "text");
            const std::string& text = item.content;
            // The raw format carries the same bytes as the item's text, so an add stores the
            // content along with one captured format.
            cs::RawFormat format{"CF_UNICODETEXT", std::vector<std::uint8_t>(text.begin(), text.end()), 13, false};
            cs::save_captured_item(*db, path, item, {format}, limit);
        });
        std::printf("velqa add at limit %-6d        %8.3f ms (WAL, synchronous NORMAL)\n", limit, ms);
    }
    return 0;
}

} // namespace

// A mode is taken only with its required arguments present. An unknown mode and a known one with
// too few arguments both fall through to the usage text and return 2, apart from the 1 of a failed
// search.
int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "build" && argc > 2) {
        return build(argv[2], argc > 3 ? std::stoi(argv[3]) : kItems);
    }
    if (mode == "search" && argc > 3) {
        return search(argv[2], std::stoi(argv[3]));
    }
    if (mode == "add" && argc > 3) {
        return add(argv[2], std::stoi(argv[3]));
    }
    std::fprintf(stderr,
                 "usage: clipboard_store_bench build <db> [items] | search <db> <runs> | add <folder> <runs>\n");
    return 2;
}
