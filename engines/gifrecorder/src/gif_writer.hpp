// A GIF89a file written frame by frame: header, one global colour table, the NETSCAPE2.0 loop
// extension, frames of palette indices (LZW-compressed) and the trailer, through a 256 KiB buffer.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace velqa::gif_engine {

struct GifImage {
    std::uint16_t left = 0;
    std::uint16_t top = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    const std::uint8_t* indices = nullptr; // width x height, row-major
};

// The LZW code stream of one image: the minimum code size byte, sub-blocks, the terminator.
std::vector<std::uint8_t> lzw_image_data(const std::uint8_t* indices, std::size_t count);

class GifWriter {
  public:
    GifWriter() = default;
    ~GifWriter(); // writes the trailer and closes the file when one is open
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Each step returns an empty text on success, else the cause.
    std::string create(const std::string& path);
    std::string write_header(std::uint16_t width, std::uint16_t height, const std::uint8_t (&palette)[768]);
    std::string write_loop(std::uint16_t loop_count);
    // Disposal "do not dispose", transparent index 0, no local table, not interlaced.
    std::string write_frame(const GifImage& image, std::uint16_t delay);
    // Trailer, flush, close; the result of the flush is the caller's to ignore.
    std::string finish();

  private:
    std::string put(const void* bytes, std::size_t size);

    std::FILE* file_ = nullptr;
    std::vector<char> buffer_;
};

} // namespace velqa::gif_engine
