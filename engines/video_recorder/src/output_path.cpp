/*
 * Decides from the text alone whether a path is absolute and names an MP4 file; the file system is
 * not consulted. The Windows and POSIX rules are both built on every platform, and
 * is_mp4_output_path picks the one that fits the system.
 */
#include "output_path.h"

#include "engine_utf8.hpp"

#include <cctype>

namespace velqa::video_recorder {
namespace {

bool is_separator(char c, bool windows)
{
    // Under POSIX rules a backslash is an ordinary character of a name.
    return c == '/' || (windows && c == '\\');
}

// The last component names an MP4 file: not "..", a dot after its first character, exactly
// "mp4" after the last dot.
bool names_mp4_file(std::string_view path, bool windows)
{
    // A zero byte would end the path early in C file calls, so that another file than the one
    // checked could be opened.
    if (!engine::is_valid_utf8(path) || path.find('\0') != std::string_view::npos)
        return false;
    std::size_t begin = path.size();
    while (begin > 0 && !is_separator(path[begin - 1], windows))
        --begin;
    const std::string_view name = path.substr(begin);
    if (name.empty() || name == "..")
        return false;
    const std::size_t dot = name.rfind('.');
    // "/tmp/.mp4" is refused here, as its only dot comes first; "/tmp/a.b.MP4" passes, its last
    // extension matching in either case.
    if (dot == std::string_view::npos || dot == 0)
        return false;
    const std::string_view extension = name.substr(dot + 1);
    if (extension.size() != 3)
        return false;
    const char wanted[] = "mp4";
    for (std::size_t i = 0; i < 3; ++i)
        if (std::tolower(static_cast<unsigned char>(extension[i])) != wanted[i])
            return false;
    return true;
}

bool has_windows_root(std::string_view path)
{
    // "C:\a.mp4" has a root; "C:a.mp4" is relative to the drive's current directory and is
    // refused.
    if (path.size() >= 3 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':' &&
        is_separator(path[2], true))
        return true;
    // "\\server\share", "\\?\..." and "\\.\..." all begin with two separators.
    return path.size() >= 3 && is_separator(path[0], true) && is_separator(path[1], true) &&
           !is_separator(path[2], true);
}

} // namespace

bool is_windows_mp4_path(std::string_view path)
{
    return has_windows_root(path) && names_mp4_file(path, true);
}

bool is_posix_mp4_path(std::string_view path)
{
    return !path.empty() && path[0] == '/' && names_mp4_file(path, false);
}

bool is_mp4_output_path(std::string_view path)
{
#ifdef _WIN32
    return is_windows_mp4_path(path);
#else
    return is_posix_mp4_path(path);
#endif
}

} // namespace velqa::video_recorder
