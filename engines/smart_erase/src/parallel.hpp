// Worker threads for the per-cell passes of patch synthesis. Threads live for one pass only; the
// calling thread waits for them. Bodies write only their own items' outputs, so every pass gives
// the same result whatever the number of threads.
#pragma once

#include <cstddef>
#include <functional>
#include <vector>

namespace velqa::smart_erase {

inline constexpr std::size_t kMaxWorkers = 8;

// The processor count, read afresh for each pass. VELQA_SMART_ERASE_THREADS (a positive number)
// stands in for it, so that tests and the benchmark can compare thread counts.
std::size_t processor_count();

// body(first, count) over [0, items), cut into equal contiguous chunks.
void parallel_ranges(std::size_t items, std::size_t unit, const std::function<void(std::size_t, std::size_t)>& body);

// body(run) for every run index below runs, handed out one at a time from a shared counter.
void parallel_runs(std::size_t runs, const std::function<void(std::size_t)>& body);

} // namespace velqa::smart_erase
