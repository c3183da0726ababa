/*
 * Builds an animated GIF in memory in which a bar moves from the left edge to the right one over a
 * plain background. Each frame is drawn as palette indices, turned into 3-bit LZW codes, packed
 * into bytes and cut into length-prefixed blocks. The header, palette and optional loop block come
 * once, before the frames.
 */
#include "tests/pin/content/gif_fixture.h"

#include <QFile>

#include <cstdint>
#include <vector>

namespace velqa::test {

namespace {

// Four colours: background, bar, bar edge, unused.
constexpr uint8_t PALETTE[4][3] = {{0xf4, 0xf6, 0xfa}, {0x2f, 0x6f, 0xd0}, {0xe6, 0x7e, 0x22}, {0, 0, 0}};
// These three belong together: 2-bit pixels take codes 0 to 3, so clear is 4, end is 5 and codes
// start 3 bits wide, the width BitWriter has built in.
constexpr int MIN_CODE_SIZE = 2;
constexpr int CLEAR = 4;
constexpr int END = 5;

// Low byte first, as GIF stores its numbers: 300 becomes 0x2c 0x01.
void put16(QByteArray& out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

class BitWriter {
  public:
    // Fills each byte from its lowest bit, and a code may straddle two bytes: 4, 0, 1 give 0x44,
    // with the last bit of the 1 opening the next byte.
    void put(int code)
    {
        for (int bit = 0; bit < 3; ++bit) {
            if (code & (1 << bit))
                current_ |= uint8_t(1u << used_);
            if (++used_ == 8)
                flush_byte();
        }
    }
    // Pads the last byte with zero bits, so it must come after the final code.
    std::vector<uint8_t> finish()
    {
        if (used_ > 0)
            flush_byte();
        return bytes_;
    }

  private:
    void flush_byte()
    {
        bytes_.push_back(current_);
        current_ = 0;
        used_ = 0;
    }
    std::vector<uint8_t> bytes_;
    uint8_t current_ = 0;
    int used_ = 0;
};

// Literal codes only, with a clear code before every two pixels: the code width stays 3 bits, so
// no dictionary is needed to write a valid stream.
QByteArray lzw_stream(const std::vector<uint8_t>& pixels)
{
    BitWriter bits;
    for (size_t i = 0; i < pixels.size(); ++i) {
        // The second pixel after a clear adds entry 6 to a decoder's table; clearing then keeps it
        // from growing to where codes widen to 4 bits.
        if (i % 2 == 0)
            bits.put(CLEAR);
        bits.put(pixels[i]);
    }
    bits.put(END);
    const std::vector<uint8_t> data = bits.finish();
    QByteArray out;
    out.append(char(MIN_CODE_SIZE));
    // A block's length is a single byte, so 600 bytes go out as 255, 255 and 90; the zero length
    // after the loop ends the data.
    for (size_t at = 0; at < data.size(); at += 255) {
        const size_t length = std::min<size_t>(255, data.size() - at);
        out.append(char(length));
        out.append(reinterpret_cast<const char*>(data.data() + at), qsizetype(length));
    }
    out.append(char(0));
    return out;
}

std::vector<uint8_t> frame_pixels(const GifSpec& spec, int frame)
{
    const int w = spec.size.width();
    const int h = spec.size.height();
    const int bar = std::max(2, w / (spec.frames + 1));
    // Spreads the bar's travel so the last frame touches the right edge: width 100 and 4 frames
    // give a bar of 20 at 0, 26, 53 and 80. The max keeps a single frame from dividing by zero.
    const int left = frame * (w - bar) / std::max(1, spec.frames - 1);
    std::vector<uint8_t> pixels(size_t(w) * size_t(h), 0);
    for (int y = h / 4; y < h - h / 4; ++y)
        for (int x = left; x < left + bar && x < w; ++x)
            pixels[size_t(y) * size_t(w) + size_t(x)] = (x == left || x == left + bar - 1) ? 2 : 1;
    return pixels;
}

} // namespace

QByteArray make_gif(const GifSpec& spec)
{
    QByteArray out("GIF89a");
    put16(out, spec.size.width());
    put16(out, spec.size.height());
    out.append(char(0xf1)); // global colour table of 4 entries
    out.append(char(0));
    out.append(char(0));
    for (const auto& colour : PALETTE)
        out.append(reinterpret_cast<const char*>(colour), 3);
    if (spec.loops) {
        out.append("\x21\xff\x0bNETSCAPE2.0\x03\x01", 16);
        put16(out, *spec.loops);
        out.append(char(0));
    }
    for (int frame = 0; frame < spec.frames; ++frame) {
        // Each frame repaints the full canvas, background included, so the previous bar is
        // overwritten.
        out.append("\x21\xf9\x04\x04", 4); // graphic control: leave the frame in place
        put16(out, spec.delay_cs);
        out.append(char(0));
        out.append(char(0));
        out.append(char(0x2c));
        put16(out, 0);
        put16(out, 0);
        put16(out, spec.size.width());
        put16(out, spec.size.height());
        out.append(char(0));
        out.append(lzw_stream(frame_pixels(spec, frame)));
    }
    out.append(char(0x3b));
    return out;
}

bool write_gif(const QString& path, const GifSpec& spec)
{
    QFile file(path);
    const QByteArray bytes = make_gif(spec);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace velqa::test
