#pragma once
// Files and folders for programs without Qt (the updater): paths checked without following
// links, new files created exclusively, replacements made in one step and made durable.
// Every failure carries the system's error number and text, so that callers can tell a file
// in use and a denied access from any other failure.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::platform::base {

struct FileError {
    int number = 0;   // the system's error number; 0 when nothing failed
    std::string text; // the system's error text
    explicit operator bool() const { return number != 0; }
};

enum class FileErrorKind { in_use, permission, other };
FileErrorKind file_error_kind(const FileError& error);

enum class FileKind { missing, file, folder, link, other };
struct FileStatus {
    FileKind kind = FileKind::missing;
    std::uint64_t device = 0;
    std::uint64_t size = 0;
    unsigned mode = 0; // the permission bits
    std::uint32_t owner = 0;
    std::uint32_t group = 0;
};

bool is_absolute_path(std::string_view path);
// The entry itself, never what a link points at; a missing entry is no failure.
FileError file_status(const std::string& path, FileStatus& status);
// The folder's final path with every link resolved; fails when it is not a folder.
FileError resolve_folder(const std::string& path, std::string& resolved);
// Creates one folder; an existing entry is a failure.
FileError make_folder(const std::string& path, unsigned mode);
// Creates the folder and the missing ones above it.
FileError make_folders(const std::string& path, unsigned mode);
FileError list_folder(const std::string& path, std::vector<std::string>& names);
FileError remove_file(const std::string& path);
FileError remove_empty_folder(const std::string& path);
// Makes the folder's entries (files created, renamed or removed in it) durable.
FileError sync_folder(const std::string& folder);
// Writes everything the file system holding path has in memory to disk: one call for a whole
// tree of new files, where a sync per file would wait for the disk once per file.
FileError sync_file_system(const std::string& path);
// Moves from over to in one step and makes the change durable in to's folder.
FileError replace_file(const std::string& from, const std::string& to);
// The whole file, refused (EFBIG) when it holds more than limit bytes; links are not followed.
FileError read_small_file(const std::string& path, std::size_t limit, std::string& text);

// An open file that is closed when it goes.
class PlainFile {
  public:
    PlainFile() = default;
    PlainFile(PlainFile&& other) noexcept;
    PlainFile& operator=(PlainFile&& other) noexcept;
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;
    ~PlainFile();

    // A new file (an existing entry of that name, link or not, fails), for writing.
    static PlainFile create_new(const std::string& path, unsigned mode, FileError& error);
    // An existing regular file for reading; a link fails, and a pipe, device or socket fails at
    // once, without waiting for a peer.
    static PlainFile open_existing(const std::string& path, FileError& error);

    bool is_open() const { return fd_ >= 0; }
    FileError write_all(const void* data, std::size_t size);
    // Reads up to size bytes; got is 0 at the end of the file.
    FileError read_some(void* data, std::size_t size, std::size_t& got);
    FileError sync();
    // Gives the file these permission bits and, when they differ from its own, this owner and
    // group: a copy that is to take an executable's place keeps what lets it run.
    FileError take_mode_and_owner(const FileStatus& like);
    FileError close();

  private:
    explicit PlainFile(int fd) : fd_(fd) {}
    int fd_ = -1;
};

} // namespace velqa::platform::base
