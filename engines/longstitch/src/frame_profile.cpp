/*
 * Reduces a frame to block values on a sample of its rows and scores how well those rows agree
 * with image rows at a given offset. build_frame_profile picks the rows worth comparing and their
 * medians, and the scoring functions read that profile without changing it. Each scoring call
 * first clips the frame to the image with overlap_of, then runs one shared loop in its AVX2 or
 * baseline form. similarity and matched_rows add up row distances, while fit and fit_onward count
 * single blocks that differ under a mask. fit_capacity has to run before fit_onward, on the same
 * frame and masks; its result serves every offset.
 */
#include "frame_profile.hpp"

#include "engine_parallel.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

// Upper limit on the rows sampled from a frame. The step between samples is rounded up, so 1000
// rows give a step of 4 and 250 samples, and a range of 256 rows or fewer is sampled whole.
constexpr std::size_t kSampledRows = 256;
// A sampled row is kept when its largest and smallest block differ by more than this. A flatter
// row would agree with many places and say little about the offset.
constexpr std::uint32_t kInformativeSpread = 48;
// Serves two tests in row_fit: how far a block must lie from its row's median to count as content,
// and how far two blocks must lie apart to count as mismatched. A difference of exactly 96 passes
// neither.
constexpr std::uint32_t kBlockDifference = 96;
// Largest scaled row distance that still counts as a match, the limit itself included. The early
// exit in similarity_over tests against the same value, which keeps its counts exact.
constexpr float kMatchedRowDifference = 2.0f;
constexpr std::size_t kMedianGrain = 64;

// Block values are at most 6120, so a difference of two fits 16 bits: the per-block loops below
// run in 16-bit lanes, twice as many per vector instruction as 32-bit ones, and the compiler
// vectorises them without branches.
std::int16_t gap(std::int16_t a, std::int16_t b)
{
    const auto d = static_cast<std::int16_t>(a - b);
    return static_cast<std::int16_t>(d < 0 ? -d : d);
}

struct BlockCounts {
    std::uint32_t informative = 0;
    std::uint32_t mismatched = 0;
};

// Frame rows [from, to) of the profile that fall on image rows [lo, hi) at the offset.
struct Overlap {
    std::int64_t from = 0;
    std::int64_t to = 0;
};

// The offset is the image row minus the frame row. With frame rows [100, 900), image rows [0, 500)
// and offset 300, the overlap is frame rows [100, 200), which lie on image rows [400, 500).
std::optional<Overlap> overlap_of(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                  std::size_t least)
{
    const std::int64_t from = std::max<std::int64_t>(static_cast<std::int64_t>(frame.first), image.lo - offset);
    const std::int64_t to = std::min<std::int64_t>(static_cast<std::int64_t>(frame.end), image.hi - offset);
    // Compared as signed numbers, because to lies below from when frame and image do not meet at
    // all; that case is refused even when least is 0.
    if (to - from < static_cast<std::int64_t>(least))
        return std::nullopt;
    return Overlap{from, to};
}

// The scoring loops are built twice, for the baseline and for AVX2, and the one the processor
// runs is chosen once per scored offset: the machines this runs on differ in their instruction
// sets. AVX2 brings no fused multiply-add, so the floating-point sums are the same in both.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define VELQA_STITCH_DISPATCH 1
// Inlining is forced so that each loop body is compiled inside its caller and takes on that
// caller's instruction set. A body left as a separate function would run baseline code even when
// called from an AVX2 wrapper.
#define VELQA_STITCH_INLINE [[gnu::always_inline]] inline
#else
#define VELQA_STITCH_DISPATCH 0
#define VELQA_STITCH_INLINE inline
#endif

VELQA_STITCH_INLINE std::uint64_t row_distance(const BlockValue* f, const BlockValue* i, std::size_t blocks)
{
    std::uint32_t sum = 0; // at most 6120 per block: no row of blocks comes near 2^32
    for (std::size_t k = 0; k < blocks; ++k)
        sum += static_cast<std::uint16_t>(gap(static_cast<std::int16_t>(f[k]), static_cast<std::int16_t>(i[k])));
    return sum;
}

