#pragma once
// The language of the helper's messages. The application passes its interface language with
// "--language" (the code of its translation, "en", "zh", "zh_TW" …); the helper composes its
// messages in Chinese and gives each one of a known form in English unless that language is
// Chinese, as the application's log does with its own templates.

#include <string>
#include <string_view>
#include <vector>

namespace velqa::updater {

enum class MessageLanguage { chinese, english };

MessageLanguage message_language(std::string_view code);

// The "--language" of a command line (everything after the program's own path), wherever it
// stands after the command, so that a command line that fails anywhere still has it. Without
// one the messages stay Chinese, as the helper always wrote them.
MessageLanguage message_language(const std::vector<std::string>& arguments);

// message in language: a Chinese message of one of the helper's forms gives that form's English
// entry with the values it was composed around; any other message stays as it came.
std::string localized_message(const std::string& message, MessageLanguage language);

} // namespace velqa::updater
