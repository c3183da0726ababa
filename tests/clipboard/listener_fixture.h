/*
 * Opens a clipboard store in a temporary folder for a test and gathers the JSON texts its listener
 * reports. A test calls start, which passes the fixture itself as the callback's user pointer;
 * record then appends to a list that count and item_with read under the same mutex. Teardown stops
 * the listener before it closes the store.
 */
#pragma once
// A store in a fresh folder with a listener that records every item it reports, for the tests of
// the engine on a clipboard.
#include "clipboard_store.h"

#include "wait_until.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

class ListenerFixture : public ::testing::Test {
  public:
    void SetUp() override
    {
        char err[1024] = {};
        store = pyclipboard_open((folder.path() + "/clipboard.db").toStdString().c_str(), err, sizeof err);
        ASSERT_TRUE(store) << err;
    }

    void TearDown() override
    {
        pyclipboard_stop_listener(store);
        pyclipboard_close(store);
    }

    void start(VqClipboardItemCallback callback = record)
    {
        char err[1024] = {};
        ASSERT_EQ(pyclipboard_start_listener(store, callback, this, err, sizeof err), VQ_CLIPBOARD_OK) << err;
    }

    static void record(const char* json, void* user)
    {
        auto* self = static_cast<ListenerFixture*>(user);
        std::lock_guard lock(self->lock);
        self->items.emplace_back(json);
    }

    std::size_t count()
    {
        std::lock_guard lock(this->lock);
        return items.size();
    }

    // The item reported with this content, waiting for it.
    std::string item_with(const std::string& needle, int limit_ms = 10000)
    {
        std::string found;
        // The lock is taken afresh on every poll, so record can append between two looks.
        velqa::test::wait_until(
            [&] {
                std::lock_guard guard(lock);
                for (const std::string& item : items) {
                    if (item.find(needle) != std::string::npos) {
                        found = item;
                        return true;
                    }
                }
                return false;
            },
            limit_ms);
        return found;
    }

    // Reads the number after the first colon, so the id has to be the first field: {"id":42,"x":1}
    // gives 42, since stoll stops at the comma.
    static std::int64_t id_of(const std::string& json) { return std::stoll(json.substr(json.find(':') + 1)); }

    QTemporaryDir folder;
    VqClipboard* store = nullptr;
    std::mutex lock;
    std::vector<std::string> items;
};
