/*
 * Tells x64 from arm64 by fixed offsets in an executable's header. The two header readers work on
 * bytes in memory; exe_architecture reads the first 64 bytes of a file and passes them to the ELF
 * reader.
 */
#include "updater/exe_architecture.h"

#include "platform/base/plain_files.h"

#include <cstdint>

namespace velqa::updater {

namespace {

constexpr std::size_t kElfHeaderSize = 64;

// Puts size bytes (at most 4) together, lowest first: 64 86 gives 0x64 | 0x86 << 8 = 0x8664. The
// caller must have checked that at + size lies within bytes.
std::uint32_t little_endian(std::string_view bytes, std::size_t at, std::size_t size)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

Failure architecture_failure(const char* message)
{
    return {"architecture", message};
}

} // namespace

Result<std::string> elf_architecture(std::string_view head)
{
    if (head.size() < kElfHeaderSize || head.substr(0, 4) != "\x7f"
                                                             "ELF")
        return architecture_failure("文件不是 ELF 可执行文件");
    // EI_CLASS 2 is 64-bit, EI_DATA 1 little-endian.
    if (head[4] != 2 || head[5] != 1)
        return architecture_failure("文件不是有效的 64 位 ELF 可执行文件");
    // The ELF machine field is the two bytes at 18, inside the 64 already checked.
    switch (little_endian(head, 18, 2)) {
    case 62:
        return std::string("x64");
    case 183:
        return std::string("arm64");
    default:
        return architecture_failure("仅支持 x64/ARM64");
    }
}

Result<std::string> pe_architecture(std::string_view bytes)
{
    if (bytes.size() < 64 || bytes.substr(0, 2) != "MZ")
        return architecture_failure("文件不是 Windows PE");
    // The four bytes at 60 say where the PE header starts. With 128 there, the machine is read at
    // 132 and the magic at 152, so at least 154 bytes are needed.
    const std::uint32_t header = little_endian(bytes, 60, 4);
    if (header >= bytes.size())
        return architecture_failure("PE 偏移无效");
    // Signature (4), machine (2), then the rest of the file header (18) before the optional magic.
    const std::uint64_t magic_at = static_cast<std::uint64_t>(header) + 24;
    // The length comes first, because the reads after it rely on it. 0x20B marks the 64-bit form
    // of the optional header.
    if (magic_at + 2 > bytes.size() || bytes.substr(header, 4) != std::string_view("PE\0\0", 4) ||
        little_endian(bytes, magic_at, 2) != 0x20B)
        return architecture_failure("文件不是有效的 64 位 Windows EXE");
    switch (little_endian(bytes, header + 4, 2)) {
    case 0x8664:
        return std::string("x64");
    case 0xAA64:
        return std::string("arm64");
    default:
        return architecture_failure("仅支持 Windows x64/ARM64");
    }
}

Result<std::string> exe_architecture(const std::string& path)
{
    platform::base::FileError error;
    platform::base::PlainFile file = platform::base::PlainFile::open_existing(path, error);
    if (error)
        return file_failure(error);
    std::string head(kElfHeaderSize, '\0');
    std::size_t filled = 0;
    // One read may bring less than was asked for. At the end of a short file the loop stops, and
    // the cut head then fails as no ELF file.
    while (filled < head.size()) {
        std::size_t got = 0;
        if ((error = file.read_some(head.data() + filled, head.size() - filled, got)))
            return file_failure(error);
        if (got == 0)
            break;
        filled += got;
    }
    head.resize(filled);
    return elf_architecture(head);
}

} // namespace velqa::updater
