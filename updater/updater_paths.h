#pragma once
// The updater's paths: the installed executable in canonical form, the cache root, transaction
// folders and the names inside them, which never pass through a link or a mount point.

#include "updater/command_line.h"
#include "updater/event_writer.h"
#include "updater/failure.h"

#include <string>
#include <string_view>

namespace velqa::updater {

// 32 lower-case hexadecimal digits from 16 random bytes.
Result<std::string> new_identifier();
bool is_identifier(std::string_view text);

// "--install-exe": absolute, with a folder and a file name; the folder resolved through links.
Result<std::string> canonical_install_exe(const std::string& path);
// "--cache-dir", else the per-user data folder's "velqa/updater".
Result<std::string> cache_root(const OptionMap& options);
Result<std::string> transaction_folder(const std::string& root, std::string_view identifier);
// folder joined with a relative name of "/"-separated components; refuses ".", "..", empty
// components, and links or mount points on the way.
Result<std::string> child_path(const std::string& folder, std::string_view name);

// Written to a temporary file beside path and moved over it in one step.
Status write_file_atomically(const std::string& path, std::string_view bytes);
Status write_json_file(const std::string& path, const Json& json);
// Removes the folder when it holds nothing but plain files.
Status remove_plain_folder(const std::string& folder);

} // namespace velqa::updater
