#pragma once
// How much memory the process holds, and handing freed heap memory back to the system; the OCR
// service's idle release and its benchmark measure what releasing an engine gives back.
//
// Here: /proc/self/statm, /proc/self/status and malloc_trim. Any thread.

#include <cstdint>

namespace velqa::platform {

// Resident set size in bytes; 0 when it cannot be read.
std::uint64_t resident_set_bytes();
// The largest resident set size the process has had, in bytes; 0 when it cannot be read.
std::uint64_t peak_resident_set_bytes();
// The part of it that maps files (program and library code, fonts, caches read from disk): pages
// the system can drop and read again, shared with other processes. 0 when it cannot be read.
std::uint64_t resident_file_bytes();
// Returns free heap pages to the system (Windows trims the working set instead).
void release_free_heap();

} // namespace velqa::platform
