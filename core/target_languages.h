#pragma once
// The languages a translation can be made into, in the order every chooser lists them. Codes
// are the upper-case provider codes stored in "app/translation_target_lang"; the names are each
// language's own name and are never translated. Built once, read from any thread.

#include <QString>

#include <utility>
#include <vector>

namespace velqa {

using TargetLanguage = std::pair<QString, QString>; // (code, display name)

const std::vector<TargetLanguage>& target_languages();

} // namespace velqa
