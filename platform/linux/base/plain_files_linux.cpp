#include "platform/base/plain_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velqa::platform::base {

namespace {

FileError error_of(int number)
{
    return FileError{number, std::strerror(number)};
}

FileError last_error()
{
    return error_of(errno);
}

std::string parent_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Opens path, runs one of the sync calls on it and closes it again.
FileError sync_through(const std::string& path, int flags, int (*sync)(int))
{
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    FileError error;
    if (sync(fd) != 0)
        error = last_error();
    ::close(fd);
    return error;
}

} // namespace

FileError sync_folder(const std::string& folder)
{
    return sync_through(folder, O_RDONLY | O_DIRECTORY, ::fsync);
}

FileError sync_file_system(const std::string& path)
{
    return sync_through(path, O_RDONLY, ::syncfs);
}

FileErrorKind file_error_kind(const FileError& error)
{
    switch (error.number) {
    case EACCES:
    case EPERM:
    case EROFS:
        return FileErrorKind::permission;
    case EBUSY:
    case ETXTBSY:
    case EWOULDBLOCK:
        return FileErrorKind::in_use;
    default:
        return FileErrorKind::other;
    }
}

bool is_absolute_path(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

FileError file_status(const std::string& path, FileStatus& status)
{
    struct stat info {};
    status = FileStatus{};
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileError{} : last_error();
    if (S_ISREG(info.st_mode))
        status.kind = FileKind::file;
    else if (S_ISDIR(info.st_mode))
        status.kind = FileKind::folder;
    else if (S_ISLNK(info.st_mode))
        status.kind = FileKind::link;
    else
        status.kind = FileKind::other;
    status.device = info.st_dev;
    status.size = static_cast<std::uint64_t>(info.st_size);
    status.mode = info.st_mode & 07777;
    status.owner = info.st_uid;
    status.group = info.st_gid;
    return {};
}

FileError resolve_folder(const std::string& path, std::string& resolved)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr)
        return last_error();
    struct stat info {};
    if (::stat(buffer, &info) != 0)
        return last_error();
    if (!S_ISDIR(info.st_mode))
        return error_of(ENOTDIR);
    resolved = buffer;
    return {};
}

FileError make_folder(const std::string& path, unsigned mode)
{
    if (::mkdir(path.c_str(), mode) != 0)
        return last_error();
    return {};
}

FileError make_folders(const std::string& path, unsigned mode)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? FileError{} : error_of(ENOTDIR);
    const std::string parent = parent_of(path);
    if (parent != path) {
        if (FileError error = make_folders(parent, mode))
            return error;
    }
    if (::mkdir(path.c_str(), mode) != 0 && errno != EEXIST)
        return last_error();
    return {};
}

FileError list_folder(const std::string& path, std::vector<std::string>& names)
{
    names.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return last_error();
    DIR* folder = ::fdopendir(fd);
    if (folder == nullptr) {
        const FileError error = last_error();
        ::close(fd);
        return error;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            names.emplace_back(name);
    }
    ::closedir(folder);
    return {};
}

FileError remove_file(const std::string& path)
{
    if (::unlink(path.c_str()) != 0)
        return last_error();
    return {};
}

FileError remove_empty_folder(const std::string& path)
{
    if (::rmdir(path.c_str()) != 0)
        return last_error();
    return {};
}

FileError replace_file(const std::string& from, const std::string& to)
{
    if (::rename(from.c_str(), to.c_str()) != 0)
        return last_error();
    return sync_folder(parent_of(to));
}

FileError read_small_file(const std::string& path, std::size_t limit, std::string& text)
{
    FileError error;
    PlainFile file = PlainFile::open_existing(path, error);
    if (error)
        return error;
    text.clear();
    char buffer[65536];
    for (;;) {
        std::size_t got = 0;
        if ((error = file.read_some(buffer, sizeof buffer, got)))
            return error;
        if (got == 0)
            return {};
        if (text.size() + got > limit)
            return error_of(EFBIG);
        text.append(buffer, got);
    }
}

PlainFile::PlainFile(PlainFile&& other) noexcept : fd_(other.fd_)
{
    other.fd_ = -1;
}

PlainFile& PlainFile::operator=(PlainFile&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

PlainFile::~PlainFile()
{
    close();
}

PlainFile PlainFile::create_new(const std::string& path, unsigned mode, FileError& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    error = fd < 0 ? last_error() : FileError{};
    return PlainFile(fd);
}

PlainFile PlainFile::open_existing(const std::string& path, FileError& error)
{
    // Without O_NONBLOCK the open of a named pipe waits for a writer that may never come; a
    // regular file reads the same either way, and anything else is refused below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = last_error();
        return PlainFile();
    }
    struct stat info {};
    const bool stated = ::fstat(fd, &info) == 0;
    if (!stated || !S_ISREG(info.st_mode)) {
        error = stated ? error_of(EINVAL) : last_error();
        ::close(fd);
        return PlainFile();
    }
    error = {};
    return PlainFile(fd);
}

FileError PlainFile::write_all(const void* data, std::size_t size)
{
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, at, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return last_error();
        }
        at += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

FileError PlainFile::read_some(void* data, std::size_t size, std::size_t& got)
{
    for (;;) {
        const ssize_t read = ::read(fd_, data, size);
        if (read >= 0) {
            got = static_cast<std::size_t>(read);
            return {};
        }
        if (errno != EINTR)
            return last_error();
    }
}

FileError PlainFile::sync()
{
    if (::fsync(fd_) != 0)
        return last_error();
    return {};
}

FileError PlainFile::take_mode_and_owner(const FileStatus& like)
{
    struct stat info {};
    if (::fstat(fd_, &info) != 0)
        return last_error();
    if ((info.st_uid != like.owner || info.st_gid != like.group) && ::fchown(fd_, like.owner, like.group) != 0)
        return last_error();
    // After the owner: a change of owner clears the set-id bits.
    if (::fchmod(fd_, like.mode) != 0)
        return last_error();
    return {};
}

FileError PlainFile::close()
{
    if (fd_ < 0)
        return {};
    const int result = ::close(fd_);
    fd_ = -1;
    return result != 0 ? last_error() : FileError{};
}

} // namespace velqa::platform::base
