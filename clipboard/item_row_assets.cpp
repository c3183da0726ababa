/*
 * Turns an item's type, thumbnail, colour and name strings into what a row can paint. Thumbnails
 * go through one cache: a miss decodes the text and stores the outcome, failed or not, until it is
 * evicted or the cache is cleared. The colour and text helpers keep no state, and the colour
 * parsers fall back to fixed values on malformed input instead of reporting an error.
 */
#include "clipboard/item_row_assets.h"

#include "clipboard/item_display.h"

#include <QByteArray>
#include <QCache>

#include <algorithm>
#include <array>

namespace velqa::clipboard {

namespace {

struct TypeIconRow {
    ContentKind content_type;
    const char16_t* sub_kind; // empty: any sub kind without a row of its own
    const char* icon;
};

// The size has to follow the rows: one too small does not compile, one too large leaves zeroed
// rows with a null icon. Row order is free as long as each content type has a single row with an
// empty sub kind.
constexpr std::array<TypeIconRow, 16> kTypeIcons = {{
    {ContentKind::Text, u"", "clipboard_text.svg"},
    {ContentKind::Text, u"url", "clipboard_link.svg"},
    {ContentKind::Text, u"path", "clipboard_folder.svg"},
    {ContentKind::Image, u"", "clipboard_image.svg"},
    {ContentKind::File, u"", "clipboard_file.svg"},
    {ContentKind::File, u"folder", "clipboard_folder.svg"},
    {ContentKind::File, u"image", "clipboard_file_image.svg"},
    {ContentKind::File, u"spreadsheet", "clipboard_file_spreadsheet.svg"},
    {ContentKind::File, u"document", "clipboard_file_document.svg"},
    {ContentKind::File, u"presentation", "clipboard_file_presentation.svg"},
    {ContentKind::File, u"pdf", "clipboard_file_pdf.svg"},
    {ContentKind::File, u"markdown", "clipboard_file_markdown.svg"},
    {ContentKind::File, u"text", "clipboard_file_text.svg"},
    {ContentKind::File, u"archive", "clipboard_file_archive.svg"},
    {ContentKind::File, u"audio", "clipboard_file_audio.svg"},
    {ContentKind::File, u"video", "clipboard_file_video.svg"},
}};

constexpr int kThumbnailCacheSize = 256;

QCache<QString, std::optional<QPixmap>>& thumbnail_cache()
{
    // Entries are inserted at cost 1, so the limit counts thumbnails, not bytes.
    static QCache<QString, std::optional<QPixmap>> cache(kThumbnailCacheSize);
    return cache;
}

// An empty optional means the text is no data URL with a comma; a null pixmap inside the optional
// means it was one, but its payload did not decode.
std::optional<QPixmap> decode_thumbnail(const QString& thumbnail)
{
    if (!thumbnail.startsWith(QLatin1String("data:image")))
        return std::nullopt;
    const qsizetype comma = thumbnail.indexOf(QLatin1Char(','));
    if (comma < 0)
        return std::nullopt;
    const QByteArray bytes = QByteArray::fromBase64(thumbnail.mid(comma + 1).toLatin1());
    QPixmap pixmap;
    pixmap.loadFromData(bytes);
    return pixmap;
}

// Past the end of the text mid() gives an empty string, which fails to parse and so yields 0.
int hex_part(const QString& text, qsizetype from)
{
    bool ok = false;
    const int value = text.mid(from, 2).toInt(&ok, 16);
    return ok ? value : 0;
}

} // namespace

int image_size_mode(const QString& name)
{
    if (name == u"medium")
        return 2;
    if (name == u"large")
        return 3;
    return 1;
}

bool item_has_thumbnail(const ClipboardItem& item)
{
    return item.content_type == ContentKind::Image && item.thumbnail && !item.thumbnail->isEmpty();
}

QString item_type_icon(ContentKind content_type, const QString& sub_kind)
{
    const char* fallback = "clipboard_text.svg";
    for (const TypeIconRow& row : kTypeIcons) {
        if (content_type != row.content_type)
            continue;
        const QStringView row_kind(row.sub_kind);
        if (row_kind == sub_kind)
            return QLatin1String(row.icon);
        // Remembered, not returned, since an exact row may still follow: a File of sub kind "pdf"
        // passes this row and gets its own icon, while one of an unlisted sub kind ends with
        // clipboard_file.svg.
        if (row_kind.isEmpty())
            fallback = row.icon;
    }
    return QLatin1String(fallback);
}

std::optional<QPixmap> thumbnail_pixmap(const QString& thumbnail)
{
    auto& cache = thumbnail_cache();
    // The cache owns the object and may delete it on a later insert or clear, so callers get a
    // copy, never the pointer.
    if (const auto* cached = cache.object(thumbnail))
        return *cached;
    std::optional<QPixmap> value = decode_thumbnail(thumbnail);
    // Failures are stored too, which spares decoding a bad text at each repaint. The cache takes
    // ownership of the new object, so the return below uses the separate local value.
    cache.insert(thumbnail, new std::optional<QPixmap>(value), 1);
    return value;
}

void clear_thumbnail_cache()
{
    thumbnail_cache().clear();
}

QColor color_from_hex(QString text, int alpha)
{
    while (text.startsWith(QLatin1Char('#')))
        text.remove(0, 1);
    // Short form: "#1af" becomes "11aaff", which reads as 17, 170, 255.
    if (text.size() == 3) {
        QString doubled;
        for (QChar c : text)
            doubled += QString(2, c);
        text = doubled;
    }
    // Digits after the sixth are ignored, and a short text still gives a colour: "12345" reads as
    // 18, 52, 5.
    return QColor(hex_part(text, 0), hex_part(text, 2), hex_part(text, 4), alpha);
}

QString rgba_text(const QString& hex, int alpha)
{
    const QColor color = color_from_hex(hex, alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alpha());
}

QColor color_from_rgba(const QString& text)
{
    QString body = text.trimmed();
    // The wrapper is optional, so a bare "10, 20, 30, 0.5" parses as well.
    if (body.startsWith(QLatin1String("rgba(")))
        body.remove(0, 5);
    if (body.endsWith(QLatin1Char(')')))
        body.chop(1);
    const QStringList parts = body.split(QLatin1Char(','));
    if (parts.size() >= 4) {
        bool ok_r = false;
        bool ok_g = false;
        bool ok_b = false;
        bool ok_a = false;
        const int r = parts[0].trimmed().toInt(&ok_r, 10);
        const int g = parts[1].trimmed().toInt(&ok_g, 10);
        const int b = parts[2].trimmed().toInt(&ok_b, 10);
        const double a = parts[3].trimmed().toDouble(&ok_a);
        // The fraction is truncated, not rounded: 0.5 * 255 = 127.5 gives 127. rgba_text writes
        // alpha from 0 to 255, so its output is not input for this function.
        if (ok_r && ok_g && ok_b && ok_a)
            return QColor(r, g, b, static_cast<int>(a * 255));
    }
    return QColor(0, 0, 0, 40);
}

QStringList split_characters(const QString& text)
{
    QStringList characters;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate without its partner becomes a string of its own, so joining the parts gives
        // the text back.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        characters << text.mid(i, pair ? 2 : 1);
        if (pair)
            ++i;
    }
    return characters;
}

QString elided_line(const QFontMetrics& metrics, const QString& text, int width)
{
    // Half as many characters again as the average width fits; narrower characters than that
    // leave the prefix whole, and the whole text is measured after all.
    const qsizetype bound =
        std::max<qsizetype>(16, qsizetype(3) * width / (2 * std::max(metrics.averageCharWidth(), 1)));
    if (text.size() > bound) {
        // Keeps a surrogate pair whole when the bound falls inside it. The extra unit exists
        // because the text is longer than the bound. With a width of 200 and an average of 8, the
        // bound is 600 / 16 = 37.
        const qsizetype cut = text[bound - 1].isHighSurrogate() ? bound + 1 : bound;
        const QString prefix = text.left(cut);
        QString elided = metrics.elidedText(prefix, Qt::ElideRight, width);
        // An unchanged prefix fitted completely and carries no ellipsis, so returning it would
        // hide that text was dropped.
        if (elided != prefix)
            return elided;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

QString source_app_display_name(const QString& name)
{
    const bool exe = name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive);
    // The name is outside text: a direction control in it would turn the title around it.
    return visible_file_name(exe ? name.left(name.size() - 4) : name);
}

} // namespace velqa::clipboard
