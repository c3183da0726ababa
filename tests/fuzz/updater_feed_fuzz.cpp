// The updater's readers of outside documents on any text: the release feed, the release record of
// a release file and the signed manifest. A record that reads, written out again, reads back the
// same; a feed that reads names the one package of its variant and architecture.
#include "updater/release_feed.h"
#include "updater/release_manifest.h"
#include "updater/release_record.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velqa::updater;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<FeedChoice> choice = read_feed(text, Variant::lite, "x64", "https://p/");
    if (choice.ok()) {
        const ReleaseRecord& record = choice.value().record;
        if (record.asset_name != package_name(Variant::lite, record.tag_name, "x64") ||
            record.artifact.urls.size() != 1 || record.title.size() > 4 * 500 || record.notes.size() > 4 * 12000)
            std::abort();
    }
    const Result<ReleaseRecord> record = parse_release(text);
    if (record.ok()) {
        const Result<ReleaseRecord> again = parse_release(release_json(record.value()).dump());
        if (!again.ok() || release_json(again.value()) != release_json(record.value()))
            std::abort();
    }
    const Result<ReleaseManifest> manifest = parse_manifest(text);
    if (manifest.ok() ? manifest.value().package.sha256.size() != 64 || manifest.value().executable.size == 0
                      : manifest.failure().code != "signature")
        std::abort();
    return 0;
}
