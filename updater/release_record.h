#pragma once
// The release record of "check" and of the release file, and the names a release's package and
// executable carry for a variant and an architecture.

#include "updater/event_writer.h"
#include "updater/failure.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velqa::updater {

enum class Variant { full, lite };

Result<Variant> parse_variant(std::string_view text);
std::string_view variant_name(Variant variant);
// "velqa_pp" or "velqa_lite": the package name's prefix and the executable's name in it.
std::string_view variant_prefix(Variant variant);
std::string package_name(Variant variant, std::string_view tag, std::string_view arch);

inline constexpr std::uint64_t kMaxPackageBytes = 2147483648ull;

// What "artifact" holds: the download addresses, the package size and the signed manifest that
// proves the package (its exact bytes and their signature, both base64).
struct Artifact {
    std::vector<std::string> urls;
    std::uint64_t size = 0;
    std::string manifest;
    std::string signature;
};

struct ReleaseRecord {
    std::string tag_name;
    std::string title;
    std::string notes;
    std::string url;
    std::string asset_name;
    std::string arch;
    Artifact artifact;
    std::optional<std::string> published_at;
};

Json release_json(const ReleaseRecord& record);
// A record that lacks a field or has one of another type fails with code "protocol".
Result<ReleaseRecord> parse_release(std::string_view text);

// check_address: an absolute URL ("下载地址无效") with the scheme https ("下载源必须使用 HTTPS").
Status check_address(const std::string& text);

} // namespace velqa::updater
