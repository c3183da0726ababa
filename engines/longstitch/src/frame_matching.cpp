/*
 * Works out at which image row a new frame belongs. A frame identical to the last placed one keeps
 * its place; otherwise row hashes propose an offset, which is then checked against the image's
 * pixel profiles. If that check fails or no hash run is found, every offset in a window around the
 * last placed frame is scored, first by similarity of whole rows and then by how well the changed
 * blocks fit. Both scores refuse a place that has a rival elsewhere, since repeating content fits
 * in several places. An offset is the image row under frame row 0, so it is negative when the
 * frame reaches above the image.
 */
#include "frame_matching.hpp"

#include "engine_parallel.hpp"
#include "frame_profile.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace velqa::longstitch {

using engine::parallel_for;

namespace {

// Two block values must differ by more than this to count as different: 500 against 400 is a
// change, 490 against 400 is not.
constexpr std::uint32_t kMatchedBlockDifference = 96;
// Offsets at most this far apart are taken as the same place, so the neighbours of a best offset,
// which score nearly as well, do not count as rivals to it.
constexpr std::int64_t kNearRows = 2;
// Passed to parallel_for to split the offsets into chunks; it affects how the work is shared out,
// not the scores.
constexpr std::size_t kOffsetGrain = 8;

// Offset arithmetic goes below zero when a frame reaches above the image, for example 0 + 215 -
// 940 = -725, which would wrap around in std::size_t.
std::int64_t signed_rows(std::size_t value)
{
    return static_cast<std::int64_t>(value);
}

void debug_line(bool debug, const std::string& text)
{
    if (!debug)
        return;
    // The newline is part of the string so that the line goes out in a single write, and the flush
    // makes it appear at once even when the output is buffered.
    const std::string line = "  🔍 " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

std::string flag_text(bool value)
{
    return value ? "true" : "false";
}

std::string fixed3(float value)
{
    // The largest value passed here is FLT_MAX, for a search without a second-best fit: 39 digits,
    // the point and three decimals make 43 characters, which fit the buffer.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(value));
    return buffer;
}

// Pairs a score with the offset it was measured at, since offsets that give no score are dropped
// and the position in a list no longer tells the offset.
template <class Score> struct Scored {
    std::int64_t offset = 0;
    Score score;
};

// Rows that stayed where they were since the previous frame, at the top and at the bottom.
struct StaticRows {
    // The part of the counts below that is trusted as fixed headers and footers; it stays at zero
    // when the unchanged rows make up half the frame or more.
    Bands bands;
    std::size_t same_top = 0;
    std::size_t same_bottom = 0;
};

// Compares rows at equal positions, inwards from both ends. Frames of different height, such as
// the first frame against no previous one, and equal frames give zeros. Since at least one row
// differs after that test, the two runs stop before it and cannot overlap.
StaticRows static_rows(const RowHashes& previous, const RowHashes& frame)
{
    StaticRows rows;
    if (previous.size() != frame.size() || previous == frame)
        return rows;
    const std::size_t n = frame.size();
    while (rows.same_top < n && frame[rows.same_top] == previous[rows.same_top])
        ++rows.same_top;
    while (rows.same_bottom < n && frame[n - 1 - rows.same_bottom] == previous[n - 1 - rows.same_bottom])
        ++rows.same_bottom;
    // With 1000 rows, 80 equal at the top and 60 at the bottom give 280 < 1000, so both become
    // bands. With 400 and 150 the sum is 1100: so much standing still may be plain content rather
    // than a fixed bar, and leaving it out would take away too many rows to match. The counts
    // themselves are kept for profile_for.
    if (2 * (rows.same_top + rows.same_bottom) < n)
        rows.bands = {rows.same_top, rows.same_bottom};
    return rows;
}

// Matches one frame and is then thrown away. It holds references to the session and the frame, so
// both must outlive it.
class Matcher {
  public:
    Matcher(const SessionState& session, const FrameRows& frame, const SubmitOptions& options)
        : s_(session), frame_(frame), options_(options), fh_(session.config.frame_height),
          height_(session.image.height()), statics_(static_rows(session.prev_frame_hashes, frame.exact)),
          limit_(profile_block_limit(session.config.width, session.config.right_margin))
    {
        // A hint other than 0 or 1 falls back to the direction the session has settled on, which
        // may still be undecided.
        direction_ = options.direction_hint == 0 || options.direction_hint == 1
                         ? static_cast<std::uint8_t>(options.direction_hint)
                         : session.direction;
    }

    // Goes from the cheapest and surest test to the broadest search. The bands the alignment
    // succeeded with carry over to the profile search, because they can be narrower than the
    // static bands.
    std::optional<MatchedPlacement> run()
    {
        if (const std::optional<MatchedPlacement> still = unmoved())
            return still;
        Bands bands = statics_.bands;
        std::optional<MatchedPlacement> rejected;
        if (const std::optional<MatchedPlacement> aligned = alignment()) {
            bands = aligned->bands;
            if (holds(*aligned))
                return aligned;
            // An alignment whose pixels disagree is kept for two uses: the profile search treats a
            // good score near it as a rival, and it is still the answer when that search finds
            // nothing.
            rejected = aligned;
        }
        if (std::optional<MatchedPlacement> found = profile_search(bands, rejected))
            return found;
        return rejected;
    }

  private:
    // The image row just below the last placed frame, limited to the image height. Both kinds of
    // search are centred on it.
    std::size_t bottom_edge() const { return std::min<std::size_t>(s_.frame_top + fh_, height_); }

    // First: a frame the same as the last placed one shows nothing new: nothing moved, and it
    // lies where that one lay. Matching it would be guessing where a frame without features (a
    // plain area) or repeating ones fits, and any other place adds rows nobody scrolled to.
    std::optional<MatchedPlacement> unmoved() const
    {
        if (s_.prev_frame_pixels.empty() || frame_.pixels != s_.prev_frame_pixels)
            return std::nullopt;
        debug_line(options_.debug, "与上一帧相同，未滚动");
        // Counts the frame rows that lie on existing image rows. The inner minimum keeps the
        // subtraction from wrapping if the frame top were beyond the image height.
        const std::size_t len = std::min<std::size_t>(fh_, height_ - std::min<std::size_t>(s_.frame_top, height_));
        return MatchedPlacement{{s_.frame_top, 0, len}, HashMethod::Exact, statics_.bands};
    }

    // Step 2: the hash alignment, exact then coarse, retried with narrower bands.
    std::optional<MatchedPlacement> alignment() const
    {
        if (auto found = align_both(statics_.bands))
            return found;
        // The second try takes the smaller band on each side. Static bands of 80 and 60 with last
        // margins of 80 and 0 give 80 and 0, which puts back bottom rows that merely happened to
        // match. When the last margins are at least as wide on both sides the minimum changes
        // nothing, so there is no second try.
        const std::optional<Bands>& last = s_.last_margins;
        if (!last || (last->top >= statics_.bands.top && last->bottom >= statics_.bands.bottom))
            return std::nullopt;
        return align_both({std::min(statics_.bands.top, last->top), std::min(statics_.bands.bottom, last->bottom)});
    }

    std::optional<MatchedPlacement> align_both(const Bands& bands) const
    {
        // Exact hashes are tried over their full search first; coarse ones get a turn when no
        // exact run is found.
        for (const HashMethod method : {HashMethod::Exact, HashMethod::Coarse})
            if (const std::optional<Placement> p = align(method, bands))
                return MatchedPlacement{*p, method, bands};
        return std::nullopt;
    }

    std::optional<Placement> align(HashMethod method, const Bands& bands) const
    {
        // The window [w0, w1) is the frame without its bands. Each limit is clamped, so bands
        // larger than the frame give an empty window instead of a wrapped length. The larger of
        // the top band and ignore_top applies, not their sum.
        const std::size_t w0 = std::min<std::size_t>(std::max<std::size_t>(bands.top, s_.config.ignore_top), fh_);
        const std::size_t w1 = std::max(w0, fh_ - std::min<std::size_t>(bands.bottom, fh_));
        const RowHashes& frame_hashes = method == HashMethod::Coarse ? frame_.coarse : frame_.exact;
        const std::span<const std::uint64_t> window(frame_hashes.data() + w0, w1 - w0);
        const CountMap counts = count_row_hashes(window);

        AlignmentQuery q;
        q.image = s_.image.hashes(method);
        q.window_first = w0;
        q.window_end = w1;
        q.frame_window = window;
        // The query points to the local counts and window, so it is usable only within this call.
        q.frame_counts = &counts;
        q.method = method;
        // Half of the unique hashes, held between 1 and 8: 40 unique hashes ask for 8 anchor rows,
        // 10 ask for 5, and a nearly uniform frame still asks for 1.
        q.min_anchor_rows = std::min<std::size_t>(8, std::max<std::size_t>(1, unique_hash_count(counts) / 2));
        q.frame_height = s_.config.frame_height;
        q.min_run_fraction = s_.config.min_run_fraction;
        q.frame_top = static_cast<std::int64_t>(s_.frame_top);
        q.top_skip_fraction = options_.top_skip_fraction;
        q.bottom_skip_fraction = options_.bottom_skip_fraction;
        q.direction = direction_;
        q.debug = options_.debug;

        const std::size_t n = w1 - w0;
        // Looks near the last frame first, so that a repeat far away in the image does not compete
        // with the likely place. With a window of 860 rows, an edge at 3000 and an image of 3000
        // rows, rows 1280 to 3000 are searched.
        const std::size_t edge = bottom_edge();
        const std::size_t lo = edge > 2 * n ? edge - 2 * n : 0;
        const std::size_t hi = std::min(edge + n, height_);
        if (auto found = find_placement(q, lo, hi))
            return found;
        // A range that already covered the whole image would give the same answer again, so the
        // wider search runs only when rows were left out.
        if (lo == 0 && hi >= height_)
            return std::nullopt;
        return find_placement(q, 0, height_);
    }

    std::optional<FrameProfile> profile_for(const Bands& bands) const
    {
        // Uses the raw counts of unmoved rows even where static_rows refused them as bands. Rows
        // equal to the previous frame at the same position would favour the old place and say
        // nothing about how far the content moved.
        const std::size_t first =
            std::min<std::size_t>(std::max({statics_.same_top, bands.top, std::size_t{s_.config.ignore_top}}), fh_);
        const std::size_t cut = std::max(statics_.same_bottom, bands.bottom);
        const std::size_t end = cut < fh_ ? fh_ - cut : 0;
        return build_frame_profile(frame_.pixels, s_.config.stride(), first, end, limit_);
    }

    // Step 3: an alignment placement holds when the frame's pixels agree with the image there.
    bool holds(const MatchedPlacement& aligned) const
    {
        // At an unchanged offset, a frame with at least half its rows equal to the previous one is
        // accepted without reading pixels, since those rows already confirm the place.
        const std::int64_t p = aligned.placement.top();
        if (p == static_cast<std::int64_t>(s_.frame_top) && same_rows_as_previous() * 2 >= fh_)
            return true;
        const std::optional<FrameProfile> profile = profile_for(aligned.bands);
        // Without a usable profile there is nothing to contradict the hashes, so the alignment
        // stands; the same goes for a missing similarity below.
        if (!profile)
            return true;
        const std::int64_t h = signed_rows(height_);
        // Clips the profiled rows to the image. With profile rows 80 to 940, p = 2400 and a height
        // of 3000 this gives image rows 2480 to 3000, so only frame rows below 600 are compared;
        // the rest are new.
        const std::int64_t r0 = std::clamp<std::int64_t>(signed_rows(profile->first) + p, 0, h);
        const std::int64_t r1 = std::clamp<std::int64_t>(signed_rows(profile->end) + p, r0, h);
        // The similarity reads only the image rows under the frame's informative rows.
        ProfiledRowList under;
        for (const std::size_t r : profile->informative)
            if (const std::int64_t row = signed_rows(r) + p; row >= r0 && row < r1)
                under.push_back(static_cast<std::size_t>(row));
        const RowProfiles rows = image_profiles(r0, r1, &under);
        const std::optional<Similarity> sim = similarity(*profile, {&rows, nullptr, r0, r1}, p, 1);
        debug_line(options_.debug, "top=" + std::to_string(p) + " 与整个重叠部分比较 " +
                                       (sim ? "Some(" + similarity_text(*sim) + ")" : std::string("None")));
        // At least three quarters of the compared rows must match, tested in integers: 30 of 40
        // passes (120 >= 120), 29 of 40 does not (116).
        return !sim || sim->matched * 4 >= sim->compared * 3;
    }

    // Counts equal rows anywhere in the frame, unlike the runs from the two ends in static_rows,
    // so one changing line in the middle hardly lowers the result.
    std::size_t same_rows_as_previous() const
    {
        std::size_t same = 0;
        for (std::size_t r = 0; r < frame_.exact.size() && r < s_.prev_frame_hashes.size(); ++r)
            same += frame_.exact[r] == s_.prev_frame_hashes[r] ? 1 : 0;
        return same;
    }

    // Both limits are converted to unsigned, so callers must clamp them to the image first. The
    // same limit_ goes into the frame, image and previous-frame profiles, because their blocks are
    // compared index by index.
    RowProfiles image_profiles(std::int64_t lo, std::int64_t hi, const ProfiledRowList* only = nullptr) const
    {
        return image_row_profiles(s_.image.strips(), s_.config.stride(), static_cast<std::size_t>(lo),
                                  static_cast<std::size_t>(hi), limit_, only);
    }

    // The profiles of image rows [lo, hi), read again only when the image or the rows differ from
    // the last search's.
    std::shared_ptr<const WindowProfiles> window_profiles(std::int64_t lo, std::int64_t hi) const
    {
        // The profiles are kept in the session and so outlive this matcher. Image generation and
        // row range together form the key; leaving out the generation would let a search read rows
        // that have since been replaced.
        const std::shared_ptr<const WindowProfiles>& kept = s_.search_profiles;
        if (kept && kept->generation == s_.image.generation() && kept->lo == lo && kept->hi == hi)
            return kept;
        auto read = std::make_shared<WindowProfiles>();
        read->generation = s_.image.generation();
        read->lo = lo;
        read->hi = hi;
        read->rows = image_profiles(lo, hi);
        read->medians = row_medians(read->rows);
        s_.search_profiles = read;
        return read;
    }

    // Hands out pointers into the profiles held by search_, so profile_search must have filled it,
    // and it must not be replaced while a search is running.
    ProfiledRows search_window() const
    {
        return {&search_.profiles->rows, &search_.profiles->medians, search_.s0, search_.s1};
    }

    // Step 6: the run of frame rows that lies on the image at offset p.
    MatchedPlacement at_offset(std::int64_t p, const FrameProfile& profile, const Bands& bands) const
    {
        // The run starts at the first profiled frame row that is on the image. With first = 80, p
        // = -30 starts at frame row 80 on image row 50, while p = -200 starts at frame row 200 on
        // image row 0. The length ends at the profile or the image, whichever comes first, and is
        // never negative.
        const std::int64_t a = std::max<std::int64_t>(signed_rows(profile.first), -p);
        const std::int64_t len =
            std::max<std::int64_t>(0, std::min<std::int64_t>(signed_rows(profile.end), signed_rows(height_) - p) - a);
        const Placement placement{static_cast<std::uint64_t>(p + a), static_cast<std::uint64_t>(a),
                                  static_cast<std::uint64_t>(len)};
        return {placement, HashMethod::Similar, bands};
    }

    MatchedPlacement accepted_at(std::int64_t p, const FrameProfile& profile, const Bands& bands,
                                 const std::optional<MatchedPlacement>& rejected) const
    {
        // When the pixel search arrives at the very offset that was rejected, the alignment's own
        // placement is returned, which keeps its hash method, run and bands.
        if (rejected && rejected->placement.top() == p)
            return *rejected;
        return at_offset(p, profile, bands);
    }

    // Measures each offset from first to last, both included, and returns those with a score in
    // ascending order. The measure may run on several threads at once, so it must not change
    // shared state.
    template <class Score, class Measure>
    std::vector<Scored<Score>> score_offsets(std::int64_t first, std::int64_t last, Measure measure) const
    {
        if (first > last)
            return {};
        const std::size_t count = static_cast<std::size_t>(last - first + 1);
        // One slot per offset: each chunk writes its own slots, so no lock is needed, and
        // collecting them afterwards keeps the order independent of the threads.
        std::vector<std::optional<Score>> scores(count);
        parallel_for(count, kOffsetGrain, [&](std::size_t lo, std::size_t hi) {
            for (std::size_t k = lo; k < hi; ++k)
                scores[k] = measure(first + static_cast<std::int64_t>(k));
        });
        std::vector<Scored<Score>> out;
        for (std::size_t k = 0; k < count; ++k)
            if (scores[k])
                out.push_back({first + static_cast<std::int64_t>(k), *scores[k]});
        return out;
    }

    // Steps 4 and 5: the profile searches around the last placed frame.
    std::optional<MatchedPlacement> profile_search(const Bands& bands, const std::optional<MatchedPlacement>& rejected)
    {
        const std::optional<FrameProfile> profile = profile_for(bands);
        if (!profile)
            return std::nullopt;
        const std::int64_t edge = signed_rows(bottom_edge());
        const std::int64_t top_cut = std::min<std::int64_t>(
            std::max<std::int64_t>(signed_rows(bands.top), s_.config.ignore_top), signed_rows(fh_));
        // The number of frame rows left between the bands. The window reaches two such heights
        // above the last frame's bottom edge and one below it, cut to the image.
        const std::int64_t u = std::max<std::int64_t>(0, signed_rows(fh_) - signed_rows(bands.bottom) - top_cut);
        search_.s0 = std::max<std::int64_t>(0, edge - 2 * u);
        search_.s1 = std::min<std::int64_t>(edge + u, signed_rows(height_));
        search_.profiles = window_profiles(search_.s0, std::max(search_.s0, search_.s1));
        // A quarter of the profiled rows must overlap the window, and at least one, so that an
        // offset is not judged on a thin strip at the frame's edge.
        search_.q = std::max<std::size_t>(1, (profile->end - profile->first) / 4);
        const auto q = static_cast<std::int64_t>(search_.q);
        // Limits at which exactly q rows still overlap. With profile rows 80 to 940, q = 215 and a
        // window of 1280 to 3000, the offsets run from 1280 + 215 - 940 = 555, where the frame's
        // last 215 rows lie on the window, to 3000 - 215 - 80 = 2705, where its first 215 do.
        search_.first_offset = search_.s0 + q - signed_rows(profile->end);
        search_.last_offset = search_.s1 - q - signed_rows(profile->first);

        const std::vector<Scored<Similarity>> candidates = similar_candidates(*profile);
        if (candidates.empty())
            return std::nullopt;
        const Scored<Similarity> best = best_similar(candidates);
        // A clear similarity ends the search. Otherwise its best offset is passed on, as possible
        // support for the fit search.
        if (similar_accepted(candidates, best, rejected))
            return accepted_at(best.offset, *profile, bands, rejected);
        return fit_search(*profile, bands, best, rejected);
    }

    // The similarities of the search window's offsets. The best one is accepted, or agrees with
    // the fit search, only when it matches at least 8 rows; so the rows are first only counted,
    // each given up once it is certain not to match, and when no offset matches 8 rows the means
    // that would choose among them cannot change the answer. Otherwise the offsets with a row
    // given up are scored again whole. The diagnostics print the whole search.
    std::vector<Scored<Similarity>> similar_candidates(const FrameProfile& profile) const
    {
        const ProfiledRows window = search_window();
        auto whole = [&](std::int64_t p) { return similarity(profile, window, p, search_.q); };
        if (options_.debug)
            return score_offsets<Similarity>(search_.first_offset, search_.last_offset, whole);
        auto counted = score_offsets<CountedSimilarity>(search_.first_offset, search_.last_offset, [&](std::int64_t p) {
            return matched_rows(profile, window, p, search_.q);
        });
        std::vector<Scored<Similarity>> out;
        const bool enough = std::any_of(counted.begin(), counted.end(), [](const Scored<CountedSimilarity>& c) {
            // The limit of 8 rows is the same one that similar_accepted and fit_search apply;
            // raising or lowering it in one place alone would break the shortcut.
            return c.score.similarity.matched > 7;
        });
        if (enough)
            parallel_for(counted.size(), kOffsetGrain, [&](std::size_t lo, std::size_t hi) {
                for (std::size_t k = lo; k < hi; ++k)
                    if (!counted[k].score.complete)
                        counted[k].score.similarity = *whole(counted[k].offset);
            });
        for (const Scored<CountedSimilarity>& c : counted)
            out.push_back({c.offset, c.score.similarity});
        return out;
    }

    bool in_range(std::int64_t offset) const
    {
        // Leaves out the three outermost offsets at each end: for 555 to 2705, the first one
        // allowed is 558 and the last 2702. A best score at the border may only be the slope
        // towards a better place outside the window.
        return offset > search_.first_offset + kNearRows && offset < search_.last_offset - kNearRows;
    }

    static Scored<Similarity> best_similar(const std::vector<Scored<Similarity>>& candidates)
    {
        // The list must not be empty; profile_search checks this first. More matched rows win,
        // then the lower mean, then the larger offset, so the result does not depend on the order
        // of the list.
        Scored<Similarity> best = candidates.front();
        for (const auto& c : candidates) {
            const bool better =
                c.score.matched > best.score.matched ||
                (c.score.matched == best.score.matched &&
                 (c.score.mean < best.score.mean || (c.score.mean == best.score.mean && c.offset > best.offset)));
            if (better)
                best = c;
        }
        return best;
    }

    static float matched_ratio(const Similarity& s)
    {
        // The minimum of 1 keeps an offset with no compared rows at ratio 0 instead of dividing by
        // zero.
        return static_cast<float>(s.matched) / static_cast<float>(std::max<std::uint64_t>(s.compared, 1));
    }

    bool similar_accepted(const std::vector<Scored<Similarity>>& candidates, const Scored<Similarity>& best,
                          const std::optional<MatchedPlacement>& rejected) const
    {
        const Similarity& b = best.score;
        // A strong best has at least 32 compared rows, two thirds of them matching. Against a
        // weaker one, every distant offset that reaches the level below counts as a rival.
        const bool strong =
            b.compared > 31 && static_cast<float>(b.matched) / static_cast<float>(b.compared) >= 0.6666667f;
        const float best_ratio = matched_ratio(b);
        const bool another = std::any_of(candidates.begin(), candidates.end(), [&](const Scored<Similarity>& c) {
            if (std::abs(c.offset - best.offset) <= kNearRows)
                return false;
            const float ratio = matched_ratio(c.score);
            const bool near_rejected = rejected && std::abs(c.offset - rejected->placement.top()) <= kNearRows;
            // Against a strong best a rival needs a comparable ratio and mean, unless it lies near
            // the rejected alignment, where the hashes already speak for it. For a best of 60 in
            // 80 rows with mean 2, that is a ratio of at least 0.45 and a mean below 16.5.
            const bool side =
                !strong || near_rejected || (ratio >= 0.6f * best_ratio && c.score.mean < b.mean * 8.0f + 0.5f);
            // A rival must also match enough by itself: more than half as many rows as the best at
            // a ratio of at least 0.25, or three quarters of at least 8 rows. With a best of 60
            // matched rows, 35 of 70 passes the first test.
            const bool level = (c.score.matched * 2 > b.matched && ratio >= 0.25f) ||
                               (c.score.compared > 7 && c.score.matched * 4 >= c.score.compared * 3);
            return side && level;
        });
        const bool range = in_range(best.offset);
        const bool accepted = range && !another && b.matched > 7 && b.matched * 2 >= b.compared;
        debug_line(options_.debug, "Similar: 在结果 [" + std::to_string(search_.s0) + ":" + std::to_string(search_.s1) +
                                       ") 里找，最好 top=" + std::to_string(best.offset) + " " + similarity_text(b) +
                                       "，在范围内 " + flag_text(range) + "，另有相像处 " + flag_text(another) +
                                       "，接受 " + flag_text(accepted));
        return accepted;
    }

    // A fit resting on fewer than 64 informative blocks or 8 rows can have a low ratio by chance,
    // so it is neither chosen as best nor counted as a rival.
    static bool qualifies(const Fit& f) { return f.informative > 63 && f.rows > 7; }

    // Per informative frame row, the blocks that changed since the previous placed frame.
    BlockMasks change_masks(const FrameProfile& profile, const RowProfiles& previous) const
    {
        // One mask per frame row, indexed like the frame; rows that are not informative keep an
        // empty mask. A row the previous frame does not have counts as changed throughout.
        BlockMasks masks(fh_);
        for (const std::size_t r : profile.informative) {
            const BlockValue* f = profile.row(r);
            std::vector<std::uint8_t>& mask = masks[r];
            mask.assign(profile.profiles.blocks, 1);
            if (r >= previous.rows)
                continue;
            const BlockValue* before = previous.row(r);
            for (std::size_t k = 0; k < profile.profiles.blocks; ++k) {
                // Subtracts the smaller value from the larger so that the unsigned difference
                // cannot wrap.
                const std::uint32_t d = f[k] > before[k] ? f[k] - before[k] : before[k] - f[k];
                mask[k] = d > kMatchedBlockDifference ? 1 : 0;
            }
        }
        return masks;
    }

    // Step 5.2: the frame equals the last placed one; is its content a repeating pattern?
    bool content_repeats(const FrameProfile& profile, const RowProfiles& previous) const
    {
        // Every block is switched on here, because this is called when the change masks are zero
        // throughout and would leave nothing to compare.
        BlockMasks all(fh_);
        for (const std::size_t r : profile.informative)
            all[r].assign(profile.profiles.blocks, 1);
        const std::vector<std::uint32_t> medians = row_medians(previous);
        const auto n = static_cast<std::int64_t>(previous.rows);
        const ProfiledRows rows{&previous, &medians, 0, n};
        const std::optional<Fit> at_zero = fit(profile, all, rows, 0, search_.q);
        // If the frame cannot even be judged against its predecessor in place, the answer is true,
        // so the caller goes on searching rather than assuming that nothing moved.
        if (!at_zero || !qualifies(*at_zero))
            return true;
        // Another shift counts as a repeat when its ratio is close to the unshifted one: a ratio
        // of 0.02 allows up to 0.16, and from about 0.117 upwards the cap of 0.45 applies.
        const float limit = std::min(3.0f * at_zero->ratio() + 0.1f, 0.45f);
        const auto shifted =
            score_offsets<Fit>(-n, n, [&](std::int64_t s) { return fit(profile, all, rows, s, search_.q); });
        return std::any_of(shifted.begin(), shifted.end(), [&](const Scored<Fit>& c) {
            return std::abs(c.offset) > kNearRows && qualifies(c.score) && c.score.ratio() <= limit;
        });
    }

    // The fits of the search window's offsets that can decide the search. It accepts only a best
    // ratio of at most 0.45, and the other offsets matter to it only at ratios up to 1.5 times that
    // (or 0.5): so each fit is summed first until it is complete or certainly above 0.46, and when
    // no complete one comes to 0.45 nothing can be accepted; otherwise the stopped ones are carried
    // on until they are complete or certainly above 0.7, and only those are left out. The answer
    // is the one the complete fits of every offset give. The diagnostics print the whole search.
    std::vector<Scored<Fit>> fit_candidates(const FrameProfile& profile, const BlockMasks& masks) const
    {
        const ProfiledRows window = search_window();
        if (options_.debug)
            return score_offsets<Fit>(search_.first_offset, search_.last_offset,
                                      [&](std::int64_t p) { return fit(profile, masks, window, p, search_.q); });
        const FitCapacity capacity = fit_capacity(profile, masks, search_.profiles->rows.blocks);
        auto partials = score_offsets<PartialFit>(search_.first_offset, search_.last_offset, [&](std::int64_t p) {
            PartialFit partial;
            // The bound is the fraction 23/50, or 0.46, slightly above the 0.45 tested below. The
            // partial sums are kept so that the second pass can continue from them.
            return fit_onward(profile, masks, window, p, search_.q, capacity, {23, 50}, partial)
                       ? std::optional<PartialFit>(partial)
                       : std::nullopt;
        });
        const bool may_accept = std::any_of(partials.begin(), partials.end(), [](const Scored<PartialFit>& c) {
            return c.score.complete && qualifies(c.score.fit) && c.score.fit.ratio() <= 0.45f;
        });
        if (!may_accept)
            return {};
        parallel_for(partials.size(), kOffsetGrain, [&](std::size_t lo, std::size_t hi) {
            for (std::size_t k = lo; k < hi; ++k)
                if (!partials[k].score.complete)
                    fit_onward(profile, masks, window, partials[k].offset, search_.q, capacity, {7, 10},
                               partials[k].score);
        });
        // A dropped fit is above 0.7 and could not have changed the verdict: fit_search asks its
        // second-best ratio for at most 1.5 x 0.45 = 0.675 or 0.5, and counts rivals only up to
        // 0.45.
        std::vector<Scored<Fit>> out;
        for (const Scored<PartialFit>& c : partials)
            if (c.score.complete)
                out.push_back({c.offset, c.score.fit});
        return out;
    }

    std::optional<MatchedPlacement> fit_search(const FrameProfile& profile, const Bands& bands,
                                               const Scored<Similarity>& similar_best,
                                               const std::optional<MatchedPlacement>& rejected) const
    {
        const RowProfiles previous = frame_row_profiles(s_.prev_frame_pixels, s_.config.stride(), 0, fh_, limit_);
        const BlockMasks masks = change_masks(profile, previous);
        const bool any_change = std::any_of(masks.begin(), masks.end(), [](const std::vector<std::uint8_t>& m) {
            return std::find(m.begin(), m.end(), 1) != m.end();
        });
        // No informative block differs from the last placed frame, although the pixels are not
        // identical. Unless the content repeats, the frame stays where it was; with repeating
        // content an equal picture may also come from a scroll by one period, so the search
        // continues.
        if (!any_change) {
            const bool repeated = content_repeats(profile, previous);
            debug_line(options_.debug, "Fit: 和上一次接上的帧相比没变，内容重复 " + flag_text(repeated));
            if (!repeated)
                return at_offset(static_cast<std::int64_t>(s_.frame_top), profile, bands);
        }

        const std::vector<Scored<Fit>> candidates = fit_candidates(profile, masks);
        if (candidates.empty())
            return std::nullopt;
        const std::size_t changed = changed_blocks(profile, masks);

        // Points into candidates, which stays unchanged from here on. The lowest ratio wins, then
        // the larger number of informative blocks; on a full tie the smallest offset is kept.
        const Scored<Fit>* best = nullptr;
        for (const auto& c : candidates) {
            if (!qualifies(c.score))
                continue;
            const bool better =
                !best || c.score.ratio() < best->score.ratio() ||
                (c.score.ratio() == best->score.ratio() && c.score.informative > best->score.informative);
            if (better)
                best = &c;
        }
        if (!best)
            return std::nullopt;
        const float r = best->score.ratio();
        // Stays at FLT_MAX when no other qualifying offset exists, which then passes both lower
        // limits on r2 below.
        float r2 = FLT_MAX;
        bool another = false;
        for (const auto& c : candidates) {
            if (!qualifies(c.score) || std::abs(c.offset - best->offset) <= kNearRows)
                continue;
            const float ratio = c.score.ratio();
            r2 = std::min(r2, ratio);
            // The tolerance grows with the best ratio: for r = 0.05, another place at 0.25 or less
            // makes the result ambiguous.
            if (ratio <= std::min(3.0f * r + 0.1f, 0.45f))
                another = true;
            // Near the rejected alignment the limit is a flat 0.3, which is stricter on the best
            // fit when r is small: at r = 0.02 the test above stops at 0.16, but a fit of 0.25
            // here still counts as a rival.
            if (rejected && std::abs(c.offset - rejected->placement.top()) <= kNearRows && ratio <= 0.3f)
                another = true;
        }
        // A ratio up to 0.3 stands by itself; between 0.3 and 0.45 the second best must be 1.5
        // times worse, so r = 0.4 needs r2 of at least 0.6. The fit must also cover a fifth of the
        // changed content: 100 informative blocks when 500 changed.
        const bool holds_up = r <= 0.45f && (r <= 0.3f || r2 >= 1.5f * r) &&
                              static_cast<float>(best->score.informative) >= 0.2f * static_cast<float>(changed);
        const Similarity& sb = similar_best.score;
        const bool similar_agrees = std::abs(similar_best.offset - best->offset) <= kNearRows && sb.matched >= 8 &&
                                    sb.matched * 2 >= sb.compared;
        // Support comes from the similarity search pointing to the same place, or from a low ratio
        // with a wide gap to the next. Above 0.3, therefore, only the similarity search can give
        // it.
        const bool corroborated = similar_agrees || (r <= 0.3f && r2 >= 0.5f);
        const bool accepted = corroborated && holds_up && !another && in_range(best->offset);
        debug_line(options_.debug, "Fit: 最好 top=" + std::to_string(best->offset) + " " + fit_text(best->score) +
                                       " 比例 " + fixed3(r) + "，次好 " + fixed3(r2) + "，帧里有内容又变了的段 " +
                                       std::to_string(changed) + "，站得住 " + flag_text(holds_up) + "，有印证 " +
                                       flag_text(corroborated) + "，另有相像处 " + flag_text(another) + "，接受 " +
                                       flag_text(accepted));
        if (!accepted)
            return std::nullopt;
        return accepted_at(best->offset, profile, bands, rejected);
    }

    // Counts blocks that both changed and stand out from their row's median. A block that merely
    // turned into background is left out, since it carries no content that could be found in the
    // image.
    static std::size_t changed_blocks(const FrameProfile& profile, const BlockMasks& masks)
    {
        std::size_t changed = 0;
        for (const std::size_t r : profile.informative) {
            const BlockValue* f = profile.row(r);
            const std::uint32_t median = profile.median(r);
            for (std::size_t k = 0; k < masks[r].size(); ++k) {
                const std::uint32_t d = f[k] > median ? f[k] - median : median - f[k];
                changed += masks[r][k] != 0 && d > kMatchedBlockDifference ? 1 : 0;
            }
        }
        return changed;
    }

    // The range and profiles shared by the searches of one run. profile_search fills it before any
    // score is taken.
    struct SearchWindow {
        std::int64_t s0 = 0;
        std::int64_t s1 = 0;
        std::shared_ptr<const WindowProfiles> profiles;
        std::size_t q = 1;
        std::int64_t first_offset = 0;
        // Below first_offset, so that the range is empty until it has been filled.
        std::int64_t last_offset = -1;
    };

    const SessionState& s_;
    const FrameRows& frame_;
    // Copied, unlike the session and the frame, which are held by reference.
    SubmitOptions options_;
    std::size_t fh_;
    std::size_t height_;
    // Computed once from the session's remembered hashes, which must therefore still be those of
    // the previous frame when matching begins.
    StaticRows statics_;
    std::uint32_t limit_;
    std::uint8_t direction_ = kDirectionUndecided;
    SearchWindow search_;
};

} // namespace

std::optional<MatchedPlacement> match_frame(const SessionState& session, const FrameRows& frame,
                                            const SubmitOptions& options)
{
    // The matcher assigns nothing in the session except the kept search profiles; the placement is
    // returned without touching the image.
    return Matcher(session, frame, options).run();
}

} // namespace velqa::longstitch
