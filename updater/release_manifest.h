#pragma once
// The signed manifest that proves a release package genuine: "<asset_name>.manifest.json",
// signed with Ed25519 over its exact bytes in "<asset_name>.manifest.json.sig".

#include "updater/failure.h"
#include "updater/release_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::updater {

struct SignedFile {
    std::uint64_t size = 0;
    std::string sha256; // 64 lower-case hexadecimal digits
};

struct ReleaseManifest {
    std::string tag_name;
    std::string variant;
    std::string arch;
    std::string asset_name;
    SignedFile package;
    std::string executable_name;
    SignedFile executable;
};

inline constexpr std::size_t kMaxManifestBytes = 65536;

// Every failure here is the "signature" failure: an unreadable manifest proves nothing.
Result<ReleaseManifest> parse_manifest(std::string_view text);

// The manifest of record when its signature verifies under public_key and it names exactly the
// record's tag, variant, architecture, package and package size.
Result<ReleaseManifest> verified_manifest(const ReleaseRecord& record, Variant variant,
                                          const std::vector<unsigned char>& public_key);

} // namespace velqa::updater
