/*
 * Turns the JSON text of a model request into records and then applies the field rules, in two
 * separate passes. parse_model_request cares only about shape and types and turns the JSON
 * library's exceptions into a failure. check_model_request looks at the values: names, digests,
 * sizes, member paths and addresses. It must run on a parsed request before names are used as
 * paths or sizes are cast to unsigned.
 */
#include "updater/model_request.h"

#include "updater/event_writer.h"
#include "updater/release_record.h"
#include "updater/signature.h"

#include <algorithm>

namespace velqa::updater {

namespace {

constexpr std::size_t kMaxStagingChars = 64;
constexpr std::size_t kMaxNameBytes = 128;
constexpr std::size_t kMaxMemberBytes = 256;

// Does not throw on a wrong type, so a size of "12" or 1.5 passes the parser as -1 and is refused
// later by valid_size. An unsigned number above the signed range turns negative in the conversion
// and ends the same way.
std::int64_t integer_or_invalid(const Json& value)
{
    return value.is_number_integer() ? value.get<std::int64_t>() : -1;
}

ModelFileRecord read_record(const Json& json)
{
    ModelFileRecord record;
    record.name = json.at("name").get<std::string>();
    record.size = integer_or_invalid(json.at("size"));
    record.sha256 = json.at("sha256").get<std::string>();
    record.urls = json.at("urls").get<std::vector<std::string>>();
    // The archive is optional, but once the key is present all three of its fields are required:
    // at() throws for a missing one, and also when "archive" is null.
    if (const auto found = json.find("archive"); found != json.end()) {
        ModelArchive archive;
        archive.size = integer_or_invalid(found->at("size"));
        archive.sha256 = found->at("sha256").get<std::string>();
        archive.member = found->at("member").get<std::string>();
        record.archive = archive;
    }
    return record;
}

bool is_ascii_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Without slashes and dots in the alphabet, the name stays a single path component when it is
// appended to a folder prefix.
bool valid_staging(const std::string& staging)
{
    return !staging.empty() && staging.size() <= kMaxStagingChars &&
           std::all_of(staging.begin(), staging.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || is_digit(c) || c == '-'; });
}

// Refusing a leading dot rules out "." and ".." along with hidden files, and the allowed
// characters contain no path separator.
bool valid_name(const std::string& name)
{
    return !name.empty() && name.size() <= kMaxNameBytes && name.front() != '.' &&
           std::all_of(name.begin(), name.end(),
                       [](char c) { return is_ascii_letter(c) || is_digit(c) || c == '.' || c == '_' || c == '-'; });
}

// Folds ASCII letters only, which is enough because valid_record runs valid_name first.
bool same_ignoring_case(const std::string& a, const std::string& b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Checks the path part by part. "a/b.onnx" yields "a" and "b.onnx" and passes; "/a", "a//b" and
// "a/" each yield an empty part and fail, as does any ".." part.
bool valid_member(const std::string& member)
{
    if (member.empty() || member.size() > kMaxMemberBytes)
        return false;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = member.find('/', start);
        const std::string part = member.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (part.empty() || part == "." || part == ".." || part.find_first_of(":\\") != std::string::npos)
            return false;
        if (end == std::string::npos)
            return true;
        start = end + 1;
    }
}

bool valid_size(std::int64_t size)
{
    return size >= 1 && static_cast<std::uint64_t>(size) <= kMaxPackageBytes;
}

bool valid_record(const ModelFileRecord& record, const std::vector<ModelFileRecord>& earlier)
{
    if (!valid_name(record.name) || !is_lower_hex(record.sha256, 64) || !valid_size(record.size) || record.urls.empty())
        return false;
    if (record.archive && (!is_lower_hex(record.archive->sha256, 64) || !valid_size(record.archive->size) ||
                           !valid_member(record.archive->member)))
        return false;
    // "Det.onnx" and "det.onnx" count as duplicates, since on a file system that ignores case the
    // second would land on the first.
    return std::none_of(earlier.begin(), earlier.end(),
                        [&](const ModelFileRecord& other) { return same_ignoring_case(other.name, record.name); });
}

} // namespace

Result<ModelRequest> parse_model_request(const std::string& text)
{
    try {
        const Json json = Json::parse(text);
        ModelRequest request;
        request.staging = json.at("staging").get<std::string>();
        const Json& files = json.at("files");
        // Needed because a JSON object can be iterated too: its values would otherwise be read as
        // records.
        if (!files.is_array())
            return Failure{"protocol", "模型下载请求的 files 不是数组"};
        for (const Json& record : files)
            request.files.push_back(read_record(record));
        return request;
    } catch (const Json::exception& error) {
        return Failure{"protocol", error.what()};
    }
}

Status check_model_request(const ModelRequest& request)
{
    if (!valid_staging(request.staging) || request.files.empty())
        return Failure{"arguments", "模型下载请求无效"};
    std::vector<ModelFileRecord> earlier;
    for (const ModelFileRecord& record : request.files) {
        if (!valid_record(record, earlier))
            return Failure{"arguments", "模型文件描述无效: " + record.name};
        // Addresses come after the record's other fields, and the first bad one ends the check
        // with its own failure.
        for (const std::string& url : record.urls) {
            if (Status failed = check_address(url))
                return failed;
        }
        earlier.push_back(record);
    }
    return std::nullopt;
}

} // namespace velqa::updater