// Blocks of one row pair that are set in the mask and carry content in either row, and of those
// the ones whose values differ.
VELQA_STITCH_INLINE BlockCounts row_fit(const BlockValue* f, const BlockValue* i, const std::uint8_t* mask,
                                        std::size_t blocks, std::uint32_t f_median, std::uint32_t i_median)
{
    constexpr auto limit = static_cast<std::int16_t>(kBlockDifference);
    const auto fm = static_cast<std::int16_t>(f_median);
    const auto im = static_cast<std::int16_t>(i_median);
    BlockCounts total;
    // 16-bit counters per chunk, which cannot overflow within it.
    constexpr std::size_t kChunk = 4096;
    for (std::size_t start = 0; start < blocks; start += kChunk) {
        const std::size_t end = std::min(blocks, start + kChunk);
        std::uint16_t informative = 0;
        std::uint16_t mismatched = 0;
        for (std::size_t k = start; k < end; ++k) {
            const auto a = static_cast<std::int16_t>(f[k]);
            const auto b = static_cast<std::int16_t>(i[k]);
            // Bitwise on purpose: no branch, so the loop stays vectorised.
            const auto content =
                static_cast<std::uint16_t>(static_cast<int>(gap(a, fm) > limit) | static_cast<int>(gap(b, im) > limit));
            // Mismatches are counted only among these blocks, so mismatched can never exceed
            // informative. For example, with both medians at 1000, values 1097 and 1000 are
            // content and a mismatch (97 > 96), while 1096 and 1000 are not counted at all.
            const auto counted = static_cast<std::uint16_t>(content & (mask[k] != 0));
            informative = static_cast<std::uint16_t>(informative + counted);
            mismatched = static_cast<std::uint16_t>(mismatched + (counted & (gap(a, b) > limit)));
        }
        total.informative += informative;
        total.mismatched += mismatched;
    }
    return total;
}

// With give_up, a row's distance is summed a chunk of blocks at a time and the row is left as
// unmatched as soon as the part summed is already too far: the counts stay exact, the mean does
// not, and `complete` is cleared.
template <bool give_up>
VELQA_STITCH_INLINE Similarity similarity_over(const FrameProfile& frame, const ProfiledRows& image,
                                               std::int64_t offset, Overlap overlap, bool* complete = nullptr)
{
    constexpr std::size_t kChunk = 64;
    Similarity s;
    double total = 0.0;
    // The divisor comes from the frame's block limit, not from the number of blocks compared. With
    // a limit of 40 it is 960, so a row matches up to a summed difference of 1920.
    // build_frame_profile refuses a limit of 0, which would make this a division by zero.
    const float scale = static_cast<float>(frame.limit) * 24.0f;
    const std::size_t blocks = std::min(frame.profiles.blocks, image.profiles->blocks);
    for (const std::size_t r : frame.informative) {
        const auto row = static_cast<std::int64_t>(r);
        if (row < overlap.from || row >= overlap.to)
            continue;
        const BlockValue* f = frame.row(r);
        // overlap_of has clipped the rows to the image's range, so the index cannot fall below 0
        // or reach hi - lo.
        const BlockValue* i = image.profiles->row(static_cast<std::size_t>(row + offset - image.lo));
        ++s.compared;
        std::uint64_t sum = 0;
        if constexpr (give_up) {
            bool too_far = false;
            for (std::size_t start = 0; start < blocks && !too_far; start += kChunk) {
                sum += row_distance(f + start, i + start, std::min(kChunk, blocks - start));
                // The sum can only grow from here, so a row past the limit after some chunks is
                // past it as a whole, and leaving early cannot change the matched count.
                too_far = static_cast<float>(sum) / scale > kMatchedRowDifference;
            }
            // A row that crosses the limit in its last chunk ends here too. So `complete` stays
            // set only when every compared row matched; one unmatched row is enough to make the
            // mean unusable.
            if (too_far) {
                *complete = false;
                continue;
            }
        } else {
            sum = row_distance(f, i, blocks);
        }
        const float d = static_cast<float>(sum) / scale;
        if (d <= kMatchedRowDifference)
            ++s.matched;
        total += d;
    }
    // An overlap without informative rows gives 0 here, which looks like a perfect mean; compared
    // tells the two apart.
    s.mean = s.compared == 0 ? 0.0f : static_cast<float>(total / static_cast<double>(s.compared));
    return s;
}

