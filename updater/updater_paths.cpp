/*
 * Builds and checks the paths the updater works on, and writes or removes files there. Names pass
 * through child_path, which walks them component by component; canonical_install_exe and
 * transaction_folder validate their own input first and then rely on it. new_identifier supplies
 * random names, both for transactions and for the temporary files of write_file_atomically. Errors
 * from the platform layer are turned into a Failure at each step, and the first one ends the call.
 */
#include "updater/updater_paths.h"

#include "platform/base/plain_files.h"
#include "platform/base/process_environment.h"
#include "updater/signature.h"

#include <vector>

namespace velqa::updater {

namespace base = platform::base;

namespace {

Failure path_failure(const char* message)
{
    return {"path", message};
}

} // namespace

Result<std::string> new_identifier()
{
    unsigned char bytes[16];
    if (!base::random_bytes(bytes, sizeof bytes))
        return Failure{"io", "无法读取系统随机数"};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
    }
    return text;
}

// Matches the form new_identifier produces: 16 bytes, two digits each.
bool is_identifier(std::string_view text)
{
    return is_lower_hex(text, 32);
}

Result<std::string> canonical_install_exe(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (!base::is_absolute_path(path) || slash == std::string::npos)
        return path_failure("主程序路径必须为绝对路径");
    const std::string name = path.substr(slash + 1);
    // A path ending in "/" has an empty name, and "." or ".." would name a folder instead of a
    // file.
    if (name.empty() || name == "." || name == "..")
        return path_failure("主程序路径无效");
    std::string folder;
    // Only the folder is resolved; the file name is kept as given and child_path then refuses it
    // if it is a link. For "/velqa" the slash is at 0 and the substring would be empty, so "/" is
    // passed instead.
    if (base::FileError error = base::resolve_folder(slash == 0 ? "/" : path.substr(0, slash), folder))
        return file_failure(error);
    return child_path(folder, name);
}

Result<std::string> cache_root(const OptionMap& options)
{
    if (const std::string* given = optional_option(options, "--cache-dir")) {
        if (!base::is_absolute_path(*given))
            return path_failure("缓存路径必须为绝对路径");
        return *given;
    }
    const std::string data = base::user_data_folder();
    if (data.empty())
        return path_failure("XDG_DATA_HOME 不可用");
    return data + "/velqa/updater";
}

Result<std::string> transaction_folder(const std::string& root, std::string_view identifier)
{
    // An identifier has no slash or dot, so the result is always a direct child of root.
    if (!is_identifier(identifier))
        return path_failure("无效事务标识");
    return child_path(root, identifier);
}

Result<std::string> child_path(const std::string& folder, std::string_view name)
{
    if (name.empty())
        return path_failure("无效内部路径");
    // Supplies the device that each component is compared with.
    base::FileStatus top;
    if (base::FileError error = base::file_status(folder, top))
        return file_failure(error);
    // For the root folder the path starts empty, so that "velqa" becomes "/velqa" and not
    // "//velqa".
    std::string path = folder == "/" ? std::string() : folder;
    std::size_t start = 0;
    for (;;) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? name.npos : slash - start);
        if (part.empty() || part == "." || part == "..")
            return path_failure("无效内部路径");
        path.append("/").append(part);
        base::FileStatus status;
        if (base::FileError error = base::file_status(path, status))
            return file_failure(error);
        // A different device means a mount point on the way. A missing component passes, since
        // callers also ask for paths still to be created, and without a device on both sides there
        // is nothing to compare.
        if (status.kind == base::FileKind::link || (status.kind != base::FileKind::missing &&
                                                    top.kind != base::FileKind::missing && status.device != top.device))
            return path_failure("更新目录不允许链接或重解析点");
        if (slash == std::string_view::npos)
            return path;
        start = slash + 1;
    }
}

Status write_file_atomically(const std::string& path, std::string_view bytes)
{
    Result<std::string> suffix = new_identifier();
    if (!suffix.ok())
        return suffix.failure();
    // In the same folder as path, so the final move stays within one directory; the random suffix
    // keeps concurrent writers apart.
    const std::string temporary = path + ".tmp-" + suffix.value();
    base::FileError error;
    base::PlainFile file = base::PlainFile::create_new(temporary, 0600, error);
    // From here each step runs only if the ones before succeeded. The data is synced before the
    // move, as otherwise a crash could leave the final name on incomplete contents.
    if (!error)
        error = file.write_all(bytes.data(), bytes.size());
    if (!error)
        error = file.sync();
    if (!error)
        error = file.close();
    if (!error)
        error = base::replace_file(temporary, path);
    if (error) {
        // The result of this removal is ignored, so the caller gets the error that stopped the
        // write.
        base::remove_file(temporary);
        return file_failure(error);
    }
    return std::nullopt;
}

Status write_json_file(const std::string& path, const Json& json)
{
    std::string text;
    try {
        // dump throws on a string that is not UTF-8; as this comes before any writing, an existing
        // file keeps its contents.
        text = json.dump(2);
    } catch (const Json::exception& error) {
        return Failure{"protocol", error.what()};
    }
    return write_file_atomically(path, text);
}

Status remove_plain_folder(const std::string& folder)
{
    std::vector<std::string> names;
    if (base::FileError error = base::list_folder(folder, names))
        return file_failure(error);
    // All entries are checked before the first is removed, so a folder found to contain a
    // subfolder or a link is left whole. An error in the second loop can leave it partly emptied.
    for (const std::string& name : names) {
        base::FileStatus status;
        if (base::FileError error = base::file_status(folder + "/" + name, status))
            return file_failure(error);
        if (status.kind != base::FileKind::file)
            return Failure{"io", "缓存包含非普通文件，跳过清理"};
    }
    for (const std::string& name : names) {
        if (base::FileError error = base::remove_file(folder + "/" + name))
            return file_failure(error);
    }
    if (base::FileError error = base::remove_empty_folder(folder))
        return file_failure(error);
    return std::nullopt;
}

} // namespace velqa::updater
