/*
 * Loads libcurl at run time, fills a table of its entry points, initialises it and keeps the
 * outcome for the process. curl_library runs load on its first call and hands out the table only
 * if that succeeded; otherwise callers get null and can ask for the reason.
 */
#include "http/curl_library.h"

#include "platform/integration.h"
#include "platform/shared_library.h"

#include <memory>

namespace velqa {

namespace {

// The ABI the headers describe; the development package's unversioned link is not installed
// on a user's system.
const QString kLibraryName = QStringLiteral("libcurl.so.4");

// F is taken from the slot, so the resolved address is cast to the type the curl header declares.
// missing is written only on failure.
template <class F> bool bind(const platform::SharedLibrary& library, const char* name, F& slot, QString& missing)
{
    slot = reinterpret_cast<F>(library.resolve(name));
    if (!slot)
        missing = QString::fromLatin1(name);
    return slot != nullptr;
}

struct Loaded {
    std::shared_ptr<platform::SharedLibrary> library; // kept: the entry points live in it
    CurlLibrary entries;
    QString error;
    bool ok = false;
};

Loaded load()
{
    Loaded loaded;
    loaded.library = platform::integration().shared_libraries()->load(kLibraryName, &loaded.error);
    if (!loaded.library)
        return loaded;
    const platform::SharedLibrary& l = *loaded.library;
    CurlLibrary& c = loaded.entries;
    QString missing;
    // The chain stops at the first failed lookup, so missing names that one, as in "libcurl.so.4
    // has no curl_multi_poll".
    const bool all =
        bind(l, "curl_global_init", c.global_init, missing) && bind(l, "curl_easy_init", c.easy_init, missing) &&
        bind(l, "curl_easy_cleanup", c.easy_cleanup, missing) && bind(l, "curl_easy_setopt", c.easy_setopt, missing) &&
        bind(l, "curl_easy_getinfo", c.easy_getinfo, missing) && bind(l, "curl_multi_init", c.multi_init, missing) &&
        bind(l, "curl_multi_cleanup", c.multi_cleanup, missing) &&
        bind(l, "curl_multi_add_handle", c.multi_add_handle, missing) &&
        bind(l, "curl_multi_remove_handle", c.multi_remove_handle, missing) &&
        bind(l, "curl_multi_perform", c.multi_perform, missing) &&
        bind(l, "curl_multi_info_read", c.multi_info_read, missing) &&
        bind(l, "curl_multi_poll", c.multi_poll, missing) && bind(l, "curl_multi_wakeup", c.multi_wakeup, missing) &&
        bind(l, "curl_slist_append", c.slist_append, missing) &&
        bind(l, "curl_slist_free_all", c.slist_free_all, missing);
    if (!all) {
        loaded.error = kLibraryName + QStringLiteral(" has no ") + missing;
        return loaded;
    }
    // Called through the table, so it has to come after the lookups.
    if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        loaded.error = QStringLiteral("curl_global_init failed");
        return loaded;
    }
    loaded.ok = true;
    return loaded;
}

} // namespace

const CurlLibrary* curl_library(QString* error)
{
    // This initialiser runs once even when threads race here; the others wait for it. A failure is
    // kept as well: later calls do not try again.
    static const Loaded loaded = load();
    if (!loaded.ok && error)
        *error = loaded.error;
    // Points into the static, so callers may keep it without owning it.
    return loaded.ok ? &loaded.entries : nullptr;
}

} // namespace velqa
