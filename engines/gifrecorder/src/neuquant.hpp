// A NeuQuant colour quantiser: a one-dimensional self-organising network of RGBA colours trained
// on a pixel sample, and the nearest-colour lookup of the trained network. The lookup may be called
// from many threads at once; it remembers the answers for opaque colours.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velqa::gif_engine {

class NeuQuant {
  public:
    // rgba: 4 bytes per sampled pixel; sample_factor 1 (every pixel) to 30; colours 4 to 256.
    NeuQuant(const std::uint8_t* rgba, std::size_t length, int sample_factor, int colours);

    int colours() const { return static_cast<int>(palette_.size()); }
    // R, G, B, A of network entry i.
    const std::array<std::uint8_t, 4>& colour(int i) const { return palette_[static_cast<std::size_t>(i)]; }
    // The network index of the colour nearest to the pixel (sum of absolute channel differences).
    int nearest_index(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;

  private:
    void learn(const std::uint8_t* rgba, std::size_t pixels, int sample_factor);
    void build_lookup();
    int search(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const;

    std::vector<std::array<double, 4>> network_;
    std::vector<double> bias_;
    std::vector<double> freq_;
    std::vector<std::array<std::uint8_t, 4>> palette_;
    std::vector<int> by_green_;                          // entries sorted by green
    std::array<int, 256> green_start_{};                 // first position in by_green_ with green >= g
    std::unique_ptr<std::atomic<std::uint8_t>[]> cache_; // 24-bit RGB -> index + 1, 0 unknown
};

} // namespace velqa::gif_engine
