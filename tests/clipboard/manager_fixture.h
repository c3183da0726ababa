#pragma once
// The process-wide store facade over a sandbox: the settings in a throw-away "settings.ini", the
// default database inside the sandbox, and a fresh database file per test through reopen.
#include "clipboard/clipboard_manager.h"
#include "settings/tool_settings_manager.h"
#include "test_env.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include <memory>

namespace velqa::test {

// Created once: the facade is never destroyed, so everything it reads outlives every test. Its
// sandbox is the process's, so that the folder with the databases still goes at exit.
struct ManagerWorld {
    Sandbox& sandbox = process_sandbox();
    QSettings store{sandbox.path() + "/settings.ini", QSettings::IniFormat};
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    clipboard::ClipboardManager& manager = clipboard::ClipboardManager::instance();

    static ManagerWorld& get()
    {
        static ManagerWorld* const world = new ManagerWorld;
        return *world;
    }
};

// The store's history limit for one scope, pushed into the store (which lets its oldest rows go
// at once); the earlier limit comes back after it.
class ScopedHistoryLimit {
  public:
    explicit ScopedHistoryLimit(int limit) : before_(ManagerWorld::get().settings->clipboard_history_limit())
    {
        set(limit);
    }
    ~ScopedHistoryLimit() { set(before_); }
    ScopedHistoryLimit(const ScopedHistoryLimit&) = delete;
    ScopedHistoryLimit& operator=(const ScopedHistoryLimit&) = delete;

  private:
    static void set(int limit)
    {
        ManagerWorld::get().settings->set_value(QStringLiteral("clipboard_history_limit"), limit);
        ManagerWorld::get().manager.apply_settings();
    }
    int before_;
};

class ManagerTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        world().settings->set_value(QStringLiteral("clipboard_db_path"), QString());
        world().settings->set_value(QStringLiteral("clipboard_group_add_position"), QStringLiteral("bottom"));
        ASSERT_TRUE(manager().reopen(db_path()));
    }

    void TearDown() override
    {
        manager().stop_monitoring();
        manager().clear_item_callback();
        manager().release_database();
    }

    static ManagerWorld& world() { return ManagerWorld::get(); }
    // A stored item's id; a failed add fails the test and gives 0.
    static qint64 add(const QString& content, const QString& type = QStringLiteral("text"))
    {
        const auto id = manager().add_item(content, type, std::nullopt);
        EXPECT_TRUE(id);
        return id.value_or(0);
    }
    static clipboard::ClipboardManager& manager() { return world().manager; }
    QString db_path(const QString& name = QStringLiteral("clipboard.db")) const { return folder.filePath(name); }

    QTemporaryDir folder;
};

} // namespace velqa::test
