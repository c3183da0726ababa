/*
 * Loads the media libraries at run time and fills one table of typed function pointers from them.
 * The table is built once per process and the outcome, good or bad, is kept; recording steps reach
 * it through a call that turns a failed load into an error.
 */
#include "media_libraries.h"

#include "platform/base/shared_library.h"
#include "recording_records.h"

#include <optional>

namespace velqa::video_recorder {
namespace {

constexpr char kMissingPrefix[] = "DLL load failed while importing video_recorder: ";

#define VELQA_TEXT(value) #value
// The extra level expands the version macro before # quotes it; a direct VELQA_TEXT would yield
// the macro's name instead of its number.
#define VELQA_MAJOR_TEXT(value) VELQA_TEXT(value)

template <class F>
bool bind_entry(const platform::base::NativeLibrary& library, const std::string& file, const char* name, F& slot,
                std::string& error)
{
    if (library.resolve_into(name, slot))
        return true;
    error = file + " has no " + name;
    return false;
}

std::optional<platform::base::NativeLibrary> load(const std::string& file, std::string& error)
{
    std::string why;
    std::optional<platform::base::NativeLibrary> library = platform::base::load_native_library(file, why);
    // A loader that gives no reason still leaves a message naming the file.
    if (!library)
        error = why.empty() ? file + ": unknown error" : why;
    return library;
}

struct Loaded {
    MediaLibraries entries;
    std::string error;
    bool ok = false;
};

} // namespace

MediaLibraryNames media_library_names()
{
    return {
        "libavutil.so." VELQA_MAJOR_TEXT(LIBAVUTIL_VERSION_MAJOR),
        "libavcodec.so." VELQA_MAJOR_TEXT(LIBAVCODEC_VERSION_MAJOR),
        "libavformat.so." VELQA_MAJOR_TEXT(LIBAVFORMAT_VERSION_MAJOR),
        "libpulse.so.0",
        "libpulse-simple.so.0",
    };
}

bool load_media_libraries(const MediaLibraryNames& names, MediaLibraries& e, std::string& error)
{
    std::string file;
    std::optional<platform::base::NativeLibrary> library;
    const auto open = [&](const std::string& name) {
        file = name;
        library = load(name, error);
        return library.has_value();
    };
    // Each library's entries are bound right after it loaded; the first failure ends the chain.
#define VELQA_BIND(name) &&bind_entry(*library, file, #name, e.name, error)
    // Each VELQA_BIND expansion starts with &&, so the entries extend the chain and
    // short-circuiting keeps *library from being read after a failed open. On false, entries bound
    // earlier stay set and the rest keep their old value.
    return open(names.avutil) VELQA_AVUTIL_ENTRIES(VELQA_BIND) &&
           open(names.avcodec) VELQA_AVCODEC_ENTRIES(VELQA_BIND) &&
           open(names.avformat) VELQA_AVFORMAT_ENTRIES(VELQA_BIND) &&
           open(names.pulse) VELQA_PULSE_ENTRIES(VELQA_BIND) &&
           open(names.pulse_simple) VELQA_PULSE_SIMPLE_ENTRIES(VELQA_BIND);
#undef VELQA_BIND
}

const MediaLibraries* loaded_media_libraries(std::string& error)
{
    // Initialisation of a local static runs once even with concurrent callers. A failure is kept
    // too, so later calls report the same message without another try.
    static const Loaded loaded = [] {
        Loaded attempt;
        attempt.ok = load_media_libraries(media_library_names(), attempt.entries, attempt.error);
        return attempt;
    }();
    if (!loaded.ok)
        error = loaded.error;
    return loaded.ok ? &loaded.entries : nullptr;
}

const MediaLibraries& media()
{
    std::string error;
    const MediaLibraries* entries = loaded_media_libraries(error);
    // The dereference below relies on fail not returning.
    if (entries == nullptr)
        fail("helper_missing", kMissingPrefix + error);
    return *entries;
}

} // namespace velqa::video_recorder
