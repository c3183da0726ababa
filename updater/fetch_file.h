#pragma once
// The shared transfer routine: a file from the first of its addresses that delivers it, with
// retries, progress events, a size limit and cancellation; and small documents into memory.

#include "updater/failure.h"
#include "updater/http_client.h"
#include "updater/signature.h"
#include "updater/updater_config.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velqa::updater {

struct FetchTarget {
    std::string path;
    std::uint64_t expected_size = 0; // 0: unknown
    // The file must be exactly expected_size bytes, whatever length the response states.
    bool exact_size = false;
    Sha256* digest = nullptr; // fed with the bytes of the attempt that succeeds
};

struct FetchProgress {
    std::uint64_t done_before = 0; // bytes of earlier files of the same job
    std::uint64_t job_total = 0;   // 0: this file's expected total
    std::function<void(std::uint64_t received, std::uint64_t total, const std::string& source)> report;
};

Status fetch_file(const UpdaterConfig& config, const std::vector<std::string>& urls, const FetchTarget& target,
                  const FetchProgress& progress, const std::atomic<bool>& cancel);

// A document of at most limit bytes; a longer one fails with too_large.
Result<std::string> fetch_text(const UpdaterConfig& config, const HttpRequest& request, std::size_t limit,
                               const Failure& too_large);

} // namespace velqa::updater
