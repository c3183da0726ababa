/*
 * Turns command lines into RecorderCommand values and builds the JSON lines sent back.
 * parse_command first has Qt's parser settle whether the line is well-formed JSON, then runs
 * scan_top_level_fields over the same text to see what a QJsonObject does not keep: repeated keys
 * and the raw spelling of a value. The scanner reports no errors of its own, so it relies on that
 * order. event_line places its data argument in the line as given, and error_event_data builds one
 * such argument.
 */
#include "video/worker_protocol.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QString>

#include <array>
#include <set>
#include <stdexcept>

namespace velqa::video {
namespace {

// A fixed set of six characters, so unlike std::isspace the answer does not depend on the locale.
bool is_ascii_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::string worker_protocol_trimmed(std::string_view text)
{
    while (!text.empty() && is_ascii_space(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && is_ascii_space(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

std::string decoded_key(std::string_view quoted)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray("[") + QByteArray(quoted.data(), qsizetype(quoted.size())) + "]");
    return document.array().isEmpty() ? std::string(quoted) : document.array().first().toString().toStdString();
}

constexpr std::array<std::pair<std::string_view, RecorderCommand>, 4> kCommands{{
    {"pause", RecorderCommand::pause},
    {"resume", RecorderCommand::resume},
    {"stop", RecorderCommand::stop},
    {"cancel", RecorderCommand::cancel},
}};

} // namespace

// For {"a":[1,2],"b":3} the comma inside the array is met at depth 2 and passed over, so the
// result is a with [1,2] and b with 3.
std::vector<std::pair<std::string, std::string>> scan_top_level_fields(std::string_view line)
{
    std::vector<std::pair<std::string, std::string>> fields;
    int depth = 0;
    bool in_string = false;
    bool escaped = false;
    std::size_t string_start = 0;
    std::string pending_key;
    bool have_key = false;
    std::size_t value_start = std::string_view::npos;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (in_string) {
            // A backslash shields exactly one character, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"') {
                in_string = false;
                // A string at depth 1 is a key only while no value is open; afterwards it belongs
                // to the raw value.
                if (depth == 1 && value_start == std::string_view::npos) {
                    pending_key = decoded_key(line.substr(string_start, i + 1 - string_start));
                    have_key = true;
                }
            }
            continue;
        }
        if (c == '"') {
            in_string = true;
            string_start = i;
        } else if (c == ':' && depth == 1 && have_key && value_start == std::string_view::npos) {
            value_start = i + 1;
        } else if ((c == ',' || c == '}' || c == ']') && depth == 1) {
            if (value_start != std::string_view::npos)
                fields.emplace_back(pending_key, worker_protocol_trimmed(line.substr(value_start, i - value_start)));
            have_key = false;
            value_start = std::string_view::npos;
            if (c != ',')
                --depth;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return fields;
}

RecorderCommand parse_command(std::string_view line)
{
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), static_cast<qsizetype>(line.size())), &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument(error.errorString().toStdString());
    // Keys arrive decoded, so a repeat that is spelled with an escape is still found.
    const auto fields = scan_top_level_fields(line);
    std::set<std::string> keys;
    for (const auto& field : fields)
        if (!keys.insert(field.first).second)
            throw std::invalid_argument("Duplicate command field");
    const QJsonObject object = document.object();
    // The raw text is compared, so 1.0 and "1" are refused although the first equals 1 as a
    // number.
    const bool protocol_is_one = [&] {
        for (const auto& field : fields)
            if (field.first == "protocol")
                return field.second == "1";
        return false;
    }();
    // The exact size of 2 refuses a command that carries an additional field.
    if (document.isObject() && object.size() == 2 && object.contains("protocol") && protocol_is_one &&
        object.value("command").isString()) {
        const std::string word = object.value("command").toString().toStdString();
        for (const auto& [name, command] : kCommands)
            if (name == word)
                return command;
    }
    throw std::invalid_argument("Invalid recording command");
}

std::string event_line(std::string_view event, std::string_view data)
{
    std::string line = "{\"protocol\":1,\"event\":\"";
    line.append(event).append("\",\"data\":").append(data).append("}\n");
    // The size includes the line feed; a line of exactly 16384 bytes passes.
    if (line.size() > kLongestEventLine)
        throw std::invalid_argument("Recording event exceeds 16384 bytes");
    return line;
}

std::string error_event_data(const std::string& code, const std::string& message)
{
    QJsonObject data;
    data.insert("code", QString::fromStdString(code));
    data.insert("message", QString::fromStdString(message).left(1024));
    // QJsonObject orders its keys, and "code" comes before "message" either way.
    return QJsonDocument(data).toJson(QJsonDocument::Compact).toStdString();
}

} // namespace velqa::video
