/*
 * Opens a ZIP package with libarchive and copies one named entry into a new file while counting
 * and hashing its bytes. The reader is a single forward pass: an entry's data has to be read
 * before the next header is requested. The pass therefore extracts at the first match and then
 * goes on to the end to prove that no second match exists. extract_root_member owns the reader and
 * clears up the target when the pass fails.
 */
#include "updater/package_archive.h"

#include "platform/base/plain_files.h"
#include "updater/release_record.h"

#include <archive.h>
#include <archive_entry.h>
#include <memory>

namespace velqa::updater {

namespace base = platform::base;

namespace {

struct PackageArchiveCloser {
    void operator()(archive* reader) const { archive_read_free(reader); }
};
using PackageReader = std::unique_ptr<archive, PackageArchiveCloser>;

// libarchive may have no text for an error, and building a std::string from a null pointer is
// undefined, hence the fallback.
Failure archive_failure(archive* reader)
{
    const char* text = archive_error_string(reader);
    return {"archive", text != nullptr ? text : "ZIP 读取失败"};
}

Failure not_unique(const std::string& member)
{
    return {"archive", "ZIP 根目录必须包含唯一的 " + member};
}

// The entry's data into target, counted and hashed.
Result<ExtractedFile> write_entry(archive* reader, const std::string& target, std::uint64_t declared)
{
    base::FileError error;
    base::PlainFile file = base::PlainFile::create_new(target, 0700, error);
    if (error)
        return file_failure(error);
    Sha256 digest;
    std::uint64_t written = 0;
    char buffer[1 << 16];
    for (;;) {
        const la_ssize_t got = archive_read_data(reader, buffer, sizeof buffer);
        if (got < 0)
            return archive_failure(reader);
        if (got == 0)
            break;
        written += static_cast<std::uint64_t>(got);
        // Tested before the write, so the file never grows past the declared size. For 70000
        // declared bytes the reads may give 65536 and 4464; one byte more would stop the loop
        // here.
        if (written > declared)
            return Failure{"archive", "目标 EXE 内容不完整"};
        if ((error = file.write_all(buffer, static_cast<std::size_t>(got))))
            return file_failure(error);
        digest.add(buffer, static_cast<std::size_t>(got));
    }
    // The data is synced before success is reported, and the short circuit keeps the first error
    // of the two calls.
    if ((error = file.sync()) || (error = file.close()))
        return file_failure(error);
    // Catches the opposite case, an entry that ends before its declared size.
    if (written != declared)
        return Failure{"archive", "目标 EXE 内容不完整"};
    return ExtractedFile{written, digest.finish_hex()};
}

Result<ExtractedFile> scan(archive* reader, const std::string& member, const std::string& target)
{
    std::optional<ExtractedFile> found;
    bool seen = false;
    for (;;) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader, &entry);
        if (status == ARCHIVE_EOF)
            break;
        // ARCHIVE_WARN still delivers a usable entry, so only the more serious results end the
        // pass.
        if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
            return archive_failure(reader);
        // Stands before the name test, so an encrypted entry fails the package even when it is not
        // the member sought.
        if (archive_entry_is_encrypted(entry))
            return Failure{"archive", "ZIP 条目已加密"};
        const char* name = archive_entry_pathname(entry);
        // The whole entry path is compared, so "bin/app" does not match "app". This is what limits
        // the search to the root.
        if (name == nullptr || member != name)
            continue;
        if (seen)
            return not_unique(member);
        seen = true;
        // Links are refused along with other special entries, and the size must be present because
        // write_entry measures the data against it.
        const bool regular = archive_entry_filetype(entry) == AE_IFREG && archive_entry_hardlink(entry) == nullptr &&
                             archive_entry_symlink(entry) == nullptr && archive_entry_size_is_set(entry);
        const la_int64_t size = archive_entry_size(entry);
        if (!regular || size < 1 || static_cast<std::uint64_t>(size) > kMaxPackageBytes)
            return Failure{"archive", "目标 EXE 无效"};
        Result<ExtractedFile> written = write_entry(reader, target, static_cast<std::uint64_t>(size));
        if (!written.ok())
            return written;
        found = written.value();
    }
    if (!found)
        return not_unique(member);
    return *found;
}

} // namespace

Result<ExtractedFile> extract_root_member(const std::string& package, const std::string& member,
                                          const std::string& target)
{
    PackageReader reader(archive_read_new());
    if (!reader)
        return Failure{"archive", "ZIP 读取失败"};
    // The seekable reader takes the entries from the central directory, as a ZIP is meant to be read.
    archive_read_support_format_zip_seekable(reader.get());
    if (archive_read_open_filename(reader.get(), package.c_str(), 1 << 16) != ARCHIVE_OK)
        return archive_failure(reader.get());
    Result<ExtractedFile> result = scan(reader.get(), member, target);
    // A duplicate is discovered only after the first match has been written in full, so a complete
    // file may have to go as well. The failure of the scan is returned whatever the removal does.
    if (!result.ok()) {
        base::FileStatus status;
        if (!base::file_status(target, status) && status.kind == base::FileKind::file)
            base::remove_file(target);
    }
    return result;
}

} // namespace velqa::updater
