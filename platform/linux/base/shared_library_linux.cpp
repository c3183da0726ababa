#include "platform/base/shared_library.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

namespace velqa::platform::base {

namespace {

struct PageRange {
    std::uintptr_t first;
    std::uintptr_t end;
};

struct LibrarySegments {
    ElfW(Addr) base;
    std::vector<PageRange> read_only;
};

// The pages wholly inside each segment the loader mapped without write access: they hold the
// file's bytes unchanged, so dropping them loses nothing. Written segments (data, and the
// relocated part that is made read-only after the relocation) are mapped writable in their
// program header and left alone.
int find_read_only_segments(dl_phdr_info* info, size_t, void* data)
{
    auto* segments = static_cast<LibrarySegments*>(data);
    if (info->dlpi_addr != segments->base)
        return 0;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD || (segment.p_flags & PF_W) != 0)
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        const std::uintptr_t first = (start + page - 1) / page * page;
        const std::uintptr_t end = (start + segment.p_filesz) / page * page;
        if (end > first)
            segments->read_only.push_back({first, end});
    }
    return 1;
}

// Whether the loader had to write into the library's code to relocate it: those pages then differ
// from the file and must stay.
bool has_text_relocations(const link_map* map)
{
    for (const ElfW(Dyn)* entry = map->l_ld; entry != nullptr && entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_TEXTREL || (entry->d_tag == DT_FLAGS && (entry->d_un.d_val & DF_TEXTREL) != 0))
            return true;
    }
    return false;
}

} // namespace

void* NativeLibrary::resolve(const char* name) const
{
    return name != nullptr ? dlsym(handle_, name) : nullptr;
}

void NativeLibrary::release_file_pages() const
{
    link_map* map = nullptr;
    if (dlinfo(handle_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || has_text_relocations(map))
        return;
    LibrarySegments segments{map->l_addr, {}};
    dl_iterate_phdr(find_read_only_segments, &segments);
    // Only once the program headers, which lie in the first of these pages, are no longer read.
    for (const PageRange& range : segments.read_only)
        madvise(reinterpret_cast<void*>(range.first), range.end - range.first, MADV_DONTNEED);
}

std::optional<NativeLibrary> load_native_library(const std::string& path, std::string& error)
{
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        error = why != nullptr ? why : "";
        return std::nullopt;
    }
    return NativeLibrary(handle);
}

} // namespace velqa::platform::base
