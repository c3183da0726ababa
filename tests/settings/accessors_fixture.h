#pragma once
// A manager over a fresh settings file in the test sandbox, with helpers to plant and inspect
// stored values.
#include "settings/tool_settings_manager.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {

class AccessorsTest : public ::testing::Test {
  protected:
    QByteArray file_bytes()
    {
        store.sync();
        QFile file(ini_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QVariant stored(const QString& path) { return store.value(path); }
    void plant(const QString& path, const QVariant& value) { store.setValue(path, value); }

    Sandbox sandbox;
    QString ini_path = sandbox.path() + "/settings.ini";
    QSettings store{ini_path, QSettings::IniFormat};
    std::unique_ptr<ToolSettingsManager> owned = std::make_unique<ToolSettingsManager>(&store, nullptr);
    ToolSettingsManager& manager = *owned;
};

} // namespace velqa::test
