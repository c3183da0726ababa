/*
 * Writes a placed frame into the session's image and reports which rows changed. The offset p is
 * the image row on which frame row 0 lies: below 0 the image grows at the top, past the bottom it
 * grows downward, and otherwise it changes only where a frame flush with an edge no longer agrees
 * with it. Before cutting, Verifier looks for rows whose hashes agree, so that old and new rows
 * join where both show the same content. The resulting frame top is kept in the session, and the
 * next call derives the scroll direction from it.
 */
#include "placement_apply.hpp"

#include <algorithm>
#include <array>
#include <optional>

namespace velqa::longstitch {

namespace {

constexpr std::int64_t kVerifiedRows = 16;
constexpr std::size_t kLeastDistinctHashes = 4;

// Compares image rows with the frame rows that lie on them at offset p.
class Verifier {
  public:
    // Keeps references to both hash lists but copies the image height, so its answers hold only
    // until the image changes. apply_placement asks everything it needs before it cuts or adds
    // rows.
    Verifier(const RowHashes& image, const RowHashes& frame, std::int64_t p)
        : image_(image), frame_(frame), p_(p), height_(static_cast<std::int64_t>(image.size())),
          frame_height_(static_cast<std::int64_t>(frame.size()))
    {
    }

    // A run of verified rows downward from image row `start`.
    bool run_down_from(std::int64_t start) const
    {
        std::int64_t row = start;
        while (matches(row))
            ++row;
        return verified(start, row);
    }

    // A run of verified rows upward from just above image row `end`.
    bool run_up_to(std::int64_t end) const
    {
        std::int64_t row = end;
        while (matches(row - 1))
            --row;
        return verified(row, end);
    }

    // The row just below the lowest verified window, searching upward.
    std::optional<std::int64_t> window_from_bottom() const
    {
        // Yields the end of the window, which is the number of image rows to keep. With height
        // 1000, p 300 and 800 frame rows the search starts at 984; if rows agree only up to 949,
        // the window at 934 gives 950. An overlap under 16 rows leaves no start to try.
        for (std::int64_t start = last_window_start(); start >= first_window_start(); --start)
            if (window_at(start))
                return start + kVerifiedRows;
        return std::nullopt;
    }

    // The first row of the highest verified window, searching downward.
    std::optional<std::int64_t> window_from_top() const
    {
        for (std::int64_t start = first_window_start(); start <= last_window_start(); ++start)
            if (window_at(start))
                return start;
        return std::nullopt;
    }

  private:
    std::int64_t first_window_start() const { return std::max<std::int64_t>(p_, 0); }
    std::int64_t last_window_start() const { return std::min(p_ + frame_height_, height_) - kVerifiedRows; }

    bool matches(std::int64_t row) const
    {
        // Rows outside the image or the frame count as different, which is what ends the loops in
        // run_down_from and run_up_to.
        const std::int64_t frame_row = row - p_;
        if (row < 0 || row >= height_ || frame_row < 0 || frame_row >= frame_height_)
            return false;
        return image_[static_cast<std::size_t>(row)] == frame_[static_cast<std::size_t>(frame_row)];
    }

    bool window_at(std::int64_t start) const
    {
        for (std::int64_t row = start; row < start + kVerifiedRows; ++row)
            if (!matches(row))
                return false;
        // Checked after the rows have matched, which also proves that they lie inside the image;
        // distinct_enough reads the hashes without a range check.
        return distinct_enough(start, start + kVerifiedRows);
    }

    bool verified(std::int64_t from, std::int64_t to) const
    {
        return to - from >= kVerifiedRows && distinct_enough(from, to);
    }

    // More than three distinct image hashes in [from, to): a blank band never confirms a cut.
    bool distinct_enough(std::int64_t from, std::int64_t to) const
    {
        std::array<std::uint64_t, kLeastDistinctHashes> seen{};
        std::size_t count = 0;
        for (std::int64_t row = from; row < to; ++row) {
            const std::uint64_t hash = image_[static_cast<std::size_t>(row)];
            // Only the filled part of seen is searched. The unused slots are 0, and a row whose
            // hash is 0 would otherwise be taken as already seen.
            if (std::find(seen.begin(), seen.begin() + static_cast<std::ptrdiff_t>(count), hash) !=
                seen.begin() + static_cast<std::ptrdiff_t>(count))
                continue;
            seen[count++] = hash;
            if (count == kLeastDistinctHashes)
                return true;
        }
        return false;
    }

