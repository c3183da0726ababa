/*
 * Maps user-supplied language codes to one spelling and fills a translation request with them. An
 * absent value stands for automatic detection, which a source language may keep but a target
 * language may not. The punctuation constants are independent of this and differ in which marks
 * they admit.
 */
#include "translation/language_codes.h"

#include <QHash>

namespace velqa {

// Held as whole code points rather than a QString, and wider than the sentence set below: it also
// takes semicolons, the ellipsis and the fullwidth full stop.
const std::u32string paragraph_end_code_points = U"\u3002\uFF0E.\uFF01!\uFF1F?\uFF1B;\u2026";
const QString terminal_punctuation = QString::fromUtf16(u".!?:-\u3002\uFF01\uFF1F\uFF1A");
const QString sentence_end_punctuation = QString::fromUtf16(u".!?\u3002\uFF01\uFF1F");
const QString clause_punctuation = QString::fromUtf16(u",\uFF0C\u3001;\uFF1B");
const QString colon_punctuation = QString::fromUtf16(u":\uFF1A");

// Empty input and "auto" in any case give no value. Lookup ignores case, so "en-us" becomes
// "en-US" and "zh" becomes "zh-Hans"; a code outside the table is returned exactly as given.
std::optional<QString> normalize_language_code(const QString& code)
{
    static const QHash<QString, QString> aliases = {
        {"ZH", "zh-Hans"},  {"ZH-HANS", "zh-Hans"}, {"ZH-HANT", "zh-Hant"}, {"EN", "en"}, {"EN-US", "en-US"},
        {"EN-GB", "en-GB"}, {"JA", "ja"},           {"KO", "ko"},           {"VI", "vi"}, {"DE", "de"},
        {"FR", "fr"},       {"ES", "es"},           {"IT", "it"},           {"PT", "pt"}, {"PT-BR", "pt-BR"},
        {"PT-PT", "pt-PT"}, {"RU", "ru"},           {"PL", "pl"},           {"NL", "nl"}, {"TR", "tr"},
        {"TH", "th"},       {"AR", "ar"},           {"ID", "id"},           {"UK", "uk"},
    };
    if (code.isEmpty() || code.toLower() == "auto") {
        return std::nullopt;
    }
    const auto found = aliases.constFind(code.toUpper());
    return found == aliases.constEnd() ? code : *found;
}

TranslationRequest make_translation_request(const QString& text, const QString& target_lang,
                                            const std::optional<QString>& source_lang, bool preserve_formatting,
                                            int timeout_seconds, const QMap<QString, QVariant>& options)
{
    TranslationRequest request;
    request.text = text;
    // A target of "auto" or an empty one has no meaning as a destination, so it falls back to
    // English.
    request.target_lang = normalize_language_code(target_lang).value_or(QStringLiteral("en"));
    request.source_lang = source_lang ? normalize_language_code(*source_lang) : std::nullopt;
    request.preserve_formatting = preserve_formatting;
    request.timeout_seconds = timeout_seconds;
    request.options = options;
    return request;
}

} // namespace velqa
