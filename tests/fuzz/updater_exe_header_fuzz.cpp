// The executable header readers on any bytes: an answer is "x64" or "arm64", every refusal has
// the code "architecture".
#include "updater/exe_architecture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velqa::updater;

namespace {

void check(const Result<std::string>& result)
{
    if (result.ok() ? result.value() != "x64" && result.value() != "arm64" : result.failure().code != "architecture")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    check(elf_architecture(bytes));
    check(pe_architecture(bytes));
    return 0;
}
