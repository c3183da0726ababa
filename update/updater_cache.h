#pragma once
// The per-user cache the update helper runs from: "helpers" (one folder per staged copy of the
// helper), "requests" (files handed to the helper) and the helper's own transaction and worker
// folders, shared by every running instance under a maintenance lock and one session lock per
// process. Nothing here ever follows a link: every entry is tested as a plain one before it is
// listed or deleted. GUI thread only.

#include <QString>

namespace velqa {

// The embedded helper program, present only in builds with the updater.
inline constexpr char UPDATER_RESOURCE[] = ":/updater/velqa_updater";
inline constexpr char UPDATER_PROGRAM_NAME[] = "velqa_updater";

// 32 lower-case hexadecimal digits: the names of helper, transaction and worker folders.
bool is_update_identifier(const QString& name);
QString new_update_identifier();

// The root, created private (0700) when missing. Throws std::runtime_error.
QString updater_cache_root();
// The root with this process's session lock held (taken once per process and root); collects
// old entries when no other process uses the cache. Throws std::runtime_error.
QString reserve_updater_cache();
// "helpers" or "requests" (any letter case) inside the reserved root, created when missing.
// Throws std::invalid_argument for any other name, std::runtime_error otherwise.
QString updater_cache_dir(const QString& name);

// A fresh copy of the embedded helper in a folder of its own under "helpers", mode 0700; its
// absolute path. Throws std::runtime_error.
QString stage_updater_helper();

// These never fail: a folder or file that is not safely ours is left alone.
void remove_cache_folder(const QString& path);
void remove_helper_copy(const QString& helper_path);
void remove_request_file(const QString& path);

// The update helper is built into this program (-DVELQA_UPDATES=ON): without it nothing is
// downloaded, neither a release nor an OCR model.
bool updater_helper_embedded();
// One-click updating is offered: not a packaged installation and the helper is embedded.
bool updates_supported();

} // namespace velqa
