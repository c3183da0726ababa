#pragma once
// The languages a translation can be made into, in the order every chooser lists them. Codes
// are the upper-case provider codes stored in "app/translation_target_lang"; the names are each
// language's own name and are never translated. Built once, read from any thread.

#include <QString>

#include <utility>
#include <vector>

class QComboBox;

namespace velqa {

using TargetLanguage = std::pair<QString, QString>; // (code, display name)

const std::vector<TargetLanguage>& target_languages();

// Fills the chooser in table order (name as text, code as data) and selects `code`, the first
// entry when the code is not in the table.
void fill_target_language_combo(QComboBox* combo, const QString& code);

} // namespace velqa
