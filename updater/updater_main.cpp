// The updater program: reads its command line, runs one command, and exits with 0 after
// success or with 1 after writing one "error" event; "--help" answers a person with its usage.
#include "platform/base/process_environment.h"
#include "updater/message_language.h"
#include "updater/updater_job.h"
#include "updater/updater_paths.h"

#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

using namespace velqa::updater;

int fail(EventWriter& events, const std::string& transaction, const Failure& failure, MessageLanguage language)
{
    const std::string message = localized_message(failure.message, language);
    Json data;
    data["code"] = failure.code;
    data["message"] = message;
    if (events.write("error", transaction, data)) {
        // A message that cannot be put into JSON as it stands (a path that is not UTF-8).
        data["message"] = Json::parse(Json(message).dump(-1, ' ', false, Json::error_handler_t::replace));
        events.write("error", transaction, data);
    }
    return 1;
}

// For a person at a terminal: the program's own callers never ask, and its events stay JSON lines.
constexpr std::string_view kUsage =
    "Usage: velqa_updater COMMAND [--OPTION VALUE]...\n"
    "The update helper of velqa; velqa starts it and reads its answers, one JSON line each.\n"
    "\n"
    "Commands:\n"
    "  check           --install-exe --current-version --variant: is a newer release there\n"
    "  download        --install-exe --current-version --variant --release-file [--cache-dir]\n"
    "  apply           --install-exe --current-version --variant --transaction --parent-pid\n"
    "                  [--failure-message] [--cache-dir]: install the downloaded release\n"
    "  recover         --install-exe --transaction: roll back an interrupted installation\n"
    "  download-model  --install-exe --model-file: download OCR model or runtime files\n"
    "  --version       the helper's version (also without any command)\n"
    "  --help          this text\n"
    "\n"
    "Every command takes --transaction and --language (zh, zh_TW, en, ja, ko: the language of\n"
    "its messages).\n";

bool asks_for_help(const std::vector<std::string>& arguments)
{
    return !arguments.empty() && (arguments.front() == "--help" || arguments.front() == "-h");
}

// The control channel's thread may still wait on input: the process ends without waiting for it
// and without running destructors under it.
[[noreturn]] void finish(int code)
{
    std::_Exit(code);
}

} // namespace

int main(int argc, char** argv)
{
    EventWriter events(velqa::platform::base::write_standard_output);
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    if (asks_for_help(arguments))
        finish(velqa::platform::base::write_standard_output(kUsage) ? 0 : 1);
    const MessageLanguage language = message_language(arguments);
    Result<CommandLine> line = parse_command_line(arguments);
    if (!line.ok())
        finish(fail(events, "", line.failure(), language));

    std::string transaction;
    if (const std::string* given = optional_option(line.value().options, "--transaction")) {
        transaction = *given;
    } else {
        Result<std::string> drawn = new_identifier();
        if (!drawn.ok())
            finish(fail(events, "", drawn.failure(), language));
        transaction = drawn.value();
    }
    UpdaterJob job{updater_config(), events, transaction, line.value().options, language};
    const std::string& command = line.value().command;
    if (Status failed = run_command(command, job))
        finish(fail(events, command == "--version" ? "" : transaction, *failed, language));
    finish(0);
}
