// The engines' one process-wide data-parallel pool. A call splits its range into pieces that the
// pool's workers and the calling thread take in turn, and returns when every piece is done, so no
// work of a call outlives it. Bodies write only their own slots: results never depend on the split.
#pragma once

#include <cstddef>
#include <functional>

namespace velqa::engine {

// body(first, end) over disjoint pieces covering [0, items); pieces hold at least `grain` items.
// An exception thrown by a body is rethrown on the calling thread after every piece has ended.
void parallel_for(std::size_t items, std::size_t grain, const std::function<void(std::size_t, std::size_t)>& body);

} // namespace velqa::engine
