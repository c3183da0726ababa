#pragma once
// A throw-away settings store and test sandbox for the wizard and its pages, the interface in
// Chinese (the source texts), the light theme, and the demonstrations on the manual clock.

#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/ui_theme_manager.h"
#include "welcome/finish_page.h"
#include "welcome/looping_demo.h"

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace velqa::test {

inline MemoryKitSettings& fixture_kit_settings()
{
    static MemoryKitSettings kit;
    return kit;
}

class WizardFixture : public ::testing::Test {
  protected:
    void SetUp() override
    {
        static bool themed = false;
        if (!themed) {
            UIThemeManager::instance()->init(&fixture_kit_settings(), qApp);
            themed = true;
        }
        UIThemeManager::instance()->set_mode(QStringLiteral("light"), false);
        set_language(QStringLiteral("zh"));
        welcome_demo::set_manual_clock(true);
        store = std::make_unique<QSettings>(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        settings = std::make_unique<ToolSettingsManager>(store.get(), nullptr);
        settings->set_value(QStringLiteral("language"), QStringLiteral("zh"));
    }

    // Saves a finish page and waits for the thread it starts to end: true once it has.
    static bool save_finish_page(FinishPage& page)
    {
        auto done = std::make_shared<std::atomic<bool>>(false);
        page.finish_thread_done = [done] { *done = true; };
        page.save();
        return wait_until([&] { return done->load(); });
    }

    // What a second reader of the file finds.
    QVariant stored(const QString& path) const
    {
        settings->sync();
        QSettings reader(dir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
        return reader.value(path);
    }

    Sandbox sandbox;
    QTemporaryDir dir;
    std::unique_ptr<QSettings> store;
    std::unique_ptr<ToolSettingsManager> settings;
};

} // namespace velqa::test
