#pragma once
// The per-user key store of values bound to this machine (Windows: keys under
// HKEY_CURRENT_USER). Each key is handed out as a QSettings over the same slash-joined value
// paths ("app/autostart_enabled" = value "autostart_enabled" of subkey "app").
//
// Here every key is an INI file below the user's config folder (the sandbox's under
// VELQA_TEST_SANDBOX): never a NativeFormat QSettings, which on Linux would make a file named
// after the registry path. Key paths compare without regard to case, as registry paths do.
//
// Threads: a MachineStore is a value without state of its own; each QSettings it opens belongs
// to the thread that opened it.

#include <QSettings>
#include <QString>

#include <memory>

namespace velqa::platform {

class MachineStore {
  public:
    // root: the folder that holds the keys; empty means default_root().
    explicit MachineStore(QString root = {});

    // <roaming app data>/velqa-registry
    static QString default_root();

    bool is_available() const { return true; }

    // The file that backs key_path ("Software\\Velqa\\ToolSettings"), or empty when the path
    // is empty or holds a segment that could leave the root ("..", ".", a slash, a NUL).
    QString file_for_key(const QString& key_path) const;

    bool key_exists(const QString& key_path) const;

    // The key as a settings object over a file readable and writable by its owner alone (0600,
    // as the settings file); the key itself comes into being with the first value written and
    // synced. Null for a path that file_for_key refuses.
    std::unique_ptr<QSettings> open_key(const QString& key_path) const;

  private:
    QString root_;
};

} // namespace velqa::platform