// The fit of the informative rows from partial.next on. With a capacity, it stops once no rows
// left can bring the ratio down to num / den: mismatched * den above num * (informative + what
// the rows left can add).
VELQA_STITCH_INLINE void fit_onward_over(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                                         std::int64_t offset, Overlap overlap, const FitCapacity* capacity,
                                         FitBound bound, PartialFit& partial)
{
    Fit& result = partial.fit;
    // Cross-multiplied in 64 bits to avoid division and rounding. With a bound of 1/4, 30
    // mismatched of 40 informative blocks and 60 still possible, 30 * 4 = 120 exceeds 1 * (40 +
    // 60) = 100, so even 60 agreeing blocks could not save the offset.
    auto beyond = [&](std::size_t next) {
        return capacity != nullptr &&
               std::uint64_t{result.mismatched} * bound.den >
                   std::uint64_t{bound.num} * (std::uint64_t{result.informative} + capacity->rows_from[next]);
    };
    // k is a reference to partial.next, so an early return leaves it at the first row not yet
    // summed. Resuming is right only with the same frame, masks, image and offset, since the sums
    // so far belong to them.
    for (std::size_t& k = partial.next; k < frame.informative.size(); ++k) {
        if (beyond(k))
            return;
        const std::size_t r = frame.informative[k];
        const auto row = static_cast<std::int64_t>(r);
        // The capacity still includes rows skipped here. That makes it too generous, never too
        // small, so an offset may be rejected later than possible but not wrongly.
        if (row < overlap.from || row >= overlap.to)
            continue;
        ++result.rows;
        const std::size_t image_index = static_cast<std::size_t>(row + offset - image.lo);
        const std::vector<std::uint8_t>& mask = masks[r];
        const std::size_t blocks = std::min({frame.profiles.blocks, image.profiles->blocks, mask.size()});
        const BlockCounts counts = row_fit(frame.row(r), image.profiles->row(image_index), mask.data(), blocks,
                                           frame.median(r), (*image.medians)[image_index]);
        result.informative += counts.informative;
        result.mismatched += counts.mismatched;
    }
    // Reached once every row has been taken, without testing the bound after the last one. A
    // complete result can therefore still lie above the bound, and the caller has to check its
    // ratio.
    partial.complete = true;
}

VELQA_STITCH_INLINE Fit fit_over(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                                 std::int64_t offset, Overlap overlap)
{
    PartialFit partial;
    // Without a capacity the bound is never consulted, so the loop runs to the end and the default
    // bound has no effect.
    fit_onward_over(frame, masks, image, offset, overlap, nullptr, {}, partial);
    return partial.fit;
}

#if VELQA_STITCH_DISPATCH
// The avx2 wrappers may be called only after has_avx2() returns true; on a processor without these
// instructions they would fault.
[[gnu::target("avx2")]] Similarity similarity_avx2(const FrameProfile& frame, const ProfiledRows& image,
                                                   std::int64_t offset, Overlap overlap)
{
    return similarity_over<false>(frame, image, offset, overlap);
}

[[gnu::target("avx2")]] Similarity matched_rows_avx2(const FrameProfile& frame, const ProfiledRows& image,
                                                     std::int64_t offset, Overlap overlap, bool* complete)
{
    return similarity_over<true>(frame, image, offset, overlap, complete);
}

[[gnu::target("avx2")]] Fit fit_avx2(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                                     std::int64_t offset, Overlap overlap)
{
    return fit_over(frame, masks, image, offset, overlap);
}

[[gnu::target("avx2")]] void fit_onward_avx2(const FrameProfile& frame, const BlockMasks& masks,
                                             const ProfiledRows& image, std::int64_t offset, Overlap overlap,
                                             const FitCapacity& capacity, FitBound bound, PartialFit& partial)
{
    fit_onward_over(frame, masks, image, offset, overlap, &capacity, bound, partial);
}

bool has_avx2()
{
    // A static local, so the processor is asked once and later calls only read the flag.
    static const bool supported = __builtin_cpu_supports("avx2");
    return supported;
}
#endif

std::string float_text(float value)
{
    char buffer[32];
    // Gives the shortest text that reads back as the same float, such as 0.1 rather than 0.100000.
    // No terminator is written, so the end comes from result.ptr; 32 characters are more than a
    // float needs in this form.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

} // namespace

// Sorts only as far as needed to put the middle element in place. For an even count that is the
// upper of the two middle values: 10, 20, 30, 40 gives 30.
std::vector<std::uint32_t> row_medians(const RowProfiles& profiles, const ProfiledRowList* only)
{
    std::vector<std::uint32_t> medians(profiles.rows, 0);
    // With no blocks there is no middle element to read, so the medians stay 0.
    if (profiles.blocks == 0)
        return medians;
    const std::size_t count = only != nullptr ? only->size() : profiles.rows;
    parallel_for(count, kMedianGrain, [&](std::size_t first, std::size_t end) {
        std::vector<std::uint32_t> sorted;
        for (std::size_t k = first; k < end; ++k) {
            const std::size_t r = only != nullptr ? (*only)[k] : k;
            sorted.assign(profiles.row(r), profiles.row(r) + profiles.blocks);
            const auto middle = sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2);
            std::nth_element(sorted.begin(), middle, sorted.end());
            // Workers write to separate slots without a lock, which holds as long as `only` does
            // not list a row twice.
            medians[r] = *middle;
        }
    });
    return medians;
}

