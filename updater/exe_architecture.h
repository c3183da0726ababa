#pragma once
// The processor an executable is built for, "x64" or "arm64", read from its header: ELF for
// the programs of this platform, PE for Windows ones.

#include "updater/failure.h"

#include <string>
#include <string_view>

namespace velqa::updater {

// Every failure of the header readers has the code "architecture".
Result<std::string> elf_architecture(std::string_view head);
// bytes: the file from its start, at least up to the end of the PE header's optional magic.
Result<std::string> pe_architecture(std::string_view bytes);
// The executable of the installed program and of a package: a 64-bit little-endian ELF file.
Result<std::string> exe_architecture(const std::string& path);

} // namespace velqa::updater
