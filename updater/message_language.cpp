#include "updater/message_language.h"

#include "updater/helper_messages.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

namespace velqa::updater {

// The log's translation table (resources/core/log_translations.json), built into the helper.
extern const std::string_view kLogTranslations;

namespace {

struct Field {
    std::string name;
    std::string value;
};

// A form split at its "{name}" fields: the literal pieces around them (one more than the fields).
struct FormParts {
    std::vector<std::string> pieces;
    std::vector<std::string> names;
};

FormParts split_form(std::string_view form)
{
    FormParts parts;
    std::string piece;
    for (std::size_t at = 0; at < form.size(); ++at) {
        const std::size_t close = form[at] == '{' ? form.find('}', at) : std::string_view::npos;
        if (close == std::string_view::npos) {
            piece += form[at];
            continue;
        }
        parts.pieces.push_back(std::exchange(piece, {}));
        parts.names.emplace_back(form.substr(at + 1, close - at - 1));
        at = close;
    }
    parts.pieces.push_back(piece);
    return parts;
}

// The values of message read by form, each field at least one byte: every field but the last as
// short as it can be, the last one up to the form's closing piece; nothing when it does not fit.
std::optional<std::vector<Field>> read_form(const FormParts& form, std::string_view message)
{
    if (form.names.empty())
        return message == form.pieces.front() ? std::optional<std::vector<Field>>(std::vector<Field>{}) : std::nullopt;
    const std::string& head = form.pieces.front();
    const std::string& tail = form.pieces.back();
    if (message.size() < head.size() + tail.size() || message.compare(0, head.size(), head) != 0 ||
        message.compare(message.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    const std::string_view rest = message.substr(head.size(), message.size() - head.size() - tail.size());
    std::vector<Field> fields;
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < form.names.size(); ++i) {
        const std::string& next = form.pieces[i + 1];
        const std::size_t found = rest.find(next, at + 1);
        if (found == std::string_view::npos)
            return std::nullopt;
        fields.push_back({form.names[i], std::string(rest.substr(at, found - at))});
        at = found + next.size();
    }
    if (at >= rest.size())
        return std::nullopt;
    fields.push_back({form.names.back(), std::string(rest.substr(at))});
    return fields;
}

std::string fill_form(std::string text, const std::vector<Field>& fields)
{
    for (const Field& field : fields) {
        const std::string mark = "{" + field.name + "}";
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + field.value.size()))
            text.replace(at, mark.size(), field.value);
    }
    return text;
}

const nlohmann::json& log_translations()
{
    static const nlohmann::json table = nlohmann::json::parse(kLogTranslations, nullptr, false);
    return table;
}

std::optional<std::string> english_entry(std::string_view form)
{
    const nlohmann::json& table = log_translations();
    if (!table.is_object())
        return std::nullopt;
    const auto entry = table.find(std::string(form));
    if (entry == table.end() || !entry->is_string())
        return std::nullopt;
    return entry->get<std::string>();
}

} // namespace

MessageLanguage message_language(std::string_view code)
{
    return code == "zh" || code == "zh_TW" ? MessageLanguage::chinese : MessageLanguage::english;
}

MessageLanguage message_language(const std::vector<std::string>& arguments)
{
    // Anywhere after the command: a line broken before it (an option without its value shifts
    // every pair after it) still speaks the language it asks for.
    for (std::size_t at = 1; at + 1 < arguments.size(); ++at) {
        if (arguments[at] == "--language" && arguments[at + 1].rfind("--", 0) != 0)
            return message_language(arguments[at + 1]);
    }
    return MessageLanguage::chinese;
}

std::string localized_message(const std::string& message, MessageLanguage language)
{
    if (language == MessageLanguage::chinese)
        return message;
    for (const char* form : kHelperMessages) {
        const std::optional<std::vector<Field>> fields = read_form(split_form(form), message);
        if (!fields)
            continue;
        const std::optional<std::string> english = english_entry(form);
        return english ? fill_form(*english, *fields) : message;
    }
    return message;
}

} // namespace velqa::updater
