// A history file SQLite finds damaged: the opening sets it aside unchanged, opens a fresh store in
// its place and carries over what can still be read, below the copies made meanwhile.
#include "tests/engines/clipboard_store/store_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <random>

namespace velqa::clipboard_store::testing {
namespace {

// Builds a store, breaks its file's bytes in a chosen way, opens it again through
// pyclipboard_open_or_set_aside and holds what was recovered against bounds for that damage. The
// recovery reports through SalvageEnd::done, which the tests that damage a file wait for before
// they close the store. Two further tests cover repeated damage under one name, and openings that
// set nothing aside.
constexpr int kItems = 2000;

std::string read_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The empty braces make the end-of-stream iterator; a file that cannot be opened reads as an
    // empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are out before the
    // next opening.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string noise(std::size_t size)
{
    // The fixed seed gives the same bytes on every call: noise(100) is the start of noise(4096).
    std::mt19937 random(7);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// What the carrying over reported at its end.
struct SalvageEnd {
    std::mutex lock;
    std::condition_variable changed;
    // Empty until done has run, which is what wait() tests; a recovery of zero items still counts
    // as ended.
    std::optional<std::uint64_t> items;
    std::uint64_t groups = 0;
    bool cut_short = false;
    std::string aside;

    // Static, so that it passes as a plain function pointer; user_data carries the object, which
    // must live until this has run.
    static void done(const char* aside, uint64_t items, uint64_t groups, bool cut_short, void* user_data)
    {
        auto* end = static_cast<SalvageEnd*>(user_data);
        std::lock_guard guard(end->lock);
        end->aside = aside ? aside : "";
        end->items = items;
        end->groups = groups;
        end->cut_short = cut_short;
        // Notified under the lock, so the waiter cannot go on and destroy this object while
        // notify_all is still using it.
        end->changed.notify_all();
    }
    bool wait()
    {
        std::unique_lock guard(lock);
        // The predicate also covers a done that ran before the wait; false means that 60 seconds
        // passed without one.
        return changed.wait_for(guard, std::chrono::seconds(60), [this] { return items.has_value(); });
    }
};

struct Damage {
    const char* name;
    void (*apply)(const std::string& path);
    // Of the kItems items and the group's two: at least, at most.
    int least;
    int most;
    std::uint64_t groups;
};

const Damage kDamages[] = {
    {"cut to half",
     [](const std::string& path) {
         const std::string bytes = read_bytes(path);
         // The first half of the file stays, from which at least 400 of the 2000 numbered items
         // must come back, along with the group.
         write_bytes(path, bytes.substr(0, bytes.size() / 2));
     },
     kItems / 5, kItems, 1},
    {"filled with garbage", [](const std::string& path) { write_bytes(path, noise(read_bytes(path).size())); }, 0, 0,
     0},
    {"a garbage header",
     [](const std::string& path) {
         std::string bytes = read_bytes(path);
         // SQLite's file header is these first 100 bytes; the rows behind it are untouched, yet
         // none are expected back.
         bytes.replace(0, 100, noise(100));
         write_bytes(path, bytes);
     },
     0, 0, 0},
    {"a page in the middle overwritten",
     [](const std::string& path) {
         std::string bytes = read_bytes(path);
         // Dividing and multiplying rounds the midpoint down to a multiple of 4096: a file of
         // 413696 bytes has its middle at 206848, and the noise starts at 204800. The size stays
         // the same. SetUp stores 2001 items, so the upper bound allows for none being lost.
         bytes.replace(bytes.size() / 2 / 4096 * 4096, 4096, noise(4096));
         write_bytes(path, bytes);
     },
     kItems * 8 / 10, kItems + 1, 1},
};

class DamagedStore : public ::testing::TestWithParam<Damage> {
  protected:
    void SetUp() override
    {
        OpenStore store(path);
        // A fatal failure in SetUp keeps the test body from running, so no damage is applied to a
        // store that never opened.
        ASSERT_NE(store.get(), nullptr) << store.open_error();
        // The grouped item first, in the file's first pages, which a cut leaves.
        const int64_t group = store.group("Kept");
        const int64_t grouped = store.add("in the group");
        for (int n = 0; n < kItems; ++n)
            store.add(("item " + std::to_string(n) + " " + std::string(150, 'a' + n % 26)).c_str());
        char err[256] = {};
        ASSERT_EQ(pyclipboard_move_to_group(store.get(), &grouped, 1, &group, true, err, sizeof err), VQ_CLIPBOARD_OK)
            << err;
    }

    // Declared before path, which is initialised from it.
    ScratchFolder folder;
    const std::string path = folder.file("clipboard.db");
};

TEST_P(DamagedStore, IsSetAsideUnchangedAndAFreshStoreTakesWhatCanStillBeRead)
{
    const Damage& damage = GetParam();
    damage.apply(path);
    // Taken after the damage and before the opening, as the measure for the file set aside.
    const std::string damaged_bytes = read_bytes(path);

    SalvageEnd end;
    // Starts at a value that is not expected, so the check below shows that the call wrote the
    // cause.
    int32_t cause = -1;
    char* aside = nullptr;
    char* said = nullptr;
    char err[1024] = {};
    VqClipboard* store =
        pyclipboard_open_or_set_aside(path.c_str(), 0, &SalvageEnd::done, &end, &cause, &aside, &said, err, sizeof err);
    ASSERT_NE(store, nullptr) << err;
    const std::string aside_path = take(aside);
    const std::string damage_text = take(said);
    EXPECT_EQ(cause, VQ_CLIPBOARD_CAUSE_DAMAGED);
    // SQLite words damage in two ways, depending on whether it still recognises the file as a
    // database.
    EXPECT_TRUE(damage_text.find("malformed") != std::string::npos ||
                damage_text.find("not a database") != std::string::npos)
        << damage_text;
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the name open.
    EXPECT_EQ(aside_path.rfind(path + ".damaged-", 0), 0u) << aside_path;

    // A copy made while the rows come over stays the newest.
    int64_t id = 0;
    ASSERT_EQ(pyclipboard_add_item(store, "copied meanwhile", "text", nullptr, &id, err, sizeof err), VQ_CLIPBOARD_OK)
        << err;
    // The rows come over after the opening has returned; counting before this point could find
    // only some of them.
    ASSERT_TRUE(end.wait());
    EXPECT_FALSE(end.cut_short);
    EXPECT_EQ(end.aside, aside_path);
    EXPECT_GE(*end.items, std::uint64_t(damage.least)) << damage.name;
    EXPECT_LE(*end.items, std::uint64_t(damage.most)) << damage.name;
    EXPECT_EQ(end.groups, damage.groups) << damage.name;

    char* json = nullptr;
    ASSERT_EQ(pyclipboard_get_history(store, 0, -1, nullptr, nullptr, nullptr, nullptr, nullptr, false, &json, err,
                                      sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    const std::vector<int64_t> ids = ids_of(take(json));
    // The one more is the text copied meanwhile.
    ASSERT_EQ(ids.size(), *end.items + 1);
    EXPECT_EQ(ids.front(), id);
    pyclipboard_close(store);

    // Never written: the damaged bytes are all there under the new name, and nothing of them is
    // left where the fresh store lives.
    EXPECT_EQ(read_bytes(aside_path), damaged_bytes);
    RawDatabase fresh(path);
    EXPECT_EQ(fresh.query("PRAGMA integrity_check"), "ok");
    EXPECT_EQ(fresh.query("SELECT COUNT(*) FROM clipboard"), std::to_string(*end.items + 1));
    // Without a recovered group there is no 'Kept' to look the item up by.
    if (damage.groups > 0) {
        EXPECT_EQ(fresh.query("SELECT c.content FROM clipboard c JOIN groups g ON g.id = c.group_id "
                              "WHERE g.name = 'Kept'"),
                  "in the group");
    }
    // Holds for every damage: an item whose group was lost must not keep pointing at it.
    EXPECT_EQ(fresh.query("SELECT COUNT(*) FROM clipboard WHERE group_id IS NOT NULL AND group_id NOT IN "
                          "(SELECT id FROM groups)"),
              "0");
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStore, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& info) {
                             // Test names take only letters, digits and underscores, so "cut to
                             // half" becomes cut_to_half.
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST(DamagedStoreAside, ASecondDamageOnTheSameNameNeverReplacesTheFirst)
{
    ScratchFolder folder;
    const std::string path = folder.file("clipboard.db");
    std::vector<std::string> asides;
    for (int round = 0; round < 2; ++round) {
        // The noise is the same in both rounds, so the prefix is what tells the two files apart.
        // It also replaces the fresh store that the round before left at this path.
        write_bytes(path, "round " + std::to_string(round) + noise(8192));
        SalvageEnd end;
        int32_t cause = -1;
        char* aside = nullptr;
        char err[1024] = {};
        VqClipboard* store = pyclipboard_open_or_set_aside(path.c_str(), 0, &SalvageEnd::done, &end, &cause, &aside,
                                                           nullptr, err, sizeof err);
        ASSERT_NE(store, nullptr) << err;
        asides.push_back(take(aside));
        // Ends the round only after done has run, since it writes into end, which goes out of
        // scope here.
        ASSERT_TRUE(end.wait());
        pyclipboard_close(store);
    }
    // Fatal, because with equal names both reads below would be of one file.
    ASSERT_NE(asides[0], asides[1]);
    EXPECT_EQ(read_bytes(asides[0]).substr(0, 7), "round 0");
    EXPECT_EQ(read_bytes(asides[1]).substr(0, 7), "round 1");
}

TEST(DamagedStoreAside, AWholeFileOpensAsItIsAndAFailureTellsItsCause)
{
    ScratchFolder folder;
    const std::string path = folder.file("clipboard.db");
    {
        OpenStore made(path);
    }
    int32_t cause = -1;
    char* aside = nullptr;
    char err[1024] = {};
    VqClipboard* store =
        pyclipboard_open_or_set_aside(path.c_str(), 0, nullptr, nullptr, &cause, &aside, nullptr, err, sizeof err);
    ASSERT_NE(store, nullptr) << err;
    EXPECT_EQ(cause, VQ_CLIPBOARD_CAUSE_NONE);
    // Still null, as a whole file is opened in place.
    EXPECT_EQ(aside, nullptr);
    pyclipboard_close(store);

    // A folder that is a file: nothing set aside, the failure's cause given.
    write_bytes(folder.file("not-a-folder"), "x");
    // A path that runs through a regular file cannot be opened, which is a failure but not damage.
    const std::string inside = folder.file("not-a-folder") + "/clipboard.db";
    EXPECT_EQ(
        pyclipboard_open_or_set_aside(inside.c_str(), 0, nullptr, nullptr, &cause, &aside, nullptr, err, sizeof err),
        nullptr);
    // The variable held the cause of the successful opening, so this also shows that a failing
    // call writes it anew.
    EXPECT_EQ(cause, VQ_CLIPBOARD_CAUSE_OTHER);
    EXPECT_NE(std::string(err), "");
}

} // namespace
} // namespace velqa::clipboard_store::testing
