#pragma once
// What a plain program without Qt asks of its process: environment values, the per-user data
// folder, random bytes from the system and its standard input and output.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velqa::platform::base {

std::optional<std::string> environment_value(const char* name);
// The per-user data folder ($XDG_DATA_HOME, else ~/.local/share); empty when neither is known.
std::string user_data_folder();
// Fills data from the system's random source; false when it cannot.
bool random_bytes(void* data, std::size_t size);
// The whole text on standard output, however many writes that takes; false when it fails.
bool write_standard_output(std::string_view text);
// Up to size bytes of standard input; 0 at its end, -1 on a failure.
long read_standard_input(char* data, std::size_t size);

} // namespace velqa::platform::base