std::optional<FrameProfile> build_frame_profile(std::span<const std::uint8_t> pixels, std::size_t stride,
                                                std::size_t first, std::size_t end, std::uint32_t limit)
{
    if (first >= end || limit == 0)
        return std::nullopt;
    FrameProfile frame;
    frame.first = first;
    frame.end = end;
    frame.limit = limit;
    // Rounded up, and at least 1 because first is below end, so the sampling loop always advances.
    const std::size_t stride_rows = (end - first + kSampledRows - 1) / kSampledRows;
    ProfiledRowList sampled;
    for (std::size_t r = first; r < end; r += stride_rows)
        sampled.push_back(r);
    frame.profiles = frame_row_profiles(pixels, stride, first, end, limit, &sampled);
    ProfiledRowList informative_slots;
    for (const std::size_t r : sampled) {
        // minmax_element on an empty row would give iterators that must not be read. The profile
        // is still returned, with no informative rows.
        if (frame.profiles.blocks == 0)
            break;
        const BlockValue* values = frame.row(r);
        const auto [low, high] = std::minmax_element(values, values + frame.profiles.blocks);
        if (static_cast<std::uint32_t>(*high - *low) > kInformativeSpread) {
            frame.informative.push_back(r);
            // row_medians works on profile indexes, while frame.informative holds frame rows, so
            // the same row is recorded in both numberings.
            informative_slots.push_back(r - first);
        }
    }
    frame.medians = row_medians(frame.profiles, &informative_slots);
    return frame;
}

// Nothing means too little overlap. An overlap that is long enough but holds no informative row
// gives a result with compared at 0 instead.
std::optional<Similarity> similarity(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                     std::size_t least_overlap)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return std::nullopt;
#if VELQA_STITCH_DISPATCH
    if (has_avx2())
        return similarity_avx2(frame, image, offset, *overlap);
#endif
    return similarity_over<false>(frame, image, offset, *overlap);
}

std::optional<CountedSimilarity> matched_rows(const FrameProfile& frame, const ProfiledRows& image, std::int64_t offset,
                                              std::size_t least_overlap)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return std::nullopt;
    CountedSimilarity counted;
#if VELQA_STITCH_DISPATCH
    if (has_avx2()) {
        counted.similarity = matched_rows_avx2(frame, image, offset, *overlap, &counted.complete);
        return counted;
    }
#endif
    counted.similarity = similarity_over<true>(frame, image, offset, *overlap, &counted.complete);
    return counted;
}

// A result may have informative at 0 when no masked block carries content; ratio() would then
// divide 0 by 0, so callers need to look at informative first.
std::optional<Fit> fit(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image,
                       std::int64_t offset, std::size_t least_overlap)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return std::nullopt;
#if VELQA_STITCH_DISPATCH
    if (has_avx2())
        return fit_avx2(frame, masks, image, offset, *overlap);
#endif
    return fit_over(frame, masks, image, offset, *overlap);
}

// image_blocks must not be smaller than the block count of the image rows scored later, or the
// capacity would be too low and fit_onward could give up on a good offset. masks needs an entry
// for every informative row, including those outside a given overlap.
FitCapacity fit_capacity(const FrameProfile& frame, const BlockMasks& masks, std::size_t image_blocks)
{
    FitCapacity capacity;
    capacity.rows_from.assign(frame.informative.size() + 1, 0);
    // Running totals from the back: rows with 5, 3 and 4 masked blocks give 12, 7, 4 and a closing
    // 0, which spares the last row a special case.
    for (std::size_t k = frame.informative.size(); k-- > 0;) {
        const std::vector<std::uint8_t>& mask = masks[frame.informative[k]];
        const std::size_t blocks = std::min({frame.profiles.blocks, image_blocks, mask.size()});
        const auto set = static_cast<std::uint64_t>(std::count_if(
            mask.begin(), mask.begin() + static_cast<std::ptrdiff_t>(blocks), [](std::uint8_t m) { return m != 0; }));
        capacity.rows_from[k] = capacity.rows_from[k + 1] + set;
    }
    return capacity;
}

// True means only that the overlap was long enough; whether the sums were finished is in
// partial.complete.
bool fit_onward(const FrameProfile& frame, const BlockMasks& masks, const ProfiledRows& image, std::int64_t offset,
                std::size_t least_overlap, const FitCapacity& capacity, FitBound bound, PartialFit& partial)
{
    const std::optional<Overlap> overlap = overlap_of(frame, image, offset, least_overlap);
    if (!overlap)
        return false;
#if VELQA_STITCH_DISPATCH
    if (has_avx2()) {
        fit_onward_avx2(frame, masks, image, offset, *overlap, capacity, bound, partial);
        return true;
    }
#endif
    fit_onward_over(frame, masks, image, offset, *overlap, &capacity, bound, partial);
    return true;
}

std::string similarity_text(const Similarity& s)
{
    return "Similarity { matched: " + std::to_string(s.matched) + ", compared: " + std::to_string(s.compared) +
           ", mean: " + float_text(s.mean) + " }";
}

std::string fit_text(const Fit& f)
{
    return "Fit { mismatched: " + std::to_string(f.mismatched) + ", informative: " + std::to_string(f.informative) +
           ", rows: " + std::to_string(f.rows) + " }";
}

} // namespace velqa::longstitch
