#include "save/png_encoding.h"

#include "platform/base/cpu_count.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace velqa {

namespace {

constexpr std::size_t kPixelBytes = 3; // RGB
// libpng's compression buffer (PNG_ZBUF_SIZE): each time it fills, one IDAT chunk of its size.
constexpr unsigned kIdatBytes = 8192;
// libpng narrows the deflate window for image data of at most this many bytes; the banded writer
// leaves such images to libpng.
constexpr std::size_t kSmallImageBytes = 16384;
constexpr int kBandRows = 16;
// Three helpers and this thread filter ahead of the one deflate stream; more only contend for
// the processors with the rest of the start.
constexpr unsigned kMostFilterThreads = 3;

void append_bytes(png_structp png, png_bytep data, png_size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))
        ->append(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

void no_flush(png_structp) {}

void ignore_warning(png_structp, png_const_charp) {}

// The images whose bytes this encoder is known to write exactly as Qt's writer does.
bool written_plainly(const QImage& image)
{
    return !image.isNull() && image.format() == QImage::Format_RGB32 && image.textKeys().isEmpty() &&
           image.offset().isNull() && !image.colorSpace().isValid();
}

// The chunks before the image data: signature, IHDR and, with a resolution, pHYs.
void write_header(png_structp png, png_infop info, const QImage& image, int deflate_level, QByteArray* out)
{
    png_set_write_fn(png, out, append_bytes, no_flush);
    png_set_compression_level(png, deflate_level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    if (image.dotsPerMeterX() > 0 || image.dotsPerMeterY() > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(image.dotsPerMeterX()),
                     static_cast<png_uint_32>(image.dotsPerMeterY()), PNG_RESOLUTION_METER);
    png_write_info(png, info);
}

// libpng reports its errors by a long jump: no object with a destructor lives in this frame
// between the jump's set-up and the end of the writing.
bool write_rows(png_structp png, png_infop info, const QImage& image, int deflate_level, QByteArray* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    write_header(png, info, image, deflate_level, out);
    // Rows are 0xffRRGGBB words: in memory B, G, R, pad on this little-endian system.
    png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    for (int y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.constScanLine(y)));
    png_write_end(png, info);
    return true;
}

// ---- the banded writer ------------------------------------------------------------------------
// The bytes libpng writes, made faster: its row filters are chosen and applied on several threads
// a band of rows at a time (a row's filter depends on that row and the one above alone), while
// this thread feeds the filtered rows to the one deflate stream in order, calling zlib exactly as
// libpng does (a row per call, its output buffer and chunk size, its finish), so that every
// byte, the chunk boundaries included, is what libpng would have written.

// The image data as IDAT payloads: one zlib stream cut where libpng cuts it.
struct ImageData {
    std::vector<unsigned char> stream;
    std::vector<std::size_t> chunk_sizes;
};

// The row as R, G, B from B, G, R, pad.
void to_rgb(const uchar* bgrx, int width, unsigned char* rgb)
{
    for (int x = 0; x < width; ++x, bgrx += 4, rgb += 3) {
        rgb[0] = bgrx[2];
        rgb[1] = bgrx[1];
        rgb[2] = bgrx[0];
    }
}

// libpng's measure of a filtered row: its bytes read as signed magnitudes, summed.
std::size_t cost(const unsigned char* bytes, std::size_t n)
{
    std::size_t sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return sum;
}

// libpng's choice for one row of all five filters: the least cost, the earlier filter on a tie,
// in the order none, sub, up, average, Paeth. out gets the filter's number and the filtered
// row; scratch holds 4 * n bytes; prev is the row above unfiltered (zeros above the first).
void filter_row(const unsigned char* row, const unsigned char* prev, std::size_t n, unsigned char* scratch,
                unsigned char* out)
{
    unsigned char* sub = scratch;
    unsigned char* up = scratch + n;
    unsigned char* avg = scratch + 2 * n;
    unsigned char* paeth = scratch + 3 * n;
    for (std::size_t i = 0; i < kPixelBytes; ++i) {
        sub[i] = row[i];
        up[i] = static_cast<unsigned char>(row[i] - prev[i]);
        avg[i] = static_cast<unsigned char>(row[i] - prev[i] / 2);
        paeth[i] = static_cast<unsigned char>(row[i] - prev[i]);
    }
    for (std::size_t i = kPixelBytes; i < n; ++i) {
        const int a = row[i - kPixelBytes];
        const int b = prev[i];
        const int c = prev[i - kPixelBytes];
        sub[i] = static_cast<unsigned char>(row[i] - a);
        up[i] = static_cast<unsigned char>(row[i] - b);
        avg[i] = static_cast<unsigned char>(row[i] - (a + b) / 2);
        const int p = b - c;
        const int q = a - c;
        const int pa = p < 0 ? -p : p;
        const int pb = q < 0 ? -q : q;
        const int pc = p + q < 0 ? -(p + q) : p + q;
        const int predicted = (pa <= pb && pa <= pc) ? a : (pb <= pc) ? b : c;
        paeth[i] = static_cast<unsigned char>(row[i] - predicted);
    }
    const unsigned char* candidates[] = {row, sub, up, avg, paeth};
    unsigned char best = 0;
    std::size_t least = cost(row, n);
    for (unsigned char filter = 1; filter < 5; ++filter) {
        const std::size_t sum = cost(candidates[filter], n);
        if (sum < least) {
            least = sum;
            best = filter;
        }
    }
    out[0] = best;
    std::memcpy(out + 1, candidates[best], n);
}

// The filtered rows of the image, each 1 + width * 3 bytes, made by bands on any thread.
class FilteredRows {
  public:
    explicit FilteredRows(const QImage& image)
        : image_(image), row_bytes_(static_cast<std::size_t>(image.width()) * kPixelBytes),
          bands_((image.height() + kBandRows - 1) / kBandRows),
          rows_(new unsigned char[(row_bytes_ + 1) * static_cast<std::size_t>(image.height())]),
          done_(new std::atomic<bool>[static_cast<std::size_t>(bands_)])
    {
        for (int band = 0; band < bands_; ++band)
            done_[band].store(false, std::memory_order_relaxed);
    }

    int bands() const { return bands_; }
    std::size_t row_length() const { return row_bytes_ + 1; }
    const unsigned char* row(int y) const { return rows_.get() + row_length() * static_cast<std::size_t>(y); }
    int first_row(int band) const { return band * kBandRows; }
    int end_row(int band) const { return std::min(image_.height(), (band + 1) * kBandRows); }

    // Filters the next band nobody took; false when none is left.
    bool filter_next()
    {
        const int band = next_.fetch_add(1, std::memory_order_relaxed);
        if (band >= bands_)
            return false;
        filter_band(band);
        done_[band].store(true, std::memory_order_release);
        done_[band].notify_all();
        return true;
    }

    // Returns once band is filtered, filtering bands itself while any are left to take.
    void wait_for(int band)
    {
        while (!done_[band].load(std::memory_order_acquire)) {
            if (!filter_next())
                done_[band].wait(false, std::memory_order_acquire);
        }
    }

  private:
    void filter_band(int band)
    {
        std::vector<unsigned char> work(row_bytes_ * 6, 0);
        unsigned char* prev = work.data();
        unsigned char* current = prev + row_bytes_;
        unsigned char* scratch = current + row_bytes_;
        const int width = image_.width();
        const int first = first_row(band);
        if (first > 0)
            to_rgb(image_.constScanLine(first - 1), width, prev);
        for (int y = first; y < end_row(band); ++y) {
            to_rgb(image_.constScanLine(y), width, current);
            filter_row(current, prev, row_bytes_, scratch, rows_.get() + row_length() * static_cast<std::size_t>(y));
            std::swap(prev, current);
        }
    }

    const QImage& image_;
    const std::size_t row_bytes_;
    const int bands_;
    std::unique_ptr<unsigned char[]> rows_;
    std::unique_ptr<std::atomic<bool>[]> done_;
    std::atomic<int> next_{0};
};

// One call of libpng's IDAT compression: input with flush, the output buffer handed on as a
// chunk each time it fills and, on the finish, the rest as the last chunk.
class IdatStream {
  public:
    explicit IdatStream(ImageData& data) : data_(data) {}
    ~IdatStream()
    {
        if (open_)
            deflateEnd(&z_);
    }
    IdatStream(const IdatStream&) = delete;
    IdatStream& operator=(const IdatStream&) = delete;

    bool open(int level)
    {
        // libpng's settings for filtered image data of more than kSmallImageBytes.
        open_ = deflateInit2(&z_, level, Z_DEFLATED, 15, 8, Z_FILTERED) == Z_OK;
        z_.next_out = buffer_;
        z_.avail_out = kIdatBytes;
        return open_;
    }

    bool compress(const unsigned char* input, std::size_t length, int flush)
    {
        z_.next_in = const_cast<Bytef*>(input);
        z_.avail_in = 0;
        for (;;) {
            // A row is far below zlib's largest input: every call hands over all that is left.
            z_.avail_in = static_cast<uInt>(length);
            const int ret = deflate(&z_, flush);
            length = z_.avail_in;
            z_.avail_in = 0;
            if (z_.avail_out == 0) {
                hand_on(kIdatBytes);
                if (ret == Z_OK && flush != Z_NO_FLUSH)
                    continue;
            }
            if (ret == Z_OK) {
                if (length == 0)
                    return flush != Z_FINISH;
            } else if (ret == Z_STREAM_END && flush == Z_FINISH) {
                hand_on(kIdatBytes - z_.avail_out);
                return true;
            } else {
                return false;
            }
        }
    }

  private:
    void hand_on(std::size_t size)
    {
        data_.stream.insert(data_.stream.end(), buffer_, buffer_ + size);
        data_.chunk_sizes.push_back(size);
        z_.next_out = buffer_;
        z_.avail_out = kIdatBytes;
    }

    ImageData& data_;
    z_stream z_{};
    bool open_ = false;
    unsigned char buffer_[kIdatBytes];
};

bool compress_in_bands(const QImage& image, int deflate_level, ImageData& data)
{
    FilteredRows rows(image);
    IdatStream stream(data);
    if (!stream.open(deflate_level))
        return false;
    const unsigned helpers =
        std::min({platform::base::usable_cpu_count() - 1, kMostFilterThreads, static_cast<unsigned>(rows.bands() - 1)});
    std::vector<std::jthread> threads;
    threads.reserve(helpers);
    try {
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back([&rows] {
                while (rows.filter_next()) {
                }
            });
    } catch (const std::system_error&) {
        // Fewer helpers: this thread filters what they leave.
    }
    bool ok = true;
    for (int band = 0; band < rows.bands(); ++band) {
        rows.wait_for(band);
        for (int y = rows.first_row(band); ok && y < rows.end_row(band); ++y)
            ok = stream.compress(rows.row(y), rows.row_length(), Z_NO_FLUSH);
    }
    // A failed stream still lets the helpers finish the bands they took before they are joined.
    return ok && stream.compress(nullptr, 0, Z_FINISH);
}

// Same frame rule as write_rows.
bool write_chunks(png_structp png, png_infop info, const QImage& image, int deflate_level, const ImageData& data,
                  QByteArray* out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    write_header(png, info, image, deflate_level, out);
    std::size_t at = 0;
    for (const std::size_t size : data.chunk_sizes) {
        png_write_chunk(png, reinterpret_cast<png_const_bytep>("IDAT"), data.stream.data() + at, size);
        at += size;
    }
    png_write_chunk(png, reinterpret_cast<png_const_bytep>("IEND"), nullptr, 0);
    return true;
}

// libpng narrows its filters for a single row or column and its deflate window for small data:
// those images keep libpng's own writer.
bool banded(const QImage& image)
{
    const std::size_t bytes =
        (static_cast<std::size_t>(image.width()) * kPixelBytes + 1) * static_cast<std::size_t>(image.height());
    return image.width() >= 2 && image.height() >= 2 && bytes > kSmallImageBytes;
}

} // namespace

std::optional<QByteArray> encode_opaque_png(const QImage& image, int deflate_level)
{
    static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "the rows are handed over as B, G, R, pad");
    if (!written_plainly(image))
        return std::nullopt;
    ImageData data;
    const bool in_bands = banded(image);
    try {
        if (in_bands && !compress_in_bands(image, deflate_level, data))
            return std::nullopt;
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, ignore_warning);
    if (!png)
        return std::nullopt;
    png_infop info = png_create_info_struct(png);
    QByteArray out;
    if (in_bands)
        out.reserve(static_cast<qsizetype>(data.stream.size() + 12 * data.chunk_sizes.size() + 128));
    const bool written = info && (in_bands ? write_chunks(png, info, image, deflate_level, data, &out)
                                           : write_rows(png, info, image, deflate_level, &out));
    png_destroy_write_struct(&png, &info);
    if (!written)
        return std::nullopt;
    return out;
}

} // namespace velqa
