#pragma once
// The one normalisation of language codes before a request is built, and the punctuation sets
// of the translation text vocabulary.
// Threads: any thread; the tables are built once and only read.

#include "translation/translation_provider.h"

#include <optional>
#include <string>

namespace velqa {

std::optional<QString> normalize_language_code(const QString& code);
TranslationRequest make_translation_request(const QString& text, const QString& target_lang,
                                            const std::optional<QString>& source_lang, bool preserve_formatting,
                                            int timeout_seconds, const QMap<QString, QVariant>& options);

extern const std::u32string paragraph_end_code_points;
extern const QString terminal_punctuation;
extern const QString sentence_end_punctuation;
extern const QString clause_punctuation;
extern const QString colon_punctuation;

} // namespace velqa
