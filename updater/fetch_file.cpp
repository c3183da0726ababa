/*
 * Streams a download into a ".part" file and moves it over the target only after its length is
 * checked and its bytes are synced. fetch_file goes through the addresses; each attempt has a new
 * FileReceiver, which http_get feeds through begin and receive, and finish runs only after a
 * transfer that succeeded. The caller's digest is shared by the attempts and starts again in
 * begin. fetch_text uses the same client with a receiver that keeps the body in memory.
 */
#include "updater/fetch_file.h"

#include "platform/base/plain_files.h"
#include "updater/release_record.h"

#include <chrono>
#include <thread>

namespace velqa::updater {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kProgressGap = std::chrono::milliseconds(100);
constexpr auto kRetryPause = std::chrono::milliseconds(250);

Failure too_large()
{
    return {"size", "下载包过大"};
}

Failure incomplete()
{
    return {"network", "下载内容不完整"};
}

// Replaces the extension, or appends when there is none: "/a/model.bin" gives "/a/model.part". A
// dot in a folder name or at the start of the file name is no extension, so "/a.b/file" gives
// "/a.b/file.part" and "/a/.data" gives "/a/.data.part".
std::string part_path(const std::string& target)
{
    const auto slash = target.find_last_of('/');
    const auto dot = target.find_last_of('.');
    const bool has_extension = dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
    return (has_extension ? target.substr(0, dot) : target) + ".part";
}

// One attempt's body into the temporary file.
class FileReceiver : public HttpReceiver {
  public:
    FileReceiver(const FetchTarget& target, const FetchProgress& progress, std::string part, const std::string& source)
        : target_(target), progress_(progress), part_(std::move(part)), source_(source)
    {
    }

    Status begin(std::optional<std::uint64_t> stated) override
    {
        if (stated && *stated > kMaxPackageBytes)
            return too_large();
        // A wrong stated length is refused before the file is created; a response that states none
        // is held to the size by receive and finish.
        if (target_.exact_size && stated && *stated != target_.expected_size)
            return incomplete();
        // Without exact_size the stated length wins over the expected one. 0 means that neither is
        // known, and finish then has no length to check.
        total_ = target_.exact_size ? target_.expected_size : stated.value_or(target_.expected_size);
        if (total_ > kMaxPackageBytes)
            return too_large();
        platform::base::FileError error;
        file_ = platform::base::PlainFile::create_new(part_, 0600, error);
        if (error)
            return file_failure(error);
        // Bytes of an earlier attempt that broke off must not stay in the digest.
        if (target_.digest != nullptr)
            target_.digest->reset();
        return std::nullopt;
    }

    Status receive(const char* data, std::size_t size) override
    {
        // Counted before writing, so a chunk that passes a limit never reaches the disk.
        received_ += size;
        if (received_ > kMaxPackageBytes)
            return too_large();
        if (target_.exact_size && received_ > target_.expected_size)
            return incomplete();
        if (platform::base::FileError error = file_.write_all(data, size))
            return file_failure(error);
        if (target_.digest != nullptr)
            target_.digest->add(data, size);
        const auto now = Clock::now();
        if (now - last_report_ >= kProgressGap) {
            last_report_ = now;
            report();
        }
        return std::nullopt;
    }

    // Ends the attempt's file: synced and closed before attempt renames it. The last report
    // ignores the 100 ms gap, so the final count is always sent.
    Status finish()
    {
        if (platform::base::FileError error = file_.sync())
            return file_failure(error);
        if (platform::base::FileError error = file_.close())
            return file_failure(error);
        if (total_ != 0 && received_ != total_)
            return incomplete();
        report();
        return std::nullopt;
    }

    // An open file shows that begin got as far as creating it, so the transfer itself was under
    // way when it ended.
    bool short_of_total() const { return file_.is_open() && total_ != 0 && received_ < total_; }

