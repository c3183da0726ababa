/*
 * Hashes, copies and replaces files so that a copy reported as done has been flushed to disk.
 * copy_durably builds a new file beside nothing it could overwrite, and move_over then can put a
 * finished file in another's place. Errors of the file layer are turned into failures here, and a
 * copy that breaks off is deleted.
 */
#include "updater/durable_copy.h"

#include "updater/pause_point.h"
#include "updater/signature.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace velqa::updater {

namespace base = platform::base;

namespace {

constexpr std::size_t kChunkBytes = 1 << 20;

std::string file_name_of(const std::string& path)
{
    return path.substr(path.find_last_of('/') + 1);
}

// "/opt/app" gives "/opt", and "/app" gives "/" instead of an empty path.
std::string folder_of(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

base::FileError copy_bytes(const UpdaterConfig& config, base::PlainFile& source, base::PlainFile& target,
                           const std::string& to)
{
    const std::optional<std::uint64_t> pause_at = copy_pause_offset(config, file_name_of(to));
    std::vector<char> buffer(kChunkBytes);
    std::uint64_t copied = 0;
    for (;;) {
        std::size_t wanted = buffer.size();
        // Shortens the read so that the copy stops exactly at the pause offset. With a pause at
        // 1500000, the first read asks for 1048576 bytes and the second for 451424.
        if (pause_at && *pause_at > copied)
            wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, *pause_at - copied));
        std::size_t got = 0;
        if (base::FileError error = source.read_some(buffer.data(), wanted, got))
            return error;
        if (got == 0)
            return {};
        if (base::FileError error = target.write_all(buffer.data(), got))
            return error;
        copied += got;
        if (pause_at && copied >= *pause_at)
            pause_point(config, config.pause_point);
    }
}

} // namespace

Result<std::string> file_sha256(const std::string& path)
{
    base::FileError error;
    base::PlainFile file = base::PlainFile::open_existing(path, error);
    if (error)
        return file_failure(error);
    Sha256 digest;
    std::vector<char> buffer(kChunkBytes);
    for (;;) {
        std::size_t got = 0;
        if ((error = file.read_some(buffer.data(), buffer.size(), got)))
            return file_failure(error);
        if (got == 0)
            return digest.finish_hex();
        digest.add(buffer.data(), got);
    }
}

Status copy_durably(const UpdaterConfig& config, const std::string& from, const std::string& to,
                    const base::FileStatus& like)
{
    base::FileError error;
    base::PlainFile source = base::PlainFile::open_existing(from, error);
    if (error)
        return file_failure(error);
    // Created with 0600, so others cannot open it while it is incomplete; the final mode and owner
    // come after the last byte. A failure to create returns before the removal below, which
    // therefore touches only a file made here.
    base::PlainFile target = base::PlainFile::create_new(to, 0600, error);
    if (error)
        return file_failure(error);
    error = copy_bytes(config, source, target, to);
    // Order matters: contents and mode are flushed before the close, and the folder last, so that
    // the new name is on disk too.
    if (!error)
        error = target.take_mode_and_owner(like);
    if (!error)
        error = target.sync();
    if (!error)
        error = target.close();
    if (!error)
        error = base::sync_folder(folder_of(to));
    if (error) {
        target.close();
        base::remove_file(to);
        return file_failure(error);
    }
    return std::nullopt;
}

// Tries up to five times, waiting 50, 100, 200 and 400 ms in between, 750 ms in all. Errors of
// kind other end the loop at once, as waiting is not expected to cure them.
Status move_over(const std::string& from, const std::string& to)
{
    static constexpr int kWaitsMs[] = {50, 100, 200, 400};
    base::FileError error;
    for (int attempt = 0;; ++attempt) {
        error = base::replace_file(from, to);
        if (!error)
            return std::nullopt;
        const bool retry = base::file_error_kind(error) != base::FileErrorKind::other;
        if (!retry || attempt == static_cast<int>(std::size(kWaitsMs)))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kWaitsMs[attempt]));
    }
    // Keeps the code that file_failure chose and replaces only the message, to name the target.
    Failure failure = file_failure(error);
    failure.message = "原子替换 " + to + ": " + error.text;
    return failure;
}

} // namespace velqa::updater
