/*
 * Builds the release record in two stages, the first without any network access. read_feed
 * validates the feed's JSON, picks the one package for the variant and architecture, and notes
 * where its manifest and signature are. fetch_release downloads the feed, passes it through
 * read_feed, then downloads those two parts and verifies them against the record. A record leaves
 * fetch_release only after that verification, whereas a FeedChoice from read_feed is still
 * unproven.
 */
#include "updater/release_feed.h"

#include "updater/event_writer.h"
#include "updater/fetch_file.h"
#include "updater/release_manifest.h"
#include "updater/signature.h"
#include "updater/version.h"

namespace velqa::updater {

namespace {

constexpr std::size_t kMaxTitleCharacters = 500;
constexpr std::size_t kMaxNotesCharacters = 12000;

// A missing key or a value that is not a boolean counts as false, so get<bool>() cannot throw
// here.
bool flag_set(const Json& feed, const char* key)
{
    const auto found = feed.find(key);
    return found != feed.end() && found->is_boolean() && found->get<bool>();
}

std::string string_or(const Json& object, const char* key, const std::string& fallback)
{
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : fallback;
}

// The one asset of that name, or nullptr when there is none or more than one.
const Json* unique_asset(const Json& assets, const std::string& name)
{
    // The result points into assets, so the parsed feed must outlive it, as it does in read_feed.
    const Json* match = nullptr;
    for (const Json& asset : assets) {
        if (asset.is_object() && string_or(asset, "name", {}) == name) {
            if (match != nullptr)
                return nullptr;
            match = &asset;
        }
    }
    return match;
}

Result<std::string> download_address(const Json& asset)
{
    const auto url = asset.find("browser_download_url");
    if (url == asset.end() || !url->is_string())
        return Failure{"asset", "下载地址缺失"};
    const std::string address = url->get<std::string>();
    // The address comes from the feed's text, so it is checked here, before any request is made to
    // it.
    if (Status failed = check_address(address))
        return *failed;
    return address;
}

// A manifest or signature that is absent or listed twice is a signature failure, not an "asset"
// one: the release then counts as unsigned.
Result<std::string> signed_part_address(const Json& assets, const std::string& name)
{
    const Json* asset = unique_asset(assets, name);
    if (asset == nullptr)
        return signature_failure();
    return download_address(*asset);
}

} // namespace

std::string cut_characters(const std::string& text, std::size_t count)
{
    // For "aéb" and a count of 2, the bytes are 1, 2 and 1 long. The loop passes "a" and both
    // bytes of "é", then stops at "b" with at = 3, so no character is split. A shorter text is
    // returned whole.
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size(); ++at) {
        // A character starts at every byte that is not a continuation byte.
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count)
            break;
    }
    return text.substr(0, at);
}

Result<FeedChoice> read_feed(std::string_view body, Variant variant, const std::string& arch,
                             const std::string& release_page_prefix)
{
    // Repeats the limit fetch_release already sets for the download, because read_feed can be
    // called with a body from elsewhere.
    if (body.size() > kMaxFeedBytes)
        return Failure{"release", "Release 响应过大"};
    Json feed;
    try {
        feed = Json::parse(body.begin(), body.end());
    } catch (const Json::exception& error) {
        return Failure{"protocol", error.what()};
    }
    if (!feed.is_object())
        return Failure{"protocol", "Release 响应不是 JSON 对象"};
    if (flag_set(feed, "draft") || flag_set(feed, "prerelease"))
        return Failure{"release", "只支持公开稳定版本"};
    const auto tag = feed.find("tag_name");
    // The tag must parse as a version before it is used to build the package name and the page
    // address.
    if (tag == feed.end() || !tag->is_string() || !parse_version(tag->get<std::string>()).ok())
        return Failure{"version", "Release 缺少版本号"};
    const auto assets = feed.find("assets");
    if (assets == feed.end() || !assets->is_array() || assets->empty())
        return Failure{"asset", "Release 没有下载包"};

    FeedChoice choice;
    ReleaseRecord& record = choice.record;
    record.tag_name = tag->get<std::string>();
    record.asset_name = package_name(variant, record.tag_name, arch);
    const Json* asset = unique_asset(*assets, record.asset_name);
    if (asset == nullptr)
        return Failure{"asset", "Release 没有唯一匹配架构的下载包"};
    Result<std::string> address = download_address(*asset);
    if (!address.ok())
        return address.failure();
    const auto size = asset->find("size");
    // Accepts only a non-negative whole number. A size of 0 passes here but cannot survive
    // verification, where it must equal a signed size of at least 1.
    if (size == asset->end() || !size->is_number_unsigned())
        return Failure{"asset", "下载包大小无效"};

    Result<std::string> manifest = signed_part_address(*assets, record.asset_name + ".manifest.json");
    Result<std::string> signature = signed_part_address(*assets, record.asset_name + ".manifest.json.sig");
    // Whatever went wrong with either address, including a failed address check, is reported as
    // the same signature failure.
    if (!manifest.ok() || !signature.ok())
        return signature_failure();
    choice.manifest_url = manifest.value();
    choice.signature_url = signature.value();

    // A release without a usable name shows its tag as title. Title and notes are cut by
    // characters, not bytes, so the stored text can be longer than the limit in bytes.
    record.title = cut_characters(string_or(feed, "name", record.tag_name), kMaxTitleCharacters);
    record.notes = cut_characters(string_or(feed, "body", {}), kMaxNotesCharacters);
    record.url = release_page_prefix + record.tag_name;
    record.arch = arch;
    record.artifact.urls = {address.value()};
    record.artifact.size = size->get<std::uint64_t>();
    // The publication date is optional: when it is missing or not a string, the field keeps its
    // default and the release is still offered.
    const auto published = feed.find("published_at");
    if (published != feed.end() && published->is_string())
        record.published_at = published->get<std::string>();
    return choice;
}

Result<ReleaseRecord> fetch_release(const UpdaterConfig& config, Variant variant, const std::string& arch)
{
    // Passed along with the byte limit, so that an oversized feed is reported in the same words as
    // in read_feed.
    const Failure feed_too_large{"release", "Release 响应过大"};
    Result<std::string> body =
        fetch_text(config, HttpRequest{config.feed_url, "application/vnd.github+json"}, kMaxFeedBytes, feed_too_large);
    if (!body.ok())
        return body.failure();
    Result<FeedChoice> choice = read_feed(body.value(), variant, arch, config.release_page_prefix);
    if (!choice.ok())
        return choice.failure();

    const Failure unsigned_release = signature_failure();
    Result<std::string> manifest =
        fetch_text(config, HttpRequest{choice.value().manifest_url}, kMaxManifestBytes, unsigned_release);
    if (!manifest.ok())
        return manifest.failure();
    // 64 bytes is the exact length of an Ed25519 signature, so a longer body cannot be one.
    Result<std::string> signature = fetch_text(config, HttpRequest{choice.value().signature_url}, 64, unsigned_release);
    if (!signature.ok())
        return signature.failure();

    ReleaseRecord record = std::move(choice.value().record);
    // The signature covers the manifest's exact bytes. Base64 carries them unchanged inside the
    // record, and verified_manifest decodes them again, so both fields must be filled before the
    // call below.
    record.artifact.manifest = base64_encode(manifest.value());
    record.artifact.signature = base64_encode(signature.value());
    Result<ReleaseManifest> verified = verified_manifest(record, variant, config.public_key);
    if (!verified.ok())
        return verified.failure();
    // The parsed manifest is dropped; the record keeps the encoded originals, from which the same
    // check can be repeated.
    return record;
}

} // namespace velqa::updater
