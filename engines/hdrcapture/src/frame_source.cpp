/*
 * Translates format, colour space, encoding and white level codes into names and scales, and holds
 * the capture backend shared by the whole process. The lookups keep no state. The backend is one
 * shared pointer behind a mutex, built on first request and replaceable at run time.
 */
#include "frame_source.h"

#include <cmath>
#include <mutex>

namespace velqa::hdr {

const char* content_format_name(ContentFormat format)
{
    switch (format) {
    case ContentFormat::rgba16f:
        return "rgba16f";
    case ContentFormat::rgba8:
        return "rgba8";
    case ContentFormat::bgra8:
        return "bgra8";
    case ContentFormat::none:
        break;
    }
    return "none";
}

std::string colour_space_name(std::uint32_t colour_space)
{
    switch (colour_space) {
    case 0:
        return "RGB_FULL_G22_NONE_P709";
    case 1:
        return "RGB_FULL_G10_NONE_P709";
    case 2:
        return "RGB_STUDIO_G22_NONE_P709";
    case 3:
        return "RGB_STUDIO_G22_NONE_P2020";
    case 8:
        return "YCBCR_STUDIO_G22_LEFT_P709";
    case 10:
        return "YCBCR_STUDIO_G22_LEFT_P2020";
    case 12:
        return "RGB_FULL_G2084_NONE_P2020";
    case 13:
        return "YCBCR_STUDIO_G2084_LEFT_P2020";
    case 14:
        return "RGB_STUDIO_G2084_NONE_P2020";
    case 17:
        return "RGB_FULL_G22_NONE_P2020";
    default:
        // An unlisted code keeps its number in the text, so 5 becomes DXGI_COLOR_SPACE_TYPE(5).
        return "DXGI_COLOR_SPACE_TYPE(" + std::to_string(colour_space) + ")";
    }
}

std::optional<std::string> colour_encoding_name(std::uint32_t encoding)
{
    static const char* const names[] = {"RGB", "YCbCr444", "YCbCr422", "YCbCr420", "Intensity"};
    if (encoding < std::size(names)) {
        return names[encoding];
    }
    return std::nullopt;
}

float sdr_white_scale_from_level(std::optional<double> level)
{
    if (!level) {
        return 1.0f;
    }
    const float scale = static_cast<float>(*level / 1000.0);
    // The test runs on the narrowed float, so a level so small that it rounds to zero also gives
    // 1.0. A level of 2500 gives 2.5.
    return (std::isfinite(scale) && scale > 0.0f) ? scale : 1.0f;
}

namespace {
std::mutex backend_mutex;
std::shared_ptr<CaptureBackend> installed_backend;
} // namespace

std::shared_ptr<CaptureBackend> current_backend()
{
    std::lock_guard lock(backend_mutex);
    // Creation happens under the lock, so two threads asking first get the same backend.
    // Installing a null pointer makes the next request build the screen backend again.
    if (!installed_backend) {
        installed_backend = make_screen_backend();
    }
    return installed_backend;
}

void install_backend(std::shared_ptr<CaptureBackend> backend)
{
    std::lock_guard lock(backend_mutex);
    // Callers that already hold the previous backend keep it alive through their own shared
    // pointer.
    installed_backend = std::move(backend);
}

} // namespace velqa::hdr
