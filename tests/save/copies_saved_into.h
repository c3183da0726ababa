#pragma once
// While it lives, a capture's copy is saved into one folder too and names the saved file on the
// clipboard; it puts the settings back as they were when it goes.

#include "settings/tool_settings_manager.h"

#include <QSettings>
#include <QString>

namespace velqa::test {

class CopiesSavedInto {
  public:
    CopiesSavedInto(ToolSettingsManager* settings, const QString& folder)
        : settings_(settings), saving_before_(settings->screenshot_save_enabled()),
          naming_before_(settings->clipboard_file_reference_enabled())
    {
        settings_->set_save_path_override(folder);
        settings_->set_value(QStringLiteral("screenshot_save_enabled"), true);
        settings_->set_value(QStringLiteral("clipboard_file_reference_enabled"), true);
    }
    ~CopiesSavedInto()
    {
        settings_->set_save_path_override(QString());
        settings_->set_value(QStringLiteral("screenshot_save_enabled"), saving_before_);
        settings_->set_value(QStringLiteral("clipboard_file_reference_enabled"), naming_before_);
        // Written now, into the test's sandbox, rather than by the store as the process ends,
        // when a sandbox that has already gone would be made again.
        settings_->store()->sync();
    }
    CopiesSavedInto(const CopiesSavedInto&) = delete;
    CopiesSavedInto& operator=(const CopiesSavedInto&) = delete;

  private:
    ToolSettingsManager* settings_;
    bool saving_before_;
    bool naming_before_;
};

} // namespace velqa::test
