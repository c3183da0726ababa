// Each failure of the store comes back as one status naming its cause: a folder where the file
// belongs is set aside like a damaged file, a file of a newer version is never written, and the
// calls tell a missing row and a database another program holds by their statuses.
#include "tests/engines/clipboard_store/store_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace velqa::clipboard_store::testing {
namespace {

std::string file_bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

struct Opened {
    VqClipboard* store = nullptr;
    int32_t cause = -1;
    std::string aside;
    std::string said;
    std::string error;
};

Opened open_set_aside(const std::string& path, VqClipboardSalvageDone done = nullptr, void* user_data = nullptr)
{
    Opened opened;
    char* aside = nullptr;
    char* said = nullptr;
    char err[1024] = {};
    opened.store =
        pyclipboard_open_or_set_aside(path.c_str(), 0, done, user_data, &opened.cause, &aside, &said, err, sizeof err);
    opened.aside = take(aside);
    opened.said = take(said);
    opened.error = err;
    return opened;
}

TEST(StoreStatus, AFolderInTheFilesPlaceIsSetAsideAndAFreshHistoryKeepsCopies)
{
    ScratchFolder folder;
    const std::string path = folder.file("clipboard.db");
    fs::create_directory(path);
    std::ofstream(path + "/inside.txt") << "the folder's own file";

    bool done_called = false;
    const auto done = [](const char*, uint64_t, uint64_t, bool, void* user) { *static_cast<bool*>(user) = true; };
    Opened opened = open_set_aside(path, done, &done_called);
    ASSERT_NE(opened.store, nullptr) << opened.error;
    EXPECT_EQ(opened.cause, VQ_CLIPBOARD_NOT_A_FILE);
    EXPECT_NE(opened.said.find("文件夹"), std::string::npos) << opened.said;
    EXPECT_EQ(opened.aside.rfind(path + ".damaged-", 0), 0u) << opened.aside;
    EXPECT_EQ(file_bytes(opened.aside + "/inside.txt"), "the folder's own file") << "the folder is moved whole";
    EXPECT_TRUE(fs::is_regular_file(path));

    char err[1024] = {};
    int64_t id = 0;
    EXPECT_EQ(pyclipboard_add_item(opened.store, "kept this session", nullptr, nullptr, &id, err, sizeof err),
              VQ_CLIPBOARD_OK)
        << err;
    pyclipboard_close(opened.store);
    EXPECT_FALSE(done_called) << "a folder has no rows to carry over";
    OpenStore again(path);
    EXPECT_NE(again.history().find("kept this session"), std::string::npos);
}

// A file whose user_version is past this version's: not opened, told as made by a newer version,
// and left byte for byte as it was, whichever journal it keeps.
TEST(StoreStatus, AFileOfANewerVersionIsNeverWritten)
{
    for (const char* mode : {"delete", "wal"}) {
        SCOPED_TRACE(mode);
        ScratchFolder folder;
        const std::string path = folder.file("clipboard.db");
        {
            OpenStore made(path);
            made.add("from the newer version");
        }
        {
            RawDatabase raw(path);
            raw.exec(std::string("PRAGMA journal_mode = ") + mode + "; PRAGMA user_version = 99;");
        }
        const std::string before = file_bytes(path);

        Opened opened = open_set_aside(path);
        EXPECT_EQ(opened.store, nullptr);
        EXPECT_EQ(opened.cause, VQ_CLIPBOARD_NEWER_VERSION);
        EXPECT_NE(opened.error.find("user_version 99"), std::string::npos) << opened.error;
        int32_t status = -1;
        char err[1024] = {};
        EXPECT_EQ(pyclipboard_open_with_status(path.c_str(), 0, &status, err, sizeof err), nullptr);
        EXPECT_EQ(status, VQ_CLIPBOARD_NEWER_VERSION);

        EXPECT_EQ(file_bytes(path), before);
        for (const auto& entry : fs::directory_iterator(folder.path()))
            EXPECT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos) << entry.path();
        EXPECT_EQ(RawDatabase(path).query("SELECT content FROM clipboard"), "from the newer version");
    }
}

TEST(StoreStatus, ACallTellsAMissingRowAndAHeldDatabaseByTheirStatuses)
{
    ScratchFolder folder;
    const std::string path = folder.file("clipboard.db");
    OpenStore store(path);
    ASSERT_NE(store.get(), nullptr) << store.open_error();
    const int64_t item = store.add("x");
    const int64_t missing = 999;

    EXPECT_EQ(failure_of([&](char* e, size_t len) {
                  return pyclipboard_toggle_pin(store.get(), missing, nullptr, e, len);
              }).status,
              VQ_CLIPBOARD_NOT_FOUND);
    EXPECT_EQ(failure_of([&](char* e, size_t len) {
                  return pyclipboard_move_to_group(store.get(), &item, 1, &missing, false, e, len);
              }).status,
              VQ_CLIPBOARD_NOT_FOUND);

    // Another program holding the file's write lock past the busy timeout.
    RawDatabase other(path);
    other.exec("BEGIN EXCLUSIVE; INSERT INTO groups(name, created_at) VALUES ('held', 0);");
    const Failure held = failure_of(
        [&](char* e, size_t len) { return pyclipboard_add_item(store.get(), "y", nullptr, nullptr, nullptr, e, len); });
    EXPECT_EQ(held.status, VQ_CLIPBOARD_BUSY) << held.message;
    other.exec("ROLLBACK;");
}

} // namespace
} // namespace velqa::clipboard_store::testing
