#pragma once
// The release feed: the latest-release document of the product's repository, turned into the
// release record of one variant and architecture, offered only with a verified signed manifest.

#include "updater/failure.h"
#include "updater/release_record.h"
#include "updater/updater_config.h"

#include <string>
#include <string_view>

namespace velqa::updater {

inline constexpr std::size_t kMaxFeedBytes = 1048576;

struct FeedChoice {
    ReleaseRecord record; // its artifact without the manifest yet
    std::string manifest_url;
    std::string signature_url;
};

Result<FeedChoice> read_feed(std::string_view body, Variant variant, const std::string& arch,
                             const std::string& release_page_prefix);

// The feed's latest release for the variant and architecture, with its manifest checked.
Result<ReleaseRecord> fetch_release(const UpdaterConfig& config, Variant variant, const std::string& arch);

// text cut to at most count characters (UTF-8 code points).
std::string cut_characters(const std::string& text, std::size_t count);

} // namespace velqa::updater
