/*
 * Sorts file errors into the updater's code words by their kind, keeping the system's text, and
 * supplies the one fixed failure for a broken signature.
 */
#include "updater/failure.h"

namespace velqa::updater {

Failure file_failure(const platform::base::FileError& error)
{
    switch (platform::base::file_error_kind(error)) {
    case platform::base::FileErrorKind::in_use:
        return {"file_in_use", error.text};
    case platform::base::FileErrorKind::permission:
        return {"permission", error.text};
    case platform::base::FileErrorKind::other:
        break;
    }
    return {"io", error.text};
}

Failure signature_failure()
{
    return {"signature", "更新包签名无效"};
}

} // namespace velqa::updater
