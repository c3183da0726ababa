#include "neuquant.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velqa::gif_engine {

namespace {

constexpr int kCycles = 100;
constexpr double kBeta = 1.0 / 1024.0;
constexpr double kGamma = 1024.0;
constexpr double kRadiusDecrease = 30.0;
constexpr std::size_t kPrimes[] = {499, 491, 487, 503};
constexpr std::size_t kCacheSize = std::size_t{1} << 24;

double distance(const std::array<double, 4>& n, const double* p)
{
    return std::abs(n[0] - p[0]) + std::abs(n[1] - p[1]) + std::abs(n[2] - p[2]) + std::abs(n[3] - p[3]);
}

} // namespace

NeuQuant::NeuQuant(const std::uint8_t* rgba, std::size_t length, int sample_factor, int colours)
{
    const int size = std::clamp(colours, 4, 256);
    network_.resize(static_cast<std::size_t>(size));
    bias_.assign(network_.size(), 0.0);
    freq_.assign(network_.size(), 1.0 / size);
    for (int i = 0; i < size; ++i) {
        const double v = 256.0 * i / size;
        network_[static_cast<std::size_t>(i)] = {v, v, v, v};
    }
    const std::size_t pixels = rgba == nullptr ? 0 : length / 4;
    if (pixels > 0)
        learn(rgba, pixels, std::clamp(sample_factor, 1, 30));
    palette_.resize(network_.size());
    for (std::size_t i = 0; i < network_.size(); ++i)
        for (int c = 0; c < 4; ++c)
            palette_[i][static_cast<std::size_t>(c)] =
                static_cast<std::uint8_t>(std::clamp(std::lround(network_[i][static_cast<std::size_t>(c)]), 0L, 255L));
    build_lookup();
}

void NeuQuant::learn(const std::uint8_t* rgba, std::size_t pixels, int sample_factor)
{
    const int size = static_cast<int>(network_.size());
    if (pixels < kPrimes[3])
        sample_factor = 1;
    const std::size_t sample_pixels = std::max<std::size_t>(1, pixels / static_cast<std::size_t>(sample_factor));
    const double alpha_decrease = 30.0 + (sample_factor - 1) / 3;
    const std::size_t delta = std::max<std::size_t>(1, sample_pixels / kCycles);
    std::size_t step = 1;
    if (pixels >= kPrimes[3]) {
        step = kPrimes[3];
        for (const std::size_t prime : kPrimes)
            if (pixels % prime != 0) {
                step = prime;
                break;
            }
    }
    double alpha = 1.0;
    double radius = size >> 3;
    int rad = static_cast<int>(radius);
    if (rad <= 1)
        rad = 0;

    std::size_t position = 0;
    for (std::size_t i = 0; i < sample_pixels;) {
        const std::uint8_t* px = rgba + position * 4;
        const double p[4] = {double(px[0]), double(px[1]), double(px[2]), double(px[3])};

        // The contest: the closest entry moves; its frequency bias keeps entries from starving.
        double best = 1e300, best_biased = 1e300;
        int best_index = 0, best_biased_index = 0;
        for (int n = 0; n < size; ++n) {
            const auto un = static_cast<std::size_t>(n);
            const double d = distance(network_[un], p);
            if (d < best)
                best = d, best_index = n;
            const double biased = d - bias_[un];
            if (biased < best_biased)
                best_biased = biased, best_biased_index = n;
            const double beta_freq = freq_[un] * kBeta;
            freq_[un] -= beta_freq;
            bias_[un] += beta_freq * kGamma;
        }
        freq_[static_cast<std::size_t>(best_index)] += kBeta;
        bias_[static_cast<std::size_t>(best_index)] -= kBeta * kGamma;

        const int j = best_biased_index;
        auto pull = [&](int n, double amount) {
            auto& entry = network_[static_cast<std::size_t>(n)];
            for (int c = 0; c < 4; ++c)
                entry[static_cast<std::size_t>(c)] -= amount * (entry[static_cast<std::size_t>(c)] - p[c]);
        };
        pull(j, alpha);
        if (rad > 0) {
            const double rr = double(rad) * rad;
            for (int k = 1; k < rad; ++k) {
                const double amount = alpha * (rr - double(k) * k) / rr;
                if (j - k >= 0)
                    pull(j - k, amount);
                if (j + k < size)
                    pull(j + k, amount);
            }
        }

        position = (position + step) % pixels;
        ++i;
        if (i % delta == 0) {
            alpha -= alpha / alpha_decrease;
            radius -= radius / kRadiusDecrease;
            rad = static_cast<int>(radius);
            if (rad <= 1)
                rad = 0;
        }
    }
}

void NeuQuant::build_lookup()
{
    by_green_.resize(palette_.size());
    for (std::size_t i = 0; i < palette_.size(); ++i)
        by_green_[i] = static_cast<int>(i);
    std::stable_sort(by_green_.begin(), by_green_.end(),
                     [&](int a, int b) { return palette_[std::size_t(a)][1] < palette_[std::size_t(b)][1]; });
    std::size_t position = 0;
    for (int g = 0; g < 256; ++g) {
        while (position < by_green_.size() && palette_[std::size_t(by_green_[position])][1] < g)
            ++position;
        green_start_[std::size_t(g)] = static_cast<int>(position);
    }
    cache_ = std::make_unique<std::atomic<std::uint8_t>[]>(kCacheSize);
}

int NeuQuant::search(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const
{
    int best = 1 << 30;
    int best_index = 0;
    const int count = static_cast<int>(by_green_.size());
    auto consider = [&](int position) {
        const int n = by_green_[std::size_t(position)];
        const auto& c = palette_[std::size_t(n)];
        const int d = std::abs(c[0] - r) + std::abs(c[1] - g) + std::abs(c[2] - b) + std::abs(c[3] - a);
        // Ties go to the lower network index, so that the answer does not depend on the walk.
        if (d < best || (d == best && n < best_index))
            best = d, best_index = n;
    };
    // Walk outwards from the entry of equal green: once green alone is as far as the best, stop.
    int up = green_start_[g];
    int down = up - 1;
    while (up < count || down >= 0) {
        if (up < count) {
            if (palette_[std::size_t(by_green_[std::size_t(up)])][1] - g > best)
                up = count;
            else
                consider(up++);
        }
        if (down >= 0) {
            if (g - palette_[std::size_t(by_green_[std::size_t(down)])][1] > best)
                down = -1;
            else
                consider(down--);
        }
    }
    return best_index;
}

int NeuQuant::nearest_index(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) const
{
    if (a != 255)
        return search(r, g, b, a);
    const std::size_t key = (std::size_t{r} << 16) | (std::size_t{g} << 8) | b;
    const std::uint8_t known = cache_[key].load(std::memory_order_relaxed);
    if (known != 0)
        return known - 1;
    const int index = search(r, g, b, a);
    if (index < 255)
        cache_[key].store(static_cast<std::uint8_t>(index + 1), std::memory_order_relaxed);
    return index;
}

} // namespace velqa::gif_engine
