#pragma once
// The settings manager of a translation window test, over a throw-away INI store in the
// test's sandbox. Tests clear the store in their set-up.

#include "settings/tool_settings_manager.h"

#include <QSettings>
#include <QTemporaryDir>

namespace velqa::test {

inline ToolSettingsManager* translation_settings()
{
    static QTemporaryDir dir;
    static QSettings* store = [] {
        qputenv("VELQA_TEST_SANDBOX", dir.path().toUtf8());
        return new QSettings(dir.path() + "/settings.ini", QSettings::IniFormat);
    }();
    return ToolSettingsManager::instance(store);
}

} // namespace velqa::test
