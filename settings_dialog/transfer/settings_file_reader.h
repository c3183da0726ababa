#pragma once
// Reading a settings file into a map from storage path to value: a copy of "settings.ini" (INI
// form, ordinary settings only) or the JSON form {"format": "velqa-settings", "version": 1,
// "settings": {...}} that earlier versions wrote. A read gives the whole map or throws; it never
// writes any store. Any thread; the INI reader's path list is built once under the static's lock.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <stdexcept>
#include <string>

namespace velqa::settings_transfer {

// The required value of "format" in the JSON form.
extern const QString format_id;

class SettingsFileError : public std::invalid_argument {
  public:
    explicit SettingsFileError(const std::string& message) : std::invalid_argument(message) {}
    explicit SettingsFileError(const char* message) : std::invalid_argument(message) {}
};

// A leading UTF-8 byte-order mark dropped; JSON when the rest, trimmed, begins with "{". Only a
// regular file of at most a few megabytes is read (a pipe, a device or a larger file is refused
// without waiting or reading it); every failure is a SettingsFileError.
QVariantMap read_settings_file(const QString& path);
QVariantMap read_ini_settings(const QString& path);
QVariantMap read_json_settings(const QByteArray& bytes);

// The storage paths of every key-table row of the kind (0 ordinary, 1 machine-bound, 2 internal
// state), sorted ascending.
QStringList paths_of_kind(int kind);

} // namespace velqa::settings_transfer
