#pragma once
// The file steps of an installation: digests of files that are no links, copies that are on disk
// before the next step, and moves over the installed program that retry while it is busy.

#include "platform/base/plain_files.h"
#include "updater/failure.h"
#include "updater/updater_config.h"

#include <string>

namespace velqa::updater {

// SHA-256 of the whole file in lower-case hexadecimal; a link or anything but a plain file fails.
Result<std::string> file_sha256(const std::string& path);

// Copies from to the new file to (which must not exist), with the mode and owner of like,
// written, flushed and entered in its folder durably. The test build may stop it part way.
Status copy_durably(const UpdaterConfig& config, const std::string& from, const std::string& to,
                    const platform::base::FileStatus& like);

// Moves from over to in one step; a busy or denied target is tried again after 50, 100, 200 and
// 400 ms. Fails with "原子替换 <to>: <system text>".
Status move_over(const std::string& from, const std::string& to);

} // namespace velqa::updater
