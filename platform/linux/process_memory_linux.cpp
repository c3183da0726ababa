/*
 * Reports the process's memory in bytes and hands freed heap back to the system. Both sizes are
 * page counts from read_statm times the page size, and 0 means the counts could not be read.
 */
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
    // The total size comes first in the line and is read only to reach the other two.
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

std::uint64_t resident_file_bytes()
{
    unsigned long long resident = 0, shared = 0;
    if (!read_statm(resident, shared))
        return 0;
    return shared * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

void release_free_heap()
{
    // Zero asks for no spare room at the top of the heap.
    malloc_trim(0);
}

} // namespace velqa::platform
