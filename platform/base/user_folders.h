#pragma once
// The per-user folders the program writes to, in the vocabulary of the program (roaming and
// local application data, the per-user runtime folder), mapped onto XDG here.
// Under a non-empty VELQA_TEST_SANDBOX every folder lies inside the sandbox instead.

#include <QString>

namespace velqa::platform {

// The value of VELQA_TEST_SANDBOX, read on every call; empty when unset.
QString test_sandbox();

// Settings-like per-user data that follows the user (Windows: %APPDATA%): XDG config home.
QString roaming_app_data_dir();
// Per-user data of this machine (Windows: %LOCALAPPDATA%): XDG data home.
QString local_app_data_dir();
// Disposable per-user cache: XDG cache home.
QString cache_dir();
// The user's home folder (the sandbox's "home" under VELQA_TEST_SANDBOX).
QString home_dir();

// $XDG_RUNTIME_DIR/velqa, else <cache>/velqa-runtime: created 0700 and checked with lstat
// (a real folder owned by this user, no link, no access for others). Empty when unsafe;
// error then says why.
QString runtime_dir(QString* error = nullptr);

// Creates path (and missing parents) and checks it as runtime_dir() does. False when unsafe.
bool ensure_private_dir(const QString& path, QString* error = nullptr);

} // namespace velqa::platform
