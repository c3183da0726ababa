/*
 * Turns a release record into JSON and back, builds package names and checks download addresses.
 * parse_release reads the flat string fields first, then hands the nested "artifact" object to
 * read_artifact, and stops at the first required field that fails; take_string does the lookup and
 * the type test for both. release_json writes the same keys, so its output can be read back.
 * Failures travel as return values, and a JSON parse exception is converted into one.
 */
#include "updater/release_record.h"

#include <curl/curl.h>

namespace velqa::updater {

// The match is exact and case-sensitive: "Full" or an empty text fails.
Result<Variant> parse_variant(std::string_view text)
{
    if (text == "full")
        return Variant::full;
    if (text == "lite")
        return Variant::lite;
    return Failure{"variant", "版本类型无效，应为 full 或 lite"};
}

std::string_view variant_name(Variant variant)
{
    return variant == Variant::full ? "full" : "lite";
}

std::string_view variant_prefix(Variant variant)
{
    return variant == Variant::full ? "velqa_pp" : "velqa_lite";
}

// For full, "v1.2.0" and "x86_64" the result is "velqa_pp-v1.2.0-x86_64.zip".
std::string package_name(Variant variant, std::string_view tag, std::string_view arch)
{
    std::string name(variant_prefix(variant));
    name.append("-").append(tag).append("-").append(arch).append(".zip");
    return name;
}

Json release_json(const ReleaseRecord& record)
{
    Json json;
    json["tag_name"] = record.tag_name;
    json["title"] = record.title;
    json["notes"] = record.notes;
    json["url"] = record.url;
    json["asset_name"] = record.asset_name;
    json["arch"] = record.arch;
    Json& artifact = json["artifact"];
    artifact["urls"] = record.artifact.urls;
    artifact["size"] = record.artifact.size;
    artifact["manifest"] = record.artifact.manifest;
    artifact["signature"] = record.artifact.signature;
    // An unset date leaves the key out instead of writing null.
    if (record.published_at)
        json["published_at"] = *record.published_at;
    return json;
}

namespace {

Failure missing(std::string_view key)
{
    return {"protocol", "Release 记录缺少字段 " + std::string(key)};
}

// Leaves into untouched when it returns false, so the caller decides whether an absent or mistyped
// key is an error.
bool take_string(const Json& object, const char* key, std::string& into)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

Status read_artifact(const Json& json, Artifact& artifact)
{
    const auto found = json.find("artifact");
    if (found == json.end() || !found->is_object())
        return missing("artifact");
    const auto urls = found->find("urls");
    if (urls == found->end() || !urls->is_array())
        return missing("artifact.urls");
    for (const Json& url : *urls) {
        if (!url.is_string())
            return missing("artifact.urls");
        artifact.urls.push_back(url.get<std::string>());
    }
    const auto size = found->find("size");
    // The JSON parser stores 1024 as unsigned, -1 as signed and 1024.5 as floating point, so the
    // last two fail here and the conversion below cannot wrap.
    if (size == found->end() || !size->is_number_unsigned())
        return missing("artifact.size");
    artifact.size = size->get<std::uint64_t>();
    if (!take_string(*found, "manifest", artifact.manifest))
        return missing("artifact.manifest");
    if (!take_string(*found, "signature", artifact.signature))
        return missing("artifact.signature");
    return std::nullopt;
}

} // namespace

Result<ReleaseRecord> parse_release(std::string_view text)
{
    Json json;
    try {
        json = Json::parse(text.begin(), text.end());
    } catch (const Json::exception& error) {
        return Failure{"protocol", error.what()};
    }
    // Text such as "[]" parses well but has no keys to look up.
    if (!json.is_object())
        return Failure{"protocol", "Release 记录不是 JSON 对象"};
    ReleaseRecord record;
    // Array order is checking order: a record without "title" and "arch" reports "title".
    const std::pair<const char*, std::string*> fields[] = {
        {"tag_name", &record.tag_name}, {"title", &record.title},           {"notes", &record.notes},
        {"url", &record.url},           {"asset_name", &record.asset_name}, {"arch", &record.arch},
    };
    for (const auto& [key, into] : fields) {
        if (!take_string(json, key, *into))
            return missing(key);
    }
    if (Status failed = read_artifact(json, record.artifact))
        return *failed;
    // Optional: an absent or non-string date leaves published_at unset and the record still
    // parses.
    std::string published;
    if (take_string(json, "published_at", published))
        record.published_at = published;
    return record;
}

Status check_address(const std::string& text)
{
    CURLU* url = curl_url();
    if (url == nullptr)
        return Failure{"source", "下载地址无效"};
    char* scheme = nullptr;
    char* host = nullptr;
    Status result;
    if (curl_url_set(url, CURLUPART_URL, text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK ||
        curl_url_get(url, CURLUPART_HOST, &host, 0) != CURLUE_OK)
        result = Failure{"source", "下载地址无效"};
    else if (std::string_view(scheme) != "https")
        result = Failure{"source", "下载源必须使用 HTTPS"};
    // curl allocated both strings and the caller owns them. A pointer never filled is still null,
    // which curl_free accepts, so this one exit serves success and failure alike.
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(url);
    return result;
}

} // namespace velqa::updater
