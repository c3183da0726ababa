// The configuration of the test build velqa_updater_test: the tests' own signing key,
// certificate authority and routes to their local server, so that the real host names stay.
#include "updater/updater_config.h"

#include "platform/base/process_environment.h"
#include "updater/signature.h"

#include <algorithm>
#include <cstdlib>

namespace velqa::updater {

namespace {

// Empty parts are dropped: "a,,b," gives "a" and "b", and an empty text gives no parts.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // start may equal the size after a trailing separator; find then returns npos, the empty rest
    // is skipped and the loop ends.
    while (start <= text.size()) {
        const std::size_t end = text.find(separator, start);
        const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!part.empty())
            parts.push_back(part);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

UpdaterConfig read_test_config()
{
    using platform::base::environment_value;
    // The values follow the member order of UpdaterConfig, so reordering its fields changes what
    // they set. The three transfer limits are not listed and keep their defaults of 30, 512 and 60
    // unless overridden below.
    UpdaterConfig config{true,
                         "https://api.github.com/repos/velqa/velqa/releases/latest",
                         "https://github.com/velqa/velqa/releases/tag/",
                         {},
                         {},
                         {},
                         {},
                         {}};
    // Without the variable, or with a file that yields no key, public_key stays empty and
    // signature_valid refuses every signature.
    if (const auto key = environment_value("VELQA_UPDATER_TEST_KEY"))
        config.public_key = read_public_key_file(*key);
    config.ca_file = environment_value("VELQA_UPDATER_TEST_CA").value_or("");
    // Routes contain colons themselves, hence the comma between them.
    config.connect_to = split(environment_value("VELQA_UPDATER_TEST_CONNECT_TO").value_or(""), ',');
    config.pause_point = environment_value("VELQA_UPDATER_TEST_PAUSE").value_or("");
    config.paused_file = environment_value("VELQA_UPDATER_TEST_PAUSED").value_or("");
    // strtol gives 0 for text that does not start with a number, so "abc", "0" and "-5" all become
    // 1 second.
    if (const auto stall = environment_value("VELQA_UPDATER_TEST_STALL_SECONDS"))
        config.stall_seconds = std::max(1L, std::strtol(stall->c_str(), nullptr, 10));
    if (const auto small = environment_value("VELQA_UPDATER_TEST_SMALL_REQUEST_SECONDS"))
        config.small_request_seconds = std::max(1L, std::strtol(small->c_str(), nullptr, 10));
    return config;
}

} // namespace

const UpdaterConfig& updater_config()
{
    // Read once, on the first call: later changes to the environment have no effect, and the
    // reference stays valid until static objects are destroyed.
    static const UpdaterConfig config = read_test_config();
    return config;
}

} // namespace velqa::updater
