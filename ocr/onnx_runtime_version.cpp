#include "ocr/onnx_runtime_version.h"

#include "platform/integration.h"
#include "platform/shared_library.h"

#include <QFile>
#include <QRegularExpression>

#include <cstdint>
#include <cstring>

namespace velqa {

namespace {

constexpr int SUPPORTED_MAJOR = 1;
constexpr int MINIMUM_MINOR = 24;
constexpr std::uint32_t SHT_GNU_VERDEF = 0x6ffffffd;
constexpr std::uint16_t VER_FLG_BASE = 1;
constexpr qint64 ELF64_HEADER_SIZE = 64;
constexpr qint64 ELF64_SECTION_SIZE = 64;
constexpr qint64 VERDEF_SIZE = 20;
constexpr qint64 VERDAUX_SIZE = 8;
// A library defines a handful of versions; a longer chain is a damaged file.
constexpr int MAX_DEFINITIONS = 256;
constexpr qint64 MAX_NAME = 256;

template <typename T> T read_le(const QByteArray& bytes, qint64 offset)
{
    T value{};
    if (offset >= 0 && offset + qint64(sizeof(T)) <= bytes.size())
        std::memcpy(&value, bytes.constData() + offset, sizeof(T)); // the host is little-endian too
    return value;
}

QByteArray read_at(QFile& file, qint64 offset, qint64 size)
{
    if (offset < 0 || size < 0 || offset + size > file.size() || !file.seek(offset))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

struct Section {
    std::uint32_t type = 0;
    qint64 offset = 0;
    qint64 size = 0;
    std::uint32_t link = 0;
    std::uint32_t info = 0;
};

std::optional<Section> section_at(QFile& file, qint64 table, std::uint16_t entry_size, std::uint32_t index)
{
    const QByteArray raw = read_at(file, table + qint64(index) * entry_size, ELF64_SECTION_SIZE);
    if (raw.isEmpty())
        return std::nullopt;
    return Section{read_le<std::uint32_t>(raw, 4), qint64(read_le<std::uint64_t>(raw, 0x18)),
                   qint64(read_le<std::uint64_t>(raw, 0x20)), read_le<std::uint32_t>(raw, 0x28),
                   read_le<std::uint32_t>(raw, 0x2C)};
}

std::optional<RuntimeVersion> version_in_definitions(QFile& file, const Section& verdef, const Section& strings)
{
    const QByteArray defs = read_at(file, verdef.offset, verdef.size);
    qint64 at = 0;
    for (int n = 0; n < int(std::min<std::uint32_t>(verdef.info, MAX_DEFINITIONS)) && at + VERDEF_SIZE <= defs.size();
         ++n) {
        const auto flags = read_le<std::uint16_t>(defs, at + 2);
        const auto aux = read_le<std::uint32_t>(defs, at + 12);
        const auto next = read_le<std::uint32_t>(defs, at + 16);
        if (!(flags & VER_FLG_BASE) && at + aux + VERDAUX_SIZE <= defs.size()) {
            const auto name_offset = read_le<std::uint32_t>(defs, at + aux);
            const QByteArray name =
                read_at(file, strings.offset + name_offset, std::min<qint64>(MAX_NAME, strings.size - name_offset));
            const QString text = QString::fromLatin1(name.constData(), qstrnlen(name.constData(), name.size()));
            if (text.startsWith(QLatin1String("VERS_")))
                if (auto version = parse_runtime_version(text.mid(5)))
                    return version;
        }
        if (next == 0)
            break;
        at += next;
    }
    return std::nullopt;
}

} // namespace

std::optional<RuntimeVersion> parse_runtime_version(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+)\\.(\\d+)(?:\\.(\\d+))?"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return RuntimeVersion{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt()};
}

bool is_supported_runtime_version(const RuntimeVersion& v)
{
    return v.major == SUPPORTED_MAJOR && v.minor >= MINIMUM_MINOR;
}

std::optional<RuntimeVersion> read_runtime_version_definition(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray header = read_at(file, 0, ELF64_HEADER_SIZE);
    // 64-bit little-endian ELF only: the builds the catalogue lists for this platform.
    if (!header.startsWith("\x7f"
                           "ELF") ||
        header[4] != 2 || header[5] != 1)
        return std::nullopt;
    const qint64 table = qint64(read_le<std::uint64_t>(header, 0x28));
    const auto entry_size = read_le<std::uint16_t>(header, 0x3A);
    const auto count = read_le<std::uint16_t>(header, 0x3C);
    if (entry_size < ELF64_SECTION_SIZE)
        return std::nullopt;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto section = section_at(file, table, entry_size, i);
        if (!section)
            return std::nullopt;
        if (section->type != SHT_GNU_VERDEF)
            continue;
        const auto strings = section_at(file, table, entry_size, section->link);
        return strings ? version_in_definitions(file, *section, *strings) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<RuntimeVersion> loaded_runtime_version(const QString& path)
{
    struct ApiBase {
        const void* (*get_api)(std::uint32_t);
        const char* (*get_version_string)();
    };
    const auto library = platform::integration().shared_libraries()->load(path, nullptr);
    if (!library)
        return std::nullopt;
    const auto get_base = reinterpret_cast<const ApiBase* (*)()>(library->resolve("OrtGetApiBase"));
    const ApiBase* base = get_base ? get_base() : nullptr;
    const char* text = base && base->get_version_string ? base->get_version_string() : nullptr;
    return text ? parse_runtime_version(QString::fromLatin1(text)) : std::nullopt;
}

bool is_supported_onnx_runtime(const QString& path)
{
    if (!QFile::exists(path))
        return false;
    auto version = read_runtime_version_definition(path);
    if (!version)
        version = loaded_runtime_version(path);
    return version && is_supported_runtime_version(*version);
}

} // namespace velqa
