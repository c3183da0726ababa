#pragma once
// What the user is told of a settings file's own fault (settings/settings_file_health.h), in the
// words of the interface language. GUI thread only.

#include "settings/settings_file_health.h"

#include <QString>

namespace velqa {

QString settings_notice_words(const SettingsFileNotice& notice);

} // namespace velqa
