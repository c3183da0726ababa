/*
 * Reduces an exception to one of the status codes of the store's public interface. A StoreError is
 * judged by its kind, and by its SQLite code when the kind is the general failure; a system error
 * is first turned into a kind by its error number. Whatever matches nothing ends as the plain
 * failed status, so each exception gets a status.
 */
#include "store_error.h"

#include "clipboard_store.h"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

namespace velqa::clipboard_store {

namespace {

// SQLite's primary result codes that name a cause of their own; any other is a plain failure.
std::int32_t status_of_sqlite(int code)
{
    // Expects a primary code. An extended one such as 517 would miss SQLITE_BUSY and fall to the
    // default, which is why the connection code masks with 0xff before storing it.
    switch (code) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return VQ_CLIPBOARD_DAMAGED;
    case SQLITE_FULL:
        return VQ_CLIPBOARD_DISK_FULL;
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return VQ_CLIPBOARD_READ_ONLY;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return VQ_CLIPBOARD_BUSY;
    case SQLITE_TOOBIG:
        return VQ_CLIPBOARD_TOO_LARGE;
    default:
        return VQ_CLIPBOARD_FAILED;
    }
}

// A specific kind decides alone and the SQLite code is ignored. Only the general failure falls
// through to the code: failed with SQLITE_FULL becomes the disk full status, and failed with 0
// stays failed.
std::int32_t status_of_kind(FailureKind kind, int sqlite_code)
{
    switch (kind) {
    case FailureKind::invalid_argument:
        return VQ_CLIPBOARD_INVALID_ARGUMENT;
    case FailureKind::refused:
        return VQ_CLIPBOARD_REFUSED;
    case FailureKind::cancelled:
        return VQ_CLIPBOARD_CANCELLED;
    case FailureKind::not_found:
        return VQ_CLIPBOARD_NOT_FOUND;
    case FailureKind::too_large:
        return VQ_CLIPBOARD_TOO_LARGE;
    case FailureKind::busy:
        return VQ_CLIPBOARD_BUSY;
    case FailureKind::interrupted:
        return VQ_CLIPBOARD_INTERRUPTED;
    case FailureKind::newer_version:
        return VQ_CLIPBOARD_NEWER_VERSION;
    case FailureKind::not_a_file:
        return VQ_CLIPBOARD_NOT_A_FILE;
    case FailureKind::read_only:
        return VQ_CLIPBOARD_READ_ONLY;
    case FailureKind::disk_full:
        return VQ_CLIPBOARD_DISK_FULL;
    case FailureKind::failed:
        break;
    }
    return status_of_sqlite(sqlite_code);
}

} // namespace

FailureKind system_failure_kind(int error_number)
{
    switch (error_number) {
    case ENOSPC:
    case EDQUOT:
        return FailureKind::disk_full;
    case EACCES:
    case EROFS:
    case EPERM:
        return FailureKind::read_only;
    default:
        return FailureKind::failed;
    }
}

std::int32_t failure_status(const std::exception& error)
{
    if (const auto* store_error = dynamic_cast<const StoreError*>(&error)) {
        return status_of_kind(store_error->kind(), store_error->sqlite_code());
    }
    if (const auto* system_error = dynamic_cast<const std::system_error*>(&error)) {
        // An error number has meaning only within its category. Another category may use the same
        // value for something else, so its errors go to the plain failure below.
        if (system_error->code().category() == std::generic_category() ||
            system_error->code().category() == std::system_category()) {
            // No SQLite code exists here; the 0 lets an unrecognised error number end as the plain
            // failed status.
            return status_of_kind(system_failure_kind(system_error->code().value()), 0);
        }
    }
    return VQ_CLIPBOARD_FAILED;
}

} // namespace velqa::clipboard_store
