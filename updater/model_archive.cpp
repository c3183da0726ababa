#include "updater/model_archive.h"

#include "platform/base/plain_files.h"
#include "updater/signature.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace velqa::updater {

namespace base = platform::base;

namespace {

struct ArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveCloser>;

Failure reader_failure(archive* reader)
{
    const char* text = archive_error_string(reader);
    return {"archive", text != nullptr ? text : "压缩包读取失败"};
}

Failure missing_member(const std::string& member)
{
    return {"archive", "压缩包里没有 " + member};
}

// The entry's data, at most size + 1 bytes of it, into target.
Result<ExtractedMember> copy_entry(archive* reader, const std::string& member, std::uint64_t size,
                                   const std::string& target)
{
    base::FileError error;
    base::PlainFile file = base::PlainFile::create_new(target, 0600, error);
    if (error)
        return file_failure(error);
    Sha256 digest;
    std::uint64_t copied = 0;
    char buffer[1 << 16];
    while (copied <= size) {
        const std::uint64_t room = size + 1 - copied;
        const std::size_t want = room < sizeof buffer ? static_cast<std::size_t>(room) : sizeof buffer;
        const la_ssize_t got = archive_read_data(reader, buffer, want);
        if (got < 0)
            return reader_failure(reader);
        if (got == 0)
            break;
        if ((error = file.write_all(buffer, static_cast<std::size_t>(got))))
            return file_failure(error);
        digest.add(buffer, static_cast<std::size_t>(got));
        copied += static_cast<std::uint64_t>(got);
    }
    if ((error = file.sync()) || (error = file.close()))
        return file_failure(error);
    if (copied != size)
        return Failure{"archive", "压缩包里的 " + member + " 不完整"};
    return ExtractedMember{copied, digest.finish_hex()};
}

Result<ExtractedMember> find_and_copy(archive* reader, const std::string& member, std::uint64_t size,
                                      const std::string& target)
{
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            return missing_member(member);
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return reader_failure(reader);
        const char* name = archive_entry_pathname(entry);
        if (name == nullptr || member != name)
            continue;
        if (archive_entry_is_encrypted(entry))
            return missing_member(member);
        // A link (symbolic or hard) is never taken: its "data" would be another file's.
        const bool regular = archive_entry_filetype(entry) == AE_IFREG && archive_entry_symlink(entry) == nullptr &&
                             archive_entry_hardlink(entry) == nullptr;
        if (!regular || !archive_entry_size_is_set(entry) ||
            static_cast<std::uint64_t>(archive_entry_size(entry)) != size)
            return Failure{"archive", "压缩包里的 " + member + " 无效"};
        return copy_entry(reader, member, size, target);
    }
}

} // namespace

Result<ExtractedMember> extract_model_member(const std::string& archive_path, const std::string& member,
                                             std::uint64_t size, const std::string& target)
{
    ArchiveReader reader(archive_read_new());
    if (!reader)
        return Failure{"archive", "压缩包读取失败"};
    archive_read_support_filter_all(reader.get());
    archive_read_support_format_all(reader.get());
    if (archive_read_open_filename(reader.get(), archive_path.c_str(), 1 << 16) != ARCHIVE_OK)
        return reader_failure(reader.get());
    Result<ExtractedMember> result = find_and_copy(reader.get(), member, size, target);
    if (!result.ok()) {
        base::FileStatus status;
        if (!base::file_status(target, status) && status.kind == base::FileKind::file)
            base::remove_file(target);
    }
    return result;
}

} // namespace velqa::updater
