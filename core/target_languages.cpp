/*
 * Turns a constant table of literals into QString pairs on the first call and hands out that same
 * vector afterwards.
 */
#include "core/target_languages.h"

namespace velqa {

namespace {

struct LanguageRow {
    const char* code;
    const char* name; // UTF-8
};

// Row order is the order callers receive, so a new row's position matters.
constexpr LanguageRow kTargetLanguages[] = {
    {"ZH", "中文"},       {"ZH-HANT", "繁体中文"}, {"EN", "English"},   {"JA", "日本語"},     {"KO", "한국어"},
    {"VI", "Tiếng Việt"}, {"DE", "Deutsch"},       {"FR", "Français"},  {"ES", "Español"},    {"IT", "Italiano"},
    {"PT", "Português"},  {"RU", "Русский"},       {"PL", "Polski"},    {"NL", "Nederlands"}, {"TR", "Türkçe"},
    {"TH", "ไทย"},        {"AR", "العربية"},       {"ID", "Indonesia"}, {"UK", "Українська"},
};

} // namespace

const std::vector<TargetLanguage>& target_languages()
{
    // Initialisation of a local static is thread-safe: concurrent first calls wait for one build,
    // and later calls only read.
    static const std::vector<TargetLanguage> languages = [] {
        std::vector<TargetLanguage> rows;
        rows.reserve(std::size(kTargetLanguages));
        for (const auto& row : kTargetLanguages)
            rows.emplace_back(QString::fromLatin1(row.code), QString::fromUtf8(row.name));
        return rows;
    }();
    return languages;
}

} // namespace velqa
