#include "clipboard_formats.h"

#include "engine_utf8.hpp"

#include <array>
#include <mutex>
#include <unordered_map>

namespace velqa::clipboard_store {
namespace {

struct FixedFormat {
    std::uint32_t id;
    std::string_view name;
};

constexpr std::array<FixedFormat, 7> kFixedFormats = {{
    {kCfText, "CF_TEXT"},
    {kCfOemText, "CF_OEMTEXT"},
    {kCfDib, "CF_DIB"},
    {kCfUnicodeText, "CF_UNICODETEXT"},
    {kCfHdrop, "CF_HDROP"},
    {kCfLocale, "CF_LOCALE"},
    {kCfDibV5, "CF_DIBV5"},
}};

class FormatRegistry {
  public:
    std::uint32_t id_of(std::string_view name)
    {
        std::lock_guard lock(mutex_);
        const auto found = ids_.find(std::string(name));
        if (found != ids_.end()) {
            return found->second;
        }
        const std::uint32_t id = kFirstRegisteredFormat + static_cast<std::uint32_t>(names_.size());
        names_.emplace_back(name);
        ids_.emplace(std::string(name), id);
        return id;
    }

    std::optional<std::string> name_of(std::uint32_t id)
    {
        std::lock_guard lock(mutex_);
        if (id < kFirstRegisteredFormat || id - kFirstRegisteredFormat >= names_.size()) {
            return std::nullopt;
        }
        return names_[id - kFirstRegisteredFormat];
    }

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<std::string> names_;
};

FormatRegistry& registry()
{
    static FormatRegistry instance;
    return instance;
}

std::uint32_t read_u32(const std::uint8_t* data)
{
    return static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
           static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
}

void append_u32(Bytes& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

void append_units(Bytes& out, std::u16string_view units)
{
    out.reserve(out.size() + units.size() * 2);
    for (const char16_t unit : units) {
        out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        out.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
}

std::u16string utf16_of(std::string_view text)
{
    std::u16string units;
    const std::string valid = lossy_utf8(text);
    units.reserve(valid.size());
    std::size_t pos = 0;
    while (pos < valid.size()) {
        const char32_t cp = engine::next_code_point(valid, pos);
        if (cp >= 0x10000) {
            units.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
            units.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
        } else {
            units.push_back(static_cast<char16_t>(cp));
        }
    }
    return units;
}

std::u16string units_of(const std::uint8_t* data, std::size_t size)
{
    std::u16string units;
    units.reserve(size / 2);
    for (std::size_t k = 0; k + 1 < size; k += 2) {
        units.push_back(static_cast<char16_t>(data[k] | data[k + 1] << 8));
    }
    return units;
}

// The length of the UTF-8 sequence at text[pos], or 0 when it is not a valid one.
std::size_t valid_sequence(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    std::size_t length = 0;
    if (lead < 0x80) {
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    return engine::is_valid_utf8(text.substr(pos, length)) ? length : 0;
}

} // namespace

std::uint32_t register_format(std::string_view name)
{
    if (name.empty()) {
        return 0;
    }
    for (const FixedFormat& fixed : kFixedFormats) {
        if (fixed.name == name) {
            return fixed.id;
        }
    }
    return registry().id_of(name);
}

std::string format_name(std::uint32_t id)
{
    for (const FixedFormat& fixed : kFixedFormats) {
        if (fixed.id == id) {
            return std::string(fixed.name);
        }
    }
    if (auto name = registry().name_of(id)) {
        return *name;
    }
    return "UNKNOWN_" + std::to_string(id);
}

std::u16string utf16_nul(std::string_view text)
{
    std::u16string units = utf16_of(text);
    units.push_back(0);
    return units;
}

std::string utf16_to_utf8(std::u16string_view units)
{
    std::string out;
    out.reserve(units.size());
    for (std::size_t k = 0; k < units.size(); ++k) {
        const char16_t unit = units[k];
        if (unit >= 0xD800 && unit <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
            units[k + 1] <= 0xDFFF) {
            engine::append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[k + 1] - 0xDC00));
            ++k;
        } else if (unit >= 0xD800 && unit <= 0xDFFF) {
            engine::append_utf8(out, 0xFFFD);
        } else {
            engine::append_utf8(out, unit);
        }
    }
    return out;
}

void append_utf16le(Bytes& out, char32_t cp)
{
    const auto unit = [&out](char32_t value) {
        out.push_back(static_cast<std::uint8_t>(value & 0xFF));
        out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    if (cp >= 0x10000) {
        unit(0xD800 + ((cp - 0x10000) >> 10));
        unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        unit(cp);
    }
}

std::uint64_t unicode_text_size(std::string_view bytes)
{
    std::uint64_t units = 1;
    if (engine::is_valid_utf8(bytes)) {
        // Each lead byte starts a code point; those of four bytes take a surrogate pair.
        for (const char c : bytes) {
            const auto byte = static_cast<unsigned char>(c);
            units += (byte & 0xC0) != 0x80 ? 1 : 0;
            units += byte >= 0xF0 ? 1 : 0;
        }
        return units * 2;
    }
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = valid_sequence(bytes, pos);
        units += length == 4 ? 2 : 1;
        pos += length == 0 ? 1 : length;
    }
    return units * 2;
}

Bytes unicode_text_bytes(std::string_view text)
{
    Bytes out;
    append_units(out, utf16_nul(text));
    return out;
}

std::string unicode_text_of(const std::uint8_t* data, std::size_t size)
{
    std::u16string units = units_of(data, size);
    // The terminator ends the text, not a NUL within it: a text that holds one is kept whole.
    while (!units.empty() && units.back() == 0) {
        units.pop_back();
    }
    return utf16_to_utf8(units);
}

std::string lossy_utf8(std::string_view bytes)
{
    if (engine::is_valid_utf8(bytes)) {
        return std::string(bytes);
    }
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t length = valid_sequence(bytes, pos);
        if (length == 0) {
            engine::append_utf8(out, 0xFFFD);
            ++pos;
            continue;
        }
        out.append(bytes.substr(pos, length));
        pos += length;
    }
    return out;
}

namespace {

// A name with a lone surrogate would come out with a replacement character in its place.
bool has_lone_surrogate(std::u16string_view units)
{
    for (std::size_t k = 0; k < units.size(); ++k) {
        const bool high = units[k] >= 0xD800 && units[k] <= 0xDBFF;
        if (high && k + 1 < units.size() && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) {
            ++k;
        } else if (high || (units[k] >= 0xDC00 && units[k] <= 0xDFFF)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool is_file_list_path(std::string_view path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos &&
           engine::is_valid_utf8(path);
}

std::vector<std::string> parse_hdrop(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> paths;
    if (size < 20) {
        return paths;
    }
    const std::uint32_t offset = read_u32(data);
    if (offset > size) {
        return paths;
    }
    const bool wide = read_u32(data + 16) != 0;
    if (wide) {
        const std::u16string units = units_of(data + offset, size - offset);
        std::size_t start = 0;
        while (start < units.size()) {
            std::size_t end = units.find(char16_t(0), start);
            if (end == std::u16string::npos) {
                end = units.size();
            }
            if (end == start) {
                break;
            }
            const std::u16string_view name = std::u16string_view(units).substr(start, end - start);
            std::string path = utf16_to_utf8(name);
            if (!has_lone_surrogate(name) && is_file_list_path(path)) {
                paths.push_back(std::move(path));
            }
            start = end + 1;
        }
        return paths;
    }
    // Narrow names: the system code page here is UTF-8.
    const std::string_view names(reinterpret_cast<const char*>(data + offset), size - offset);
    std::size_t start = 0;
    while (start < names.size()) {
        std::size_t end = names.find('\0', start);
        if (end == std::string_view::npos) {
            end = names.size();
        }
        if (end == start) {
            break;
        }
        const std::string_view name = names.substr(start, end - start);
        if (is_file_list_path(name)) {
            paths.emplace_back(name);
        }
        start = end + 1;
    }
    return paths;
}

Bytes build_hdrop(const std::vector<std::string>& paths)
{
    Bytes out;
    append_u32(out, 20);
    append_u32(out, 0);
    append_u32(out, 0);
    append_u32(out, 0);
    append_u32(out, 1);
    for (const std::string& path : paths) {
        append_units(out, utf16_nul(path));
    }
    append_units(out, std::u16string(1, char16_t(0)));
    return out;
}

} // namespace velqa::clipboard_store
