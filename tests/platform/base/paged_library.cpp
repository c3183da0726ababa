// A library for the loader's page release: a table of constant data that fills whole pages, a
// pointer table the loader relocates, and a value the program writes.
#include <array>
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kTableBytes = 16 * 4096;

constexpr std::array<std::uint8_t, kTableBytes> make_table()
{
    std::array<std::uint8_t, kTableBytes> t{};
    for (std::size_t i = 0; i < t.size(); ++i)
        t[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xff);
    return t;
}

alignas(4096) constexpr std::array<std::uint8_t, kTableBytes> kTable = make_table();

const char* const kNames[] = {"first", "second"};

int g_value = 0;

} // namespace

extern "C" {

__attribute__((visibility("default"))) const std::uint8_t* paged_table(std::size_t* size)
{
    *size = kTable.size();
    return kTable.data();
}

__attribute__((visibility("default"))) std::uint64_t paged_table_sum()
{
    std::uint64_t sum = 0;
    for (const std::uint8_t byte : kTable)
        sum += byte;
    return sum;
}

__attribute__((visibility("default"))) const char* paged_name(int i)
{
    return kNames[i];
}

__attribute__((visibility("default"))) void paged_set_value(int value)
{
    g_value = value;
}

__attribute__((visibility("default"))) int paged_value()
{
    return g_value;
}
}
