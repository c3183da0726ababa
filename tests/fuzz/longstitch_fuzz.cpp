// Stitching on random frames: the first bytes choose the frame size and the session's settings,
// the rest are frames and the calls between them (hints, crops, resets). Whatever the frames
// hold, every call keeps the session whole: the height it reports is the image it exports.
#include "longstitch.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    std::uint8_t byte() { return at < size ? data[at++] : 0; }
};

void check_export(const VqStitchSession* session)
{
    const std::uint64_t bytes = longstitch_height(session) * longstitch_width(session) * 4;
    if (bytes == 0 || bytes > (64u << 20)) {
        return; // nothing placed yet, or more than a test needs to copy
    }
    std::vector<std::uint8_t> image(bytes);
    if (!longstitch_export(session, image.data(), image.size())) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Reader in{data, size};
    const std::uint32_t width = 1 + in.byte() % 48;
    const std::uint32_t height = 1 + in.byte() % 48;
    const std::uint32_t margin = in.byte() % 8;
    const std::uint32_t ignore_top = in.byte() % 8;
    const float fraction = static_cast<float>(in.byte()) / 255.0f;
    char error[256];
    VqStitchSession* session = longstitch_create(width, height, margin, ignore_top, fraction, error, sizeof error);
    if (!session) {
        return 0;
    }
    const std::size_t frame_bytes = static_cast<std::size_t>(width) * height * 4;
    std::vector<std::uint8_t> frame(frame_bytes);
    // A few dozen steps explore as much as a long run of them and keep each input quick.
    for (int steps = 0; steps < 24 && in.at < size; ++steps) {
        const std::uint8_t step = in.byte();
        if (step % 16 == 0) {
            longstitch_crop_bottom(session);
        } else if (step % 16 == 1) {
            longstitch_crop_top(session);
        } else if (step % 16 == 2) {
            longstitch_reset(session);
        } else {
            // A frame from the next bytes, repeated rows of them so that frames overlap often.
            const std::uint8_t rows = 1 + in.byte() % 4;
            const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
            for (std::size_t k = 0; k < frame_bytes; ++k) {
                const std::size_t row = k / row_bytes;
                frame[k] = data[(in.at + (row % rows) * 3 + k % row_bytes) % size];
            }
            in.at += rows;
            const float top = static_cast<float>(in.byte() % 64) / 100.0f;
            const float bottom = static_cast<float>(in.byte() % 64) / 100.0f;
            VqStitchResult result{};
            const std::int32_t placed =
                longstitch_submit_frame(session, frame.data(), frame.size(), static_cast<std::int32_t>(step % 3) - 1,
                                        top, bottom, 0, &result, error, sizeof error);
            if (placed == LONGSTITCH_PLACED && result.height != longstitch_height(session)) {
                std::abort();
            }
        }
        longstitch_direction(session);
    }
    check_export(session);
    longstitch_free(session);
    return 0;
}
