/*
 * Writes a trimmed range of stored frames as an animated GIF with one global palette, and answers
 * with an empty string on success or the failure text. export_gif first fixes the range and the
 * delays, then trains the quantiser on sampled frames, and only then opens the file. Frames are
 * prepared in parallel chunks but compared and written strictly in order, because FrameDiffState
 * carries what the viewer sees from one frame to the next. The cancel flag is read between chunks,
 * while loading and before each frame is written.
 */
#include "gif_export.hpp"

#include "engine_parallel.hpp"
#include "frame_diff.hpp"
#include "gif_writer.hpp"
#include "neuquant.hpp"

#include <cmath>
#include <limits>
#include <optional>

namespace velqa::gif_engine {

namespace {

constexpr std::size_t kChunk = 8;
constexpr std::size_t kSampleFrames = 12;
constexpr int kSampleFactor = 10;
// One less than the 256 palette entries, since entry 0 is kept for transparent.
constexpr int kColours = 255;

// Converts recording time to GIF time units at the given speed: 100 ms at speed 2 gives 5. NaN and
// values beyond the 64-bit range are caught first, because casting them to an integer is
// undefined.
std::int64_t centiseconds(double ms, float speed)
{
    const double value = std::round(ms / speed / 10.0);
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<std::int64_t>::max()))
        return std::numeric_limits<std::int64_t>::max();
    if (value <= static_cast<double>(std::numeric_limits<std::int64_t>::min()))
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

using Prepared = Outcome<std::vector<std::uint8_t>>;

} // namespace

// Needs start <= end and end inside timestamps. Each delay is the rounded target time less the
// delays already given, so rounding errors do not add up: timestamps 0, 33, 66, 100 at speed 1
// have targets 3, 7, 10, 13 and delays 3, 4, 3, 3.
std::vector<std::uint16_t> frame_delays(const std::vector<std::uint32_t>& timestamps, std::uint64_t start,
                                        std::uint64_t end, float speed)
{
    const float pace = std::max(speed, 0.1f);
    const std::uint64_t n = end - start + 1;
    const std::int64_t t0 = timestamps[start];
    const std::int64_t span = std::max<std::int64_t>(0, std::int64_t{timestamps[end]} - t0);
    // The last frame has no successor, so it gets the average gap: a span of 100 ms over 4 frames
    // ends at 133.3 ms. A single frame lasts 100 ms.
    const double end_time =
        n > 1 ? static_cast<double>(span) + static_cast<double>(span) / static_cast<double>(n - 1) : 100.0;
    std::vector<std::uint16_t> delays;
    delays.reserve(n);
    std::int64_t sum = 0;
    for (std::uint64_t l = 1; l <= n; ++l) {
        const double t = l < n ? static_cast<double>(std::max<std::int64_t>(0, timestamps[start + l] - t0)) : end_time;
        const std::int64_t target = centiseconds(t, pace);
        const std::int64_t delay = std::clamp<std::int64_t>(target - sum, 2, 65535);
        // The clamped delay is added, not the wanted one, so time gained by the minimum of 2 is
        // taken back from later frames where they have room.
        sum += delay;
        delays.push_back(static_cast<std::uint16_t>(delay));
    }
    return delays;
}

std::vector<std::uint64_t> palette_sample_frames(std::uint64_t start, std::uint64_t end)
{
    const std::uint64_t n = end - start + 1;
    std::vector<std::uint64_t> frames;
    if (n <= kSampleFrames) {
        for (std::uint64_t i = start; i <= end; ++i)
            frames.push_back(i);
        return frames;
    }
    // Evenly spaced with both ends included: 100 frames from 0 give 0, 9, 18 and so on up to 99.
    // Multiplying before dividing keeps the spacing even, and with more than 12 frames no index
    // repeats.
    for (std::uint64_t k = 0; k < kSampleFrames; ++k)
        frames.push_back(start + (n - 1) * k / (kSampleFrames - 1));
    return frames;
}