  private:
    void report() const
    {
        // Counts over the whole job: with 300 bytes done before and 50 of 200 received, it reports
        // 350 of 500 when job_total is 0.
        if (progress_.report)
            progress_.report(progress_.done_before + received_,
                             progress_.job_total != 0 ? progress_.job_total : progress_.done_before + total_, source_);
    }

    const FetchTarget& target_;
    const FetchProgress& progress_;
    std::string part_;
    const std::string& source_;
    platform::base::PlainFile file_;
    std::uint64_t total_ = 0;
    std::uint64_t received_ = 0;
    Clock::time_point last_report_{};
};

Status attempt(const UpdaterConfig& config, const std::string& url, const FetchTarget& target,
               const FetchProgress& progress, const std::string& part, const std::atomic<bool>& cancel)
{
    FileReceiver receiver(target, progress, part, url);
    const bool bulk = true;
    if (Status failed = http_get(config, HttpRequest{url, "*/*", bulk}, receiver, &cancel)) {
        // A body that ended before its stated length is the short transfer it is, whatever the
        // client calls it.
        if (failed->code == "network" && receiver.short_of_total())
            return incomplete();
        return failed;
    }
    if (Status failed = receiver.finish())
        return failed;
    // The target's name appears only here, after finish, so a broken-off download leaves whatever
    // was at that path as it was.
    if (platform::base::FileError error = platform::base::replace_file(part, target.path))
        return file_failure(error);
    return std::nullopt;
}

// The pause between two attempts, cut short by a cancellation.
void pause_before_retry(const std::atomic<bool>& cancel)
{
    // Sleeps in steps of 25 ms to see the flag early; the caller tests it again before the next
    // attempt.
    const auto until = Clock::now() + kRetryPause;
    while (!cancel.load() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

// Keeps a body in memory up to the limit. The stated length allows an early refusal; the count in
// receive covers a response that states none.
class TextReceiver : public HttpReceiver {
  public:
    TextReceiver(std::size_t limit, const Failure& too_large) : limit_(limit), too_large_(too_large) {}
    Status begin(std::optional<std::uint64_t> stated) override
    {
        if (stated && *stated > limit_)
            return too_large_;
        return std::nullopt;
    }
    Status receive(const char* data, std::size_t size) override
    {
        if (text.size() + size > limit_)
            return too_large_;
        text.append(data, size);
        return std::nullopt;
    }
    std::string text;

  private:
    std::size_t limit_;
    // Refers to the caller's failure, which must outlive the receiver.
    const Failure& too_large_;
};

} // namespace

Status fetch_file(const UpdaterConfig& config, const std::vector<std::string>& urls, const FetchTarget& target,
                  const FetchProgress& progress, const std::atomic<bool>& cancel)
{
    if (urls.empty())
        return Failure{"source", "没有下载源"};
    const std::string part = part_path(target.path);
    Failure to_report{"network", "下载失败"};
    for (const std::string& url : urls) {
        // An address that fails the check ends the whole fetch, even if others follow it.
        if (Status failed = check_address(url))
            return failed;
        // Two attempts for each address, with a pause only between them: three addresses mean at
        // most six attempts.
        for (int round = 0; round < 2; ++round) {
            if (cancel.load())
                return cancelled_failure();
            Status failed = attempt(config, url, target, progress, part, cancel);
            if (!failed)
                return std::nullopt;
            // The next attempt creates this file anew, so the remains of this one go first.
            platform::base::remove_file(part);
            // Neither of these is retried. Other failures move on to the next attempt, and the
            // last one is what the caller gets.
            if (failed->code == "cancelled" || failed->code == "protocol")
                return failed;
            to_report = *failed;
            if (round == 0)
                pause_before_retry(cancel);
        }
    }
    return to_report;
}

Result<std::string> fetch_text(const UpdaterConfig& config, const HttpRequest& request, std::size_t limit,
                               const Failure& too_large)
{
    TextReceiver receiver(limit, too_large);
    if (Status failed = http_get(config, request, receiver, nullptr))
        return *failed;
    return std::move(receiver.text);
}

} // namespace velqa::updater
