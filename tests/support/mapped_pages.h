#pragma once
// Whether pages of this process are mapped, from the present bit of each page's entry in
// /proc/self/pagemap: a page a library gave back to the file cache reads as not mapped until the
// next use maps it again.
#include <cstddef>
#include <cstdint>
#include <fstream>

namespace velqa::test {

constexpr std::size_t kMappedPageSize = 4096;

// How many of the pages that [data, data + size) touches are mapped; -1 when the page map cannot
// be read.
inline long mapped_pages(const void* data, std::size_t size = 1)
{
    constexpr std::uint64_t kPresent = std::uint64_t{1} << 63;
    // Unbuffered: each read is of one entry at its own place.
    std::ifstream pagemap;
    pagemap.rdbuf()->pubsetbuf(nullptr, 0);
    pagemap.open("/proc/self/pagemap", std::ios::binary);
    const auto start = reinterpret_cast<std::uintptr_t>(data);
    long mapped = 0;
    for (std::uintptr_t page = start / kMappedPageSize; page <= (start + size - 1) / kMappedPageSize; ++page) {
        std::uint64_t entry = 0;
        pagemap.seekg(static_cast<std::streamoff>(page * sizeof entry));
        if (!pagemap.read(reinterpret_cast<char*>(&entry), sizeof entry))
            return -1;
        if (entry & kPresent)
            ++mapped;
    }
    return mapped;
}

} // namespace velqa::test
