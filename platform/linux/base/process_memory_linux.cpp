#include "platform/base/process_memory.h"

#include <cstdio>
#include <malloc.h>
#include <unistd.h>

namespace velqa::platform {

namespace {

// The resident pages and the file-backed (shared) ones among them, from /proc/self/statm.
bool read_statm(unsigned long long& resident, unsigned long long& shared)
{
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return false;
    unsigned long long size = 0;
    const int read = std::fscanf(f, "%llu %llu %llu", &size, &resident, &shared);
    std::fclose(f);
    return read == 3;
}

} // namespace

std::uint64_t resident_set_bytes()
{
    unsigned long long resident = 0, shared = 0;
    if (!read_statm(resident, shared))
        return 0;
    return resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

std::uint64_t peak_resident_set_bytes()
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %llu kB", &kib) == 1)
            break;
    std::fclose(f);
    return kib * 1024;
}

std::uint64_t resident_file_bytes()
{
    unsigned long long resident = 0, shared = 0;
    if (!read_statm(resident, shared))
        return 0;
    return shared * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void release_free_heap()
{
    malloc_trim(0);
}

} // namespace velqa::platform
