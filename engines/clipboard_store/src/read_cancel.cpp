#include "read_cancel.h"

#include "sqlite_connection.h"
#include "store_error.h"

namespace velqa::clipboard_store {

namespace {

// How many virtual machine steps pass between two looks at the cancel: a few rows of a search,
// so a cancel ends a walk within a fraction of a millisecond and costs nothing measurable.
constexpr int kStepsBetweenLooks = 4096;

int stop_when_set(void* cancel)
{
    return static_cast<const VqClipboardReadCancel*>(cancel)->set.load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

CancelWatch::CancelWatch(Connection& db, const VqClipboardReadCancel* cancel) : db_(db), cancel_(cancel)
{
    if (!cancel_) {
        return;
    }
    throw_if_cancelled();
    sqlite3_progress_handler(db_.raw(), kStepsBetweenLooks, &stop_when_set,
                             const_cast<VqClipboardReadCancel*>(cancel_));
}

CancelWatch::~CancelWatch()
{
    if (cancel_) {
        sqlite3_progress_handler(db_.raw(), 0, nullptr, nullptr);
    }
}

void CancelWatch::throw_if_cancelled() const
{
    if (cancel_ && cancel_->set.load(std::memory_order_relaxed)) {
        throw StoreError("读取已取消", FailureKind::cancelled);
    }
}

} // namespace velqa::clipboard_store