    const RowHashes& image_;
    const RowHashes& frame_;
    std::int64_t p_;
    std::int64_t height_;
    std::int64_t frame_height_;
};

std::uint64_t as_rows(std::int64_t value)
{
    return static_cast<std::uint64_t>(std::max<std::int64_t>(value, 0));
}

PlacementStep inserted_at_top(StitchImage& image, const FrameRows& frame, std::uint64_t removed, std::uint64_t inserted,
                              std::uint64_t frame_top)
{
    // Rows are removed before the new ones go in, or the cut would take the inserted rows. The
    // height reported below is read after both steps.
    image.remove_top(removed);
    image.insert_top(frame, inserted);
    return {removed, inserted, image.height(), frame.coarse.size(), frame_top};
}

PlacementStep appended(StitchImage& image, const FrameRows& frame, std::uint64_t kept, std::uint64_t from,
                       std::int64_t p)
{
    // Limited first, so that the image and the reported step use the same cut.
    kept = std::min<std::uint64_t>(kept, image.height());
    image.append_from(kept, frame, from);
    return {0, 0, kept, std::min<std::uint64_t>(from, frame.coarse.size()), as_rows(p)};
}

PlacementStep unchanged(const StitchImage& image, const FrameRows& frame, std::int64_t p)
{
    // Appending at the image's end from the frame's end describes an empty append, so a caller can
    // apply this step like the others.
    return {0, 0, image.height(), frame.coarse.size(), as_rows(p)};
}

} // namespace

PlacementStep apply_placement(SessionState& session, const MatchedPlacement& matched, const FrameRows& frame)
{
    StitchImage& image = session.image;
    const Placement& placement = matched.placement;
    const std::int64_t p = placement.top();
    const auto height = static_cast<std::int64_t>(image.height());
    const auto frame_height = static_cast<std::int64_t>(session.config.frame_height);
    const auto frame_top = static_cast<std::int64_t>(session.frame_top);

    // A frame that has not moved leaves direction and margins as they were; the direction from
    // earlier frames is still needed below.
    if (p != frame_top) {
        session.last_margins = matched.bands;
        session.direction = p < frame_top ? kDirectionUp : kDirectionDown;
    }
    const bool coarse = matched.method == HashMethod::Coarse;
    // Compares the kind of hash that placed the frame: one matched on coarse hashes may differ in
    // its exact ones.
    const Verifier verifier(coarse ? image.coarse_hashes() : image.exact_hashes(), coarse ? frame.coarse : frame.exact,
                            p);

    PlacementStep step;
    if (p < 0) {
        // With p at -40, image row 0 lies on frame row 40. If the rows from there agree, 40 rows
        // are inserted and none removed. If the first good window starts at row 10, 10 rows are
        // removed and 50 inserted, again a gain of 40. Without any window the matcher's own run
        // decides the cut.
        if (verifier.run_down_from(0))
            step = inserted_at_top(image, frame, 0, as_rows(-p), 0);
        else if (const auto r = verifier.window_from_top())
            step = inserted_at_top(image, frame, as_rows(*r), as_rows(*r - p), 0);
        else
            step = inserted_at_top(image, frame, placement.start_i, placement.start_j, 0);
    } else if (p + frame_height > height) {
        // With height 1000, p 300 and 800 frame rows, agreement up to the bottom appends from
        // frame row 700. If the lowest window ends at 950, 950 rows are kept and the frame
        // continues from row 650; both ways end at height 1100.
        if (verifier.run_up_to(height))
            step = appended(image, frame, as_rows(height), as_rows(height - p), p);
        else if (const auto r = verifier.window_from_bottom())
            step = appended(image, frame, as_rows(*r), as_rows(*r - p), p);
        else
            step = appended(image, frame, placement.start_i + placement.len, placement.start_j + placement.len, p);
    } else {
        const bool ends_at_bottom = p + frame_height == height;
        const bool going_up = session.direction == kDirectionUp;
        step = unchanged(image, frame, p);
        // A frame that covers the image exactly touches both edges, and the direction decides: the
        // top is checked when going up, the bottom otherwise.
        if (ends_at_bottom && (p > 0 || !going_up)) {
            if (!verifier.run_up_to(height))
                if (const auto r = verifier.window_from_bottom())
                    step = appended(image, frame, as_rows(*r), as_rows(*r - p), p);
        } else if (p == 0 && ((going_up && ends_at_bottom) || !ends_at_bottom)) {
            // At p 0 as many rows are inserted as removed, so the height stays the same. Without a
            // verified window the image is left as it is.
            if (!verifier.run_down_from(0))
                if (const auto r = verifier.window_from_top())
                    step = inserted_at_top(image, frame, as_rows(*r), as_rows(*r), 0);
        }
    }
    session.frame_top = step.frame_top;
    return step;
}

} // namespace velqa::longstitch
