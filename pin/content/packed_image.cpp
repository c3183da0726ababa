#include "pin/content/packed_image.h"

#include "engine_common.h"

#include <QColorSpace>
#include <QMap>

#include <zstd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

namespace velqa {

namespace {

// Rows per band: 4K has 34 bands to spread over the cores; a band of 1280 x 64 is 320 KiB, which
// still gives the compressor long runs to work with.
constexpr int BAND_ROWS = 64;
// The fastest level: packing runs once per shown size, unpacking at repaints, and a pin's pixels
// are either screen content that packs well at any level or noise that packs at none.
constexpr int LEVEL = 1;

} // namespace

struct PackedImage::Data {
    QSize size;
    QImage::Format format = QImage::Format_Invalid;
    qsizetype bytes_per_line = 0;
    bool planes = false; // four-byte pixels, stored as four planes per band
    qreal device_pixel_ratio = 1;
    QColorSpace colour_space;
    QList<QRgb> colour_table;
    int dots_per_meter_x = 0;
    int dots_per_meter_y = 0;
    QPoint offset;
    QMap<QString, QString> text;
    std::vector<std::vector<char>> bands;

    int band_count() const { return (size.height() + BAND_ROWS - 1) / BAND_ROWS; }
    int rows_in(int band) const { return std::min(BAND_ROWS, size.height() - band * BAND_ROWS); }
    // The bytes of one band as packed: the pixels' bytes of each row (planes), or whole rows.
    std::size_t raw_bytes(int band) const
    {
        const std::size_t row = planes ? static_cast<std::size_t>(size.width()) * 4 : bytes_per_line;
        return row * static_cast<std::size_t>(rows_in(band));
    }
};

namespace {

struct Job {
    const QImage* image = nullptr; // packing reads it
    QImage* out = nullptr;         // unpacking writes it
    PackedImage::Data* packing = nullptr;
    const PackedImage::Data* unpacking = nullptr;
    std::atomic<bool> failed{false};
};

// One band's rows into its raw bytes: for four-byte pixels byte k of every pixel in plane k.
void gather(const QImage& image, const PackedImage::Data& data, int band, char* raw)
{
    const int first = band * BAND_ROWS;
    const int rows = data.rows_in(band);
    if (!data.planes) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(raw + static_cast<std::size_t>(r) * data.bytes_per_line, image.constScanLine(first + r),
                        data.bytes_per_line);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(data.size.width());
    const std::size_t plane = width * static_cast<std::size_t>(rows);
    auto* p0 = reinterpret_cast<uchar*>(raw);
    uchar* p1 = p0 + plane;
    uchar* p2 = p1 + plane;
    uchar* p3 = p2 + plane;
    for (int r = 0; r < rows; ++r) {
        const uchar* in = image.constScanLine(first + r);
        const std::size_t at = static_cast<std::size_t>(r) * width;
        for (std::size_t x = 0; x < width; ++x) {
            p0[at + x] = in[x * 4];
            p1[at + x] = in[x * 4 + 1];
            p2[at + x] = in[x * 4 + 2];
            p3[at + x] = in[x * 4 + 3];
        }
    }
}

void scatter(const char* raw, const PackedImage::Data& data, int band, QImage& image)
{
    const int first = band * BAND_ROWS;
    const int rows = data.rows_in(band);
    if (!data.planes) {
        for (int r = 0; r < rows; ++r)
            std::memcpy(image.scanLine(first + r), raw + static_cast<std::size_t>(r) * data.bytes_per_line,
                        data.bytes_per_line);
        return;
    }
    const std::size_t width = static_cast<std::size_t>(data.size.width());
    const std::size_t plane = width * static_cast<std::size_t>(rows);
    const auto* p0 = reinterpret_cast<const uchar*>(raw);
    const uchar* p1 = p0 + plane;
    const uchar* p2 = p1 + plane;
    const uchar* p3 = p2 + plane;
    for (int r = 0; r < rows; ++r) {
        uchar* out = image.scanLine(first + r);
        const std::size_t at = static_cast<std::size_t>(r) * width;
        for (std::size_t x = 0; x < width; ++x) {
            out[x * 4] = p0[at + x];
            out[x * 4 + 1] = p1[at + x];
            out[x * 4 + 2] = p2[at + x];
            out[x * 4 + 3] = p3[at + x];
        }
    }
}

void pack_bands(void* context, uint64_t first, uint64_t end)
{
    Job& job = *static_cast<Job*>(context);
    PackedImage::Data& data = *job.packing;
    std::vector<char> raw;
    std::vector<char> bound;
    for (uint64_t i = first; i < end && !job.failed; ++i) {
        const int band = static_cast<int>(i);
        raw.resize(data.raw_bytes(band));
        gather(*job.image, data, band, raw.data());
        bound.resize(ZSTD_compressBound(raw.size()));
        const std::size_t written = ZSTD_compress(bound.data(), bound.size(), raw.data(), raw.size(), LEVEL);
        if (ZSTD_isError(written)) {
            job.failed = true;
            return;
        }
        // Exactly the compressed bytes: the bound is larger than the pixels themselves.
        data.bands[i].assign(bound.data(), bound.data() + written);
    }
}

void unpack_bands(void* context, uint64_t first, uint64_t end)
{
    Job& job = *static_cast<Job*>(context);
    const PackedImage::Data& data = *job.unpacking;
    std::vector<char> raw;
    for (uint64_t i = first; i < end && !job.failed; ++i) {
        const int band = static_cast<int>(i);
        raw.resize(data.raw_bytes(band));
        const std::vector<char>& packed = data.bands[i];
        const std::size_t read = ZSTD_decompress(raw.data(), raw.size(), packed.data(), packed.size());
        if (ZSTD_isError(read) || read != raw.size()) {
            job.failed = true;
            return;
        }
        scatter(raw.data(), data, band, *job.out);
    }
}

} // namespace

PackedImage PackedImage::pack(const QImage& image)
{
    if (image.isNull())
        return {};
    auto data = std::make_shared<Data>();
    data->size = image.size();
    data->format = image.format();
    data->bytes_per_line = image.bytesPerLine();
    data->planes = image.depth() == 32 && data->bytes_per_line == static_cast<qsizetype>(image.width()) * 4;
    data->device_pixel_ratio = image.devicePixelRatio();
    data->colour_space = image.colorSpace();
    data->colour_table = image.colorTable();
    data->dots_per_meter_x = image.dotsPerMeterX();
    data->dots_per_meter_y = image.dotsPerMeterY();
    data->offset = image.offset();
    for (const QString& key : image.textKeys())
        data->text.insert(key, image.text(key));
    data->bands.resize(static_cast<std::size_t>(data->band_count()));
    Job job;
    job.image = &image;
    job.packing = data.get();
    // On the calling thread alone: packing runs in the background, where the engines' pool is
    // better left to the work someone waits for.
    pack_bands(&job, 0, data->bands.size());
    if (job.failed)
        return {};
    PackedImage packed;
    packed.data_ = std::move(data);
    return packed;
}

QImage PackedImage::unpack() const
{
    if (!data_)
        return {};
    QImage image(data_->size, data_->format);
    if (image.isNull() || image.bytesPerLine() != data_->bytes_per_line)
        return {};
    Job job;
    job.out = &image;
    job.unpacking = data_.get();
    if (engine_parallel_for(data_->bands.size(), 1, unpack_bands, &job) != ENGINE_OK || job.failed)
        return {};
    if (!data_->colour_table.isEmpty())
        image.setColorTable(data_->colour_table);
    image.setDevicePixelRatio(data_->device_pixel_ratio);
    if (data_->colour_space.isValid())
        image.setColorSpace(data_->colour_space);
    image.setDotsPerMeterX(data_->dots_per_meter_x);
    image.setDotsPerMeterY(data_->dots_per_meter_y);
    image.setOffset(data_->offset);
    for (auto it = data_->text.cbegin(); it != data_->text.cend(); ++it)
        image.setText(it.key(), it.value());
    return image;
}

QSize PackedImage::size() const
{
    return data_ ? data_->size : QSize();
}

std::size_t PackedImage::packed_bytes() const
{
    if (!data_)
        return 0;
    std::size_t bytes = 0;
    for (const std::vector<char>& band : data_->bands)
        bytes += band.size();
    return bytes;
}

} // namespace velqa
