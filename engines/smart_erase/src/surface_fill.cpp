// Smooth-surface fill: one plane per colour channel, fitted robustly to the ring around the hole.
#include "grid_level.hpp"

#include <cmath>

namespace velqa::smart_erase {

namespace {

// One plain least-squares solve, then four that weight each sample by its distance from the
// previous plane.
constexpr int kSolves = 5;
constexpr std::size_t kMinRing = 12;
// A ring cell is an inlier when its squared residual is below 4 levels, squared, on the 0..1 scale.
constexpr double kInlierSq = 16.0 / 65025.0;
// Limit on the inliers' mean squared residual, summed over the channels: about 2.4 levels root
// mean square.
constexpr double kMeanSqLimit = 6.0 / 65025.0;

// For each channel the colour is a + b * u + c * v, on the 0..1 scale.
struct Plane {
    double coef[3][3]; // [channel][a, b, c]
    double at(int k, double u, double v) const { return coef[k][0] + coef[k][1] * u + coef[k][2] * v; }
};

struct RingSample {
    double u, v;
    double c[3];
};

// Summed over the three channels, so a cell is weighted or rejected as a whole.
double residual_sq(const Plane& plane, const RingSample& s)
{
    double sum = 0.0;
    for (int k = 0; k < 3; ++k) {
        const double r = plane.at(k, s.u, s.v) - s.c[k];
        sum += r * r;
    }
    return sum;
}

// Gaussian elimination with partial pivoting on [normal | three right-hand sides].
bool solve(double m[3][6], Plane& plane)
{
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 3; ++row) {
            if (std::fabs(m[row][col]) > std::fabs(m[pivot][col]))
                pivot = row;
        }
        // No usable pivot means the samples do not fix a plane, as when all ring cells lie in one
        // column and u is constant.
        if (std::fabs(m[pivot][col]) < 1e-12)
            return false;
        if (pivot != col) {
            for (int j = 0; j < 6; ++j)
                std::swap(m[col][j], m[pivot][j]);
        }
        for (int row = col + 1; row < 3; ++row) {
            const double factor = m[row][col] / m[col][col];
            for (int j = col; j < 6; ++j)
                m[row][j] -= factor * m[col][j];
        }
    }
    // Back substitution from the last coefficient to the first, each using those already found.
    for (int k = 0; k < 3; ++k) {
        for (int row = 2; row >= 0; --row) {
            double value = m[row][3 + k];
            for (int j = row + 1; j < 3; ++j)
                value -= m[row][j] * plane.coef[k][j];
            plane.coef[k][row] = value / m[row][row];
        }
    }
    return true;
}

} // namespace

// Fits the planes by repeated weighted least squares and gives up unless nearly the whole ring
// agrees with them.
std::optional<std::vector<Colour>> fit_surface(const GridLevel& grid, const CellList& ring, const CancelCheck& cancel)
{
    if (ring.size() < kMinRing)
        return std::nullopt;
    const HoleBox box = hole_box(grid);
    if (box.empty())
        return std::nullopt;
    const double bw = static_cast<double>(box.x1 - box.x0);
    const double bh = static_cast<double>(box.y1 - box.y0);
    // Positions are scaled to the hole box, which keeps the matrix entries of similar size.
    // Converting before subtracting matters, as ring cells left of the box have negative u: x = 8
    // in a box from 10 to 30 gives -0.1.
    const auto u_of = [&](std::size_t x) { return (static_cast<double>(x) - static_cast<double>(box.x0)) / bw; };
    const auto v_of = [&](std::size_t y) { return (static_cast<double>(y) - static_cast<double>(box.y0)) / bh; };

    std::vector<RingSample> samples;
    samples.reserve(ring.size());
    for (const std::size_t cell : ring) {
        const Colour& c = grid.colours[cell];
        samples.push_back(
            {u_of(cell % grid.width), v_of(cell / grid.width), {c[0] / 255.0, c[1] / 255.0, c[2] / 255.0}});
    }

    Plane plane{};
    for (int pass = 0; pass < kSolves; ++pass) {
        cancel.poll();
        // Rebuilt from zero on every pass, since solve overwrites it.
        double m[3][6] = {};
        for (const RingSample& s : samples) {
            double w = 1.0;
            // Full weight up to 0.008, about 2 levels; beyond that it falls with distance, so a
            // cell 20 levels off counts about a tenth. The floor avoids dividing by zero on an
            // exact fit.
            if (pass > 0)
                w = std::min(1.0, 0.008 / std::max(std::sqrt(residual_sq(plane, s)), 1e-8));
            const double basis[3] = {1.0, s.u, s.v};
            for (int i = 0; i < 3; ++i) {
                for (int j = 0; j < 3; ++j)
                    m[i][j] += w * basis[i] * basis[j];
                for (int k = 0; k < 3; ++k)
                    m[i][3 + k] += w * basis[i] * s.c[k];
            }
        }
        if (!solve(m, plane))
            return std::nullopt;
    }

    std::size_t inliers = 0;
    double inlier_sum = 0.0;
    for (const RingSample& s : samples) {
        const double e = residual_sq(plane, s);
        if (e < kInlierSq) {
            ++inliers;
            inlier_sum += e;
        }
    }
    const double m = static_cast<double>(inliers);
    // At least 97 percent must be inliers: a ring of 12 allows no outlier, and one of 34 is the
    // smallest to allow one. Multiplying the limit by the count needs no division.
    if (inliers * 100 < samples.size() * 97 || inlier_sum > m * kMeanSqLimit)
        return std::nullopt;

    // Only hole cells are replaced. Values may leave 0..255 here; to_byte clamps them at
    // write-back.
    std::vector<Colour> out(grid.colours.begin(), grid.colours.end());
    for (std::size_t i = 0; i < grid.size(); ++i) {
        if (grid.hole[i] == 0)
            continue;
        const double u = u_of(i % grid.width), v = v_of(i / grid.width);
        for (int k = 0; k < 3; ++k)
            out[i][k] = static_cast<float>(plane.at(k, u, v) * 255.0);
    }
    return out;
}

} // namespace velqa::smart_erase