std::string export_gif(FrameStore& store, const GifExportRequest& request, const ExportProgress& progress)
{
    const std::uint64_t total = store.frame_count();
    if (total == 0)
        return "no frames to export";
    const std::uint64_t start = std::min(request.trim_start, total - 1);
    // trim_end is inclusive, and 0 or a value past the last frame means the last frame. One before
    // start is raised to it: with 50 frames, a trim of 10 to 5 exports frame 10 alone.
    const std::uint64_t end =
        request.trim_end == 0 || request.trim_end >= total ? total - 1 : std::max(start, request.trim_end);
    const std::uint64_t n = end - start + 1;
    const auto store_w = static_cast<std::uint32_t>(std::max(store.width(), 0));
    const auto store_h = static_cast<std::uint32_t>(std::max(store.height(), 0));
    const std::uint32_t width = request.width != 0 ? request.width : store_w;
    const std::uint32_t height = request.height != 0 ? request.height : store_h;
    const bool resize = width != store_w || height != store_h;
    // Clears a cancel left by an earlier export, which would otherwise stop this one at its first
    // frame.
    store.export_cancelled.store(false);

    const auto timestamps = store.frame_timestamps();
    // The count and the timestamps are read under separate locks, so the store may have shrunk in
    // between; frame_delays indexes up to end without checking.
    if (timestamps.size() <= end)
        return "timestamps count (" + std::to_string(timestamps.size()) + ") < required (" + std::to_string(end + 1) +
               ")";
    const auto delays = frame_delays(timestamps, start, end, request.speed);

    const FrameOverlays overlays =
        request.has_overlays ? FrameOverlays{&request.overlays, &request.track} : FrameOverlays{};
    std::vector<std::uint8_t> sample;
    // Samples are loaded with the overlays drawn in, so cursor and mark colours can enter the
    // palette too.
    for (const std::uint64_t index : palette_sample_frames(start, end)) {
        auto frame = load_frame_rgba(store, index, width, height, resize, overlays);
        if (auto* failure = std::get_if<Failure>(&frame))
            return failure->text;
        const auto& pixels = std::get<std::vector<std::uint8_t>>(frame);
        // A step of 16 bytes takes every fourth pixel: a 1920x1080 frame gives 518400 samples.
        for (std::size_t p = 0; p + 4 <= pixels.size(); p += 16)
            sample.insert(sample.end(), pixels.begin() + std::ptrdiff_t(p), pixels.begin() + std::ptrdiff_t(p + 4));
    }
    if (sample.empty())
        return "failed to build global palette sample";
    const NeuQuant quantiser(sample.data(), sample.size(), kSampleFactor, kColours);
    std::uint8_t palette[768] = {};
    // Colour i goes to entry i + 1, matching the shift FrameDiffState applies to its indices.
    for (int i = 0; i < quantiser.colours(); ++i)
        for (int c = 0; c < 3; ++c)
            palette[(i + 1) * 3 + c] = quantiser.colour(i)[std::size_t(c)];

    GifWriter writer;
    if (auto failure = writer.create(request.path); !failure.empty())
        return "create file: " + failure;
    if (auto failure =
            writer.write_header(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), palette);
        !failure.empty())
        return "create encoder: " + failure;
    if (auto failure = writer.write_loop(request.loop_count); !failure.empty())
        return "set repeat: " + failure;

    FrameDiffState diff(width, height);
    std::vector<std::uint8_t> previous;
    std::uint64_t written = 0;
    const std::uint8_t transparent = 0;
    for (std::uint64_t chunk = start; chunk <= end; chunk += kChunk) {
        if (store.export_cancelled.load())
            return "cancelled";
        const std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - chunk + 1));
        std::vector<std::optional<Prepared>> prepared(count);
        // Each task fills only its own slots of prepared, so no lock is needed. A failure waits in
        // its slot until the loop below reaches that frame.
        engine::parallel_for(count, 1, [&](std::size_t first, std::size_t stop) {
            for (std::size_t i = first; i < stop; ++i)
                prepared[i] = load_frame_rgba(store, chunk + i, width, height, resize, overlays);
        });
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint64_t index = chunk + i;
            if (auto* failure = std::get_if<Failure>(&*prepared[i]))
                return failure->text;
            if (store.export_cancelled.load())
                return "cancelled";
            auto frame = std::move(std::get<std::vector<std::uint8_t>>(*prepared[i]));
            prepared[i].reset();
            std::string failure;
            if (index == start) {
                const auto indices = diff.index_full_frame(frame.data(), quantiser);
                failure = writer.write_frame({0, 0, std::uint16_t(width), std::uint16_t(height), indices.data()},
                                             delays[index - start]);
            } else if (auto rect = diff.diff_frame(previous.data(), frame.data(), palette, quantiser)) {
                failure =
                    writer.write_frame({std::uint16_t(rect->left), std::uint16_t(rect->top), std::uint16_t(rect->width),
                                        std::uint16_t(rect->height), rect->indices.data()},
                                       delays[index - start]);
            } else {
                // An unchanged frame still has a delay to carry, so one transparent pixel is
                // written; dropping the frame would shorten the animation.
                failure = writer.write_frame({0, 0, 1, 1, &transparent}, delays[index - start]);
            }
            if (!failure.empty())
                return "encode frame " + std::to_string(index) + ": " + failure;
            ++written;
            // Progress counts from 1 to n, after the frame is written; a false answer cancels the
            // export.
            if (progress && !progress(written, n)) {
                store.export_cancelled.store(true);
                return "cancelled";
            }
            // Moved only after the comparison, as the next diff_frame needs exactly this frame as
            // its predecessor.
            previous = std::move(frame);
        }
    }
    // A file whose last bytes never reached the disk is no finished GIF.
    if (auto failure = writer.finish(); !failure.empty())
        return "finish file: " + failure;
    return {};
}

} // namespace velqa::gif_engine
