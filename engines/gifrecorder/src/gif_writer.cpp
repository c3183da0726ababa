#include "gif_writer.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace velqa::gif_engine {

namespace {

constexpr std::size_t kWriteBuffer = 256 * 1024;
constexpr int kMaxCodeBits = 12;
constexpr unsigned kTableSlots = 1u << 13; // open addressing over (prefix, byte) pairs

void put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// Packs codes least significant bit first into 255-byte sub-blocks.
class CodePacker {
  public:
    explicit CodePacker(std::vector<std::uint8_t>& out) : out_(out) {}

    void put(unsigned code, int bits)
    {
        accumulator_ |= static_cast<std::uint64_t>(code) << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            byte(static_cast<std::uint8_t>(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            filled_ -= 8;
        }
    }

    void finish()
    {
        if (filled_ > 0)
            byte(static_cast<std::uint8_t>(accumulator_ & 0xFF));
        flush_block();
        out_.push_back(0);
    }

  private:
    void byte(std::uint8_t value)
    {
        block_[block_size_++] = value;
        if (block_size_ == 255)
            flush_block();
    }
    void flush_block()
    {
        if (block_size_ == 0)
            return;
        out_.push_back(static_cast<std::uint8_t>(block_size_));
        out_.insert(out_.end(), block_, block_ + block_size_);
        block_size_ = 0;
    }

    std::vector<std::uint8_t>& out_;
    std::uint64_t accumulator_ = 0;
    int filled_ = 0;
    std::uint8_t block_[255] = {};
    std::size_t block_size_ = 0;
};

// The string table as a hash of (prefix code, next index) -> code; a generation stamp empties it.
class StringTable {
  public:
    StringTable() : keys_(kTableSlots), codes_(kTableSlots), stamps_(kTableSlots, 0) {}
    void reset() { ++generation_; }
    int find(unsigned prefix, unsigned next) const
    {
        for (unsigned slot = hash(prefix, next);; slot = (slot + 1) & (kTableSlots - 1)) {
            if (stamps_[slot] != generation_)
                return -1;
            if (keys_[slot] == key(prefix, next))
                return codes_[slot];
        }
    }
    void add(unsigned prefix, unsigned next, unsigned code)
    {
        unsigned slot = hash(prefix, next);
        while (stamps_[slot] == generation_)
            slot = (slot + 1) & (kTableSlots - 1);
        stamps_[slot] = generation_;
        keys_[slot] = key(prefix, next);
        codes_[slot] = static_cast<std::uint16_t>(code);
    }

  private:
    static std::uint32_t key(unsigned prefix, unsigned next) { return (prefix << 8) | next; }
    static unsigned hash(unsigned prefix, unsigned next)
    {
        return ((prefix * 2654435761u) ^ (next * 40503u)) >> 19 & (kTableSlots - 1);
    }
    std::vector<std::uint32_t> keys_;
    std::vector<std::uint16_t> codes_;
    std::vector<std::uint32_t> stamps_;
    std::uint32_t generation_ = 1;
};

int minimum_code_size(const std::uint8_t* indices, std::size_t count)
{
    const std::uint8_t largest = count == 0 ? 0 : *std::max_element(indices, indices + count);
    int bits = 2;
    while ((1u << bits) <= largest)
        ++bits;
    return bits;
}

} // namespace

std::vector<std::uint8_t> lzw_image_data(const std::uint8_t* indices, std::size_t count)
{
    const int min_bits = minimum_code_size(indices, count);
    const unsigned clear = 1u << min_bits;
    const unsigned end = clear + 1;
    std::vector<std::uint8_t> out;
    out.reserve(count / 2 + 16);
    out.push_back(static_cast<std::uint8_t>(min_bits));
    CodePacker packer(out);
    StringTable table;
    int bits = min_bits + 1;
    unsigned next_code = clear + 2;
    packer.put(clear, bits);
    if (count == 0) {
        packer.put(end, bits);
        packer.finish();
        return out;
    }
    unsigned prefix = indices[0];
    for (std::size_t i = 1; i < count; ++i) {
        const unsigned symbol = indices[i];
        const int found = table.find(prefix, symbol);
        if (found >= 0) {
            prefix = static_cast<unsigned>(found);
            continue;
        }
        packer.put(prefix, bits);
        if (next_code < (1u << kMaxCodeBits)) {
            table.add(prefix, symbol, next_code++);
            // The decoder adds its entry one code later: widen once it can need the new top code.
            if (next_code > (1u << bits) && bits < kMaxCodeBits)
                ++bits;
        } else {
            packer.put(clear, bits);
            table.reset();
            bits = min_bits + 1;
            next_code = clear + 2;
        }
        prefix = symbol;
    }
    packer.put(prefix, bits);
    packer.put(end, bits);
    packer.finish();
    return out;
}

GifWriter::~GifWriter()
{
    finish();
}

std::string GifWriter::create(const std::string& path)
{
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr)
        return std::strerror(errno);
    buffer_.resize(kWriteBuffer);
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
    return {};
}

std::string GifWriter::put(const void* bytes, std::size_t size)
{
    if (file_ == nullptr)
        return "file not open";
    if (std::fwrite(bytes, 1, size, file_) != size)
        return std::strerror(errno);
    return {};
}

std::string GifWriter::write_header(std::uint16_t width, std::uint16_t height, const std::uint8_t (&palette)[768])
{
    std::vector<std::uint8_t> head = {'G', 'I', 'F', '8', '9', 'a'};
    put16(head, width);
    put16(head, height);
    head.insert(head.end(), {0xF7, 0x00, 0x00});
    head.insert(head.end(), palette, palette + 768);
    return put(head.data(), head.size());
}

std::string GifWriter::write_loop(std::uint16_t loop_count)
{
    std::vector<std::uint8_t> ext = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S',  'C',
                                     'A',  'P',  'E',  '2', '.', '0', 0x03, 0x01};
    put16(ext, loop_count);
    ext.push_back(0x00);
    return put(ext.data(), ext.size());
}

std::string GifWriter::write_frame(const GifImage& image, std::uint16_t delay)
{
    std::vector<std::uint8_t> out = {0x21, 0xF9, 0x04, 0x05};
    put16(out, delay);
    out.insert(out.end(), {0x00, 0x00, 0x2C});
    put16(out, image.left);
    put16(out, image.top);
    put16(out, image.width);
    put16(out, image.height);
    out.push_back(0x00);
    const auto data = lzw_image_data(image.indices, std::size_t{image.width} * image.height);
    out.insert(out.end(), data.begin(), data.end());
    return put(out.data(), out.size());
}

std::string GifWriter::finish()
{
    if (file_ == nullptr)
        return {};
    const std::uint8_t trailer = 0x3B;
    std::string failure = put(&trailer, 1);
    if (std::fclose(file_) != 0 && failure.empty())
        failure = std::strerror(errno);
    file_ = nullptr;
    return failure;
}

} // namespace velqa::gif_engine
