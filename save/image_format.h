#pragma once
// The five output formats (PNG, JPEG, BMP, WebP, PDF), their names and extensions, the largest
// image each can hold, and the encoder settings of one save.
// Threads: any thread; save_options_from_settings on the settings' own thread.

#include <QString>

#include <cstdint>

namespace velqa {

class ToolSettingsManager;

struct SaveOptions {
    int32_t quality = 85;        // 1 to 100, JPEG and WebP
    int32_t png_compression = 1; // 0 low, 1 medium, 2 high
    int32_t pdf_page = 0;        // 0 the image's own size, 1 A4 portrait, 2 A4 landscape
    int32_t dpi = 300;           // resolution of PDF output
};

// Upper case without leading dots; "JPEG" becomes "JPG"; empty becomes "PNG".
QString normalize_image_format(const QString& format);
// ".png", ".jpg", ".bmp", ".webp", ".pdf" (any other normalised name the same way).
QString image_format_extension(const QString& format);
bool format_supports_quality(const QString& format);
// Whether the name (any case, "JPEG" too) is one of the five formats.
bool is_supported_image_format(const QString& format);
// The largest side in pixels of an image written in the format: JPEG's writer's 65500, WebP's
// 16383, PNG's 1,000,000 (libpng's limit on the header it writes), a PDF page of the image's own
// size 200 inches at its resolution; BMP has none but memory.
int64_t largest_image_side(const QString& format, const SaveOptions& options);
// The normalised format, or "PNG" when the image's larger side exceeds what the format holds.
QString format_for_image_size(const QString& format, int width, int height, const SaveOptions& options);
SaveOptions save_options_from_settings(const ToolSettingsManager& settings);

} // namespace velqa
