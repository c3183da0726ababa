#pragma once
// The checks of a file name typed into the save dialog: the characters, endings and device
// names that Windows refuses, so a name that works here works on every target system.
// Threads: any thread.

#include <QString>

namespace velqa {

// The error text (English source, context "SaveImageDialog"), or empty when the name is usable.
QString validate_save_file_name(const QString& name);

} // namespace velqa
