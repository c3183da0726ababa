/*
 * Decides whether a release record is backed by a signed manifest. verified_manifest decodes the
 * manifest and signature held in the record, checks the signature, and only then lets
 * parse_manifest read the text. The parsed fields are finally compared with the record.
 */
#include "updater/release_manifest.h"

#include "updater/event_writer.h"
#include "updater/signature.h"

namespace velqa::updater {

namespace {

bool read_string(const Json& object, const char* key, std::string& into)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return false;
    into = found->get<std::string>();
    return true;
}

// May leave into partly filled when it returns false, so the caller has to discard it, as
// parse_manifest does.
bool read_signed_file(const Json& object, const char* key, SignedFile& into)
{
    const auto found = object.find(key);
    if (found == object.end() || !found->is_object())
        return false;
    const auto size = found->find("size");
    if (size == found->end() || !size->is_number_unsigned())
        return false;
    into.size = size->get<std::uint64_t>();
    return into.size >= 1 && into.size <= kMaxPackageBytes && read_string(*found, "sha256", into.sha256) &&
           is_lower_hex(into.sha256, 64);
}

} // namespace

Result<ReleaseManifest> parse_manifest(std::string_view text)
{
    if (text.size() > kMaxManifestBytes)
        return signature_failure();
    // With exceptions switched off, broken JSON yields a discarded value, which is not an object
    // and so fails the next test.
    const Json json = Json::parse(text.begin(), text.end(), nullptr, false);
    if (!json.is_object())
        return signature_failure();
    ReleaseManifest manifest;
    const bool complete = read_string(json, "tag_name", manifest.tag_name) &&
                          read_string(json, "variant", manifest.variant) && read_string(json, "arch", manifest.arch) &&
                          read_string(json, "asset_name", manifest.asset_name) &&
                          read_signed_file(json, "package", manifest.package) &&
                          read_signed_file(json, "executable", manifest.executable);
    const auto executable = json.find("executable");
    // The order matters: complete proves that "executable" exists and is an object, so the
    // iterator is dereferenced only when it is valid.
    if (!complete || !read_string(*executable, "name", manifest.executable_name))
        return signature_failure();
    return manifest;
}

Result<ReleaseManifest> verified_manifest(const ReleaseRecord& record, Variant variant,
                                          const std::vector<unsigned char>& public_key)
{
    const std::string text = base64_decode(record.artifact.manifest);
    const std::string signature = base64_decode(record.artifact.signature);
    // The signature is checked over the raw decoded text before parsing, so no unsigned content
    // reaches the parser.
    if (text.empty() || !signature_valid(text, signature, public_key))
        return signature_failure();
    Result<ReleaseManifest> manifest = parse_manifest(text);
    if (!manifest.ok())
        return manifest;
    const ReleaseManifest& signed_release = manifest.value();
    // A genuine signature alone is not enough: a signed manifest for another architecture or an
    // older tag fails here. The digests are not compared; they reach the caller in the returned
    // manifest.
    const bool matches = signed_release.tag_name == record.tag_name &&
                         signed_release.variant == variant_name(variant) && signed_release.arch == record.arch &&
                         signed_release.asset_name == record.asset_name &&
                         signed_release.package.size == record.artifact.size &&
                         signed_release.executable_name == variant_prefix(variant);
    if (!matches)
        return signature_failure();
    return manifest;
}

} // namespace velqa::updater
