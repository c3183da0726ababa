// Worker threads for the per-cell passes of patch synthesis. While a WorkerScope is alive on the
// calling thread its passes share one set of workers, started on first need and kept until the
// scope ends; without one, a pass starts its own workers and joins them. The calling thread takes
// part in every pass and waits for it to finish. Bodies write only their own items' outputs, so
// every pass gives the same result whatever the number of threads.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace velqa::smart_erase {

inline constexpr std::size_t kMaxWorkers = 8;

// The processor count, read afresh for each pass. VELQA_SMART_ERASE_THREADS (a positive number)
// stands in for it, so that tests and the benchmark can compare thread counts.
std::size_t processor_count();

class WorkerPool;

// Keeps the workers of the passes run from this thread for its lifetime. Not copyable; a scope
// opened inside another one on the same thread reuses the outer workers.
class WorkerScope {
  public:
    WorkerScope();
    ~WorkerScope();
    WorkerScope(const WorkerScope&) = delete;
    WorkerScope& operator=(const WorkerScope&) = delete;

  private:
    std::unique_ptr<WorkerPool> pool_;
};

// body(first, count) over [0, items), cut into equal contiguous chunks.
void parallel_ranges(std::size_t items, std::size_t unit, const std::function<void(std::size_t, std::size_t)>& body);

// body(run) for every run index below runs, handed out one at a time from a shared counter.
void parallel_runs(std::size_t runs, const std::function<void(std::size_t)>& body);

// body(first, count) over [0, items) in blocks of block items (the last one shorter), handed out
// one at a time: for passes whose cells cost about the same and share no set-up, so that a worker
// the machine holds back leaves its blocks to the others instead of making the pass wait for its
// equal share.
void parallel_blocks(std::size_t items, std::size_t block, const std::function<void(std::size_t, std::size_t)>& body);

// Leaves new elements uninitialised, so that the first touch of a large per-cell array (its page
// faults) happens in the parallel pass that fills it rather than on the calling thread.
template <class T> struct UninitialisedAllocator : std::allocator<T> {
    template <class U> struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    UninitialisedAllocator() = default;
    template <class U> UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
    template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using CellArray = std::vector<T, UninitialisedAllocator<T>>;

inline constexpr std::size_t kFillUnit = 65536;

template <class T> CellArray<T> parallel_filled(std::size_t n, const T& value)
{
    CellArray<T> out(n);
    parallel_ranges(n, kFillUnit, [&](std::size_t first, std::size_t count) {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(first),
                  out.begin() + static_cast<std::ptrdiff_t>(first + count), value);
    });
    return out;
}

template <class T, class Source> CellArray<T> parallel_copy(const Source& source)
{
    CellArray<T> out(source.size());
    parallel_ranges(source.size(), kFillUnit, [&](std::size_t first, std::size_t count) {
        std::copy(source.begin() + static_cast<std::ptrdiff_t>(first),
                  source.begin() + static_cast<std::ptrdiff_t>(first + count),
                  out.begin() + static_cast<std::ptrdiff_t>(first));
    });
    return out;
}

} // namespace velqa::smart_erase
