/*
 * Reduces a format name in free spelling to one normalised form and answers questions about it by
 * comparing that form. The functions here that take a format name normalise it themselves, so
 * callers may pass a file extension or a setting as it stands. save_options_from_settings turns
 * the stored settings into the numbers the encoders use.
 */
#include "save/image_format.h"

#include "settings/tool_settings_manager.h"

#include <png.h>

#include <algorithm>
#include <limits>

namespace velqa {

QString normalize_image_format(const QString& format)
{
    // Spaces go before dots, and dots before the upper-casing: " ..jpeg" becomes "..jpeg", "jpeg",
    // "JPEG" and at last "JPG".
    QString name = format.trimmed();
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.toUpper();
    if (name.isEmpty())
        return QStringLiteral("PNG");
    if (name == QLatin1String("JPEG"))
        return QStringLiteral("JPG");
    return name;
}

QString image_format_extension(const QString& format)
{
    return QLatin1Char('.') + normalize_image_format(format).toLower();
}

bool format_supports_quality(const QString& format)
{
    const QString name = normalize_image_format(format);
    return name == QLatin1String("JPG") || name == QLatin1String("WEBP");
}

bool is_supported_image_format(const QString& format)
{
    if (format.trimmed().isEmpty())
        return false; // no name at all, not the default PNG
    const QString name = normalize_image_format(format);
    for (const char* known : {"PNG", "JPG", "BMP", "WEBP", "PDF"})
        if (name == QLatin1String(known))
            return true;
    return false;
}

int64_t largest_image_side(const QString& format, const SaveOptions& options)
{
    const QString name = normalize_image_format(format);
    if (name == QLatin1String("JPG"))
        return 65500;
    // WebP's limit is 16383, not 16384.
    if (name == QLatin1String("WEBP"))
        return 16383;
    // libpng refuses to write a header past its user limits, which nobody raises for writing.
    if (name == QLatin1String("PNG"))
        return PNG_USER_HEIGHT_MAX;
    // The cast comes before the product so that it is computed in 64 bits. At 300 dpi the limit is
    // 60000 pixels; with an A4 page the code falls through to no limit.
    if (name == QLatin1String("PDF") && options.pdf_page == 0)
        return int64_t(options.dpi) * 200; // a page of 200 inches
    return std::numeric_limits<int64_t>::max();
}

QString format_for_image_size(const QString& format, int width, int height, const SaveOptions& options)
{
    const QString name = normalize_image_format(format);
    // A side equal to the limit still fits: 16383 pixels stay WEBP, 16384 become PNG. PNG is the
    // last resort and is returned even for an image beyond its own limit.
    return std::max(width, height) > largest_image_side(name, options) ? QStringLiteral("PNG") : name;
}

SaveOptions save_options_from_settings(const ToolSettingsManager& settings)
{
    SaveOptions options;
    // A stored quality outside the range is pulled in, 0 to 1 and 250 to 100.
    options.quality = std::clamp(settings.screenshot_quality(), 1, 100);
    const QString compression = settings.png_compression();
    // An unknown word in the settings gives medium compression, and below, the image's own page
    // size.
    options.png_compression = compression == QLatin1String("low") ? 0 : compression == QLatin1String("high") ? 2 : 1;
    const QString page = settings.pdf_page_size();
    options.pdf_page = page == QLatin1String("a4_portrait") ? 1 : page == QLatin1String("a4_landscape") ? 2 : 0;
    options.dpi = 300;
    return options;
}

} // namespace velqa
