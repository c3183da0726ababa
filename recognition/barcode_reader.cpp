#include "recognition/barcode_reader.h"

#include "recognition/code_levels.h"
#include "recognition/code_regions.h"
#include "recognition/linear_extent.h"

#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>
#include <numeric>
#include <stdexcept>
#include <thread>

namespace velqa {

namespace code_reading {

constexpr int kMaxSide = 65535;

// The reader library of this version aborts the process (an assertion in its Result::operator==)
// whenever one of its calls holds two readings of linear codes with the same content: one code
// seen at full size and scaled down, seen along rows and along columns, or two alike codes on
// one page. Matrix symbols compare by position before that point. So the whole picture is read
// for matrix symbols only, and linear codes are read in each region on its own, one code per
// call: a call that can return a single code never compares two.
ZXing::DecodeHints base_hints()
{
    // The library has no inverted pass of its own in this version: decode_barcodes runs it.
    ZXing::DecodeHints hints;
    hints.setTryRotate(true);
    hints.setTryDownscale(true);
    hints.setBinarizer(ZXing::Binarizer::LocalAverage);
    hints.setIsPure(false);
    hints.setMaxNumberOfSymbols(255);
    hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Ignore);
    hints.setReturnErrors(false);
    // Codabar's start and stop characters (A to D) are part of what the code holds.
    hints.setReturnCodabarStartEnd(true);
    return hints;
}

ZXing::DecodeHints matrix_hints()
{
    return base_hints().setFormats(ZXing::BarcodeFormat::MatrixCodes);
}

ZXing::DecodeHints linear_hints()
{
    return base_hints().setFormats(ZXing::BarcodeFormat::LinearCodes).setMaxNumberOfSymbols(1);
}

// GS1 data reads as its application identifiers in brackets, "(01)09501101530003", as printed
// under the code; everything else as its text.
QString readable_text(const ZXing::Result& result)
{
    if (result.contentType() != ZXing::ContentType::GS1)
        return QString::fromStdString(result.text());
    const std::string id = result.symbologyIdentifier();
    ZXing::SymbologyIdentifier symbology;
    if (id.size() == 3) {
        symbology.code = id[1];
        symbology.modifier = id[2];
    }
    ZXing::ByteArray bytes = result.bytes();
    const ZXing::Content content(std::move(bytes), symbology, "GS1");
    return QString::fromStdString(content.text(ZXing::TextMode::HRI));
}

BarcodeResult to_result(const ZXing::Result& result)
{
    BarcodeResult code;
    code.text = readable_text(result);
    code.format = QString::fromUtf8(ZXing::ToString(result.format()));
    for (const ZXing::PointI& p : result.position())
        code.corners << QPointF(p.x, p.y);
    return code;
}

ZXing::ImageView view_of(const QImage& grey, const QRect& area)
{
    const int stride = grey.bytesPerLine() > 0 ? int(grey.bytesPerLine()) : grey.width();
    return ZXing::ImageView(grey.constBits() + std::ptrdiff_t(area.top()) * stride + area.left(), area.width(),
                            area.height(), ZXing::ImageFormat::Lum, stride, 1);
}

// One call of the library over an area of one grey copy; the codes in the copy's pixels.
struct Read {
    const QImage* grey;
    QRect area;
    const ZXing::DecodeHints* hints;
    QTransform to_picture; // from the copy's pixels to the picture's
    bool linear = false;   // the read looks for one linear code
};

std::vector<BarcodeResult> run_read(const Read& read)
{
    std::vector<BarcodeResult> codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view_of(*read.grey, read.area), *read.hints)) {
        BarcodeResult code = to_result(result);
        code.corners.translate(read.area.topLeft());
        codes.push_back(std::move(code));
    }
    return codes;
}

// The reads are independent library calls on pixels nobody writes: a few threads share them,
// taking the next one in turn. Each read's codes keep their place, so the merge below sees
// them in the order of the reads whatever thread ran which.
constexpr unsigned kMaxThreads = 4;

std::vector<std::vector<BarcodeResult>> run_reads(const std::vector<Read>& reads)
{
    std::vector<std::vector<BarcodeResult>> found(reads.size());
    std::vector<std::exception_ptr> errors(reads.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t i = next++; i < reads.size(); i = next++) {
            try {
                found[i] = run_read(reads[i]);
            } catch (...) {
                errors[i] = std::current_exception();
            }
        }
    };
    const unsigned helpers =
        unsigned(std::min<std::size_t>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()), reads.size()}));
    std::vector<std::thread> threads;
    for (unsigned i = 1; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    for (const std::exception_ptr& error : errors) {
        if (error)
            std::rethrow_exception(error);
    }
    return found;
}

// The library pairs up at most a few hundred sets of three alike finder patterns per image, so
// on a page of many QR codes of one size it may return a single one of them. Once a reading has
// found QR codes, the image is read again in overlapping tiles three codes wide, each code whole
// in one of them and each tile holding few codes, for QR codes only (a tile's edge cuts other
// symbols into pieces that could read as shorter codes). Tiles are not made smaller than this,
// so that tiny codes do not make thousands of them.
constexpr int kMinTile = 160;

// Tiles over a read's area once that read found QR codes.
void add_qr_tiles(const Read& read, const std::vector<BarcodeResult>& found, const ZXing::DecodeHints& qr_hints,
                  std::vector<Read>& tiles)
{
    double side = 0;
    for (const BarcodeResult& code : found) {
        if (code.format != QLatin1String("QRCode"))
            continue;
        const QRectF box = code.corners.boundingRect();
        side = std::max({side, box.width(), box.height()});
    }
    const QRect& whole = read.area;
    const int tile = std::max(kMinTile, int(std::ceil(3 * side)));
    if (side <= 0 || (whole.width() <= tile && whole.height() <= tile))
        return;
    const int step = std::max(1, tile - int(std::ceil(1.2 * side)));
    for (int top = whole.top(); top <= whole.bottom(); top += step) {
        for (int left = whole.left(); left <= whole.right(); left += step) {
            const QRect area = QRect(left, top, tile, tile) & whole;
            tiles.push_back({read.grey, area, &qr_hints, read.to_picture, false});
            if (area.right() == whole.right())
                break;
        }
        if (top + tile > whole.bottom())
            break;
    }
}

// A region read for one linear code may hold more of them, closer together than the margins
// that set regions apart (labels one above the other). Once a read found one, the parts of its
// area before and after the code's bars are read again, for a few rounds.
constexpr int kBesideRounds = 4;
constexpr int kMinBeside = 8; // the fewest lines across bars worth a read
constexpr int kMarkContrast = 64;

// Whether anything is printed in the area: a blank part needs no read.
bool has_marks(const QImage& grey, const QRect& area)
{
    int low = 255, high = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* row = grey.constScanLine(y);
        const auto [lo, hi] = std::minmax_element(row + area.left(), row + area.right() + 1);
        low = std::min(low, int(*lo));
        high = std::max(high, int(*hi));
    }
    return high - low >= kMarkContrast;
}

// The bars of the first linear code a read found, in the read's copy.
QRect bars_of(const Read& read, const std::vector<BarcodeResult>& found)
{
    return linear_code_extent(*read.grey, found.front().corners.boundingRect().toAlignedRect(), read.area);
}

// Labels beside each other lie the same way: the parts beside an upright code are read along
// rows only, which halves what a part without a code costs.
std::vector<Read> reads_beside(const std::vector<Read>& reads, const std::vector<std::vector<BarcodeResult>>& found,
                               const ZXing::DecodeHints& upright_hints)
{
    std::vector<Read> beside;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (found[i].empty())
            continue;
        const QRect& area = reads[i].area;
        const QRect bars = bars_of(reads[i], found[i]);
        if (bars.isEmpty())
            continue;
        const bool upright = bars.width() >= bars.height();
        const QRect parts[] = {
            upright ? QRect(QPoint(area.left(), area.top()), QPoint(area.right(), bars.top() - 1))
                    : QRect(QPoint(area.left(), area.top()), QPoint(bars.left() - 1, area.bottom())),
            upright ? QRect(QPoint(area.left(), bars.bottom() + 1), QPoint(area.right(), area.bottom()))
                    : QRect(QPoint(bars.right() + 1, area.top()), QPoint(area.right(), area.bottom())),
        };
        for (const QRect& part : parts) {
            if (part.width() >= kMinBeside && part.height() >= kMinBeside && has_marks(*reads[i].grey, part))
                beside.push_back(
                    {reads[i].grey, part, upright ? &upright_hints : reads[i].hints, reads[i].to_picture, true});
        }
    }
    return beside;
}

struct ReaderHints {
    ZXing::DecodeHints matrix = matrix_hints();
    ZXing::DecodeHints linear = linear_hints();
    ZXing::DecodeHints linear_upright = linear_hints().setTryRotate(false);
    ZXing::DecodeHints qr = matrix_hints().setFormats(ZXing::BarcodeFormat::QRCode);
};

// An area of one copy in both polarities, for one linear code and for every matrix symbol.
void add_area_reads(const CodeLevel& copy, const QRect& area, const QTransform& to_picture, const ReaderHints& hints,
                    std::vector<Read>& reads)
{
    for (const QImage* pass : {&copy.grey, &copy.inverted}) {
        reads.push_back({pass, area, &hints.matrix, to_picture, false});
        reads.push_back({pass, area, &hints.linear, to_picture, true});
    }
}

// Each region of a copy on its own (read whole, the library finds only one Data Matrix or Aztec
// symbol in a picture, and only near its middle). A copy of more regions than that is read whole
// for matrix symbols as well, and its largest regions for linear codes.
void add_region_reads(const CodeLevel& level, const std::vector<QRect>& regions, const ReaderHints& hints,
                      std::vector<Read>& reads)
{
    const QTransform to_picture = QTransform::fromScale(level.factor, level.factor);
    if (int(regions.size()) > kMaxRegions) {
        for (const QImage* pass : {&level.grey, &level.inverted})
            reads.push_back({pass, pass->rect(), &hints.matrix, to_picture, false});
    }
    for (std::size_t i = 0; i < regions.size() && int(i) < kMaxRegions; ++i)
        add_area_reads(level, regions[i], to_picture, hints, reads);
}

// A small code of one or two pixels a module, softened by scaling, misses the detectors'
// patterns by a pixel here and there; enlarged smoothly to twice its size it meets them.
// Regions no longer than this are read enlarged as well.
constexpr int kSmallRegion = 320;

struct EnlargedRegion {
    CodeLevel copy;
    QTransform to_picture;
};

std::vector<EnlargedRegion> enlarged_regions(const QImage& grey, const std::vector<QRect>& regions)
{
    std::vector<EnlargedRegion> enlarged;
    for (std::size_t i = 0; i < regions.size() && int(i) < kMaxRegions; ++i) {
        const QRect& region = regions[i];
        if (std::max(region.width(), region.height()) > kSmallRegion)
            continue;
        EnlargedRegion crop;
        crop.copy = code_level(grey.copy(region)
                                   .scaled(region.size() * 2, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                   .convertToFormat(QImage::Format_Grayscale8),
                               1);
        crop.to_picture = QTransform::fromScale(0.5, 0.5) * QTransform::fromTranslate(region.left(), region.top());
        enlarged.push_back(std::move(crop));
    }
    return enlarged;
}

// One reading and the place of its symbol in the picture's pixels: a linear code's bars (the
// library gives a thin band across them), a matrix symbol's outline.
struct Placed {
    BarcodeResult code;
    QRectF place;
};

Placed placed(const Read& read, BarcodeResult code)
{
    QRectF place = code.corners.boundingRect();
    if (read.linear)
        place = QRectF(linear_code_extent(*read.grey, place.toAlignedRect(), read.area));
    code.corners = read.to_picture.map(code.corners);
    return {std::move(code), read.to_picture.mapRect(place)};
}

// Readings of one symbol from two regions, two copies or two passes: the same symbology and
// text where the places overlap or lie within this many pixels of each other. Alike labels
// printed apart stay two.
constexpr double kAdjoin = 4;

bool same_symbol(const Placed& a, const Placed& b)
{
    const QMarginsF reach(kAdjoin / 2, kAdjoin / 2, kAdjoin / 2, kAdjoin / 2);
    return a.code.text == b.code.text && a.code.format == b.code.format &&
           (a.place + reach).intersects(b.place + reach);
}

// Another text of the same symbology over a symbol already read is a misreading of it: a copy
// too small for its bars, or a code without a check character read along a slant. The picture's
// own reads come first, so the reading kept is the one made at the finest size.
bool misreads(const Placed& kept, const Placed& later)
{
    return kept.code.format == later.code.format && kept.place.intersects(later.place);
}

// The first reading of each symbol, its place grown by every later reading of it.
void merge(std::vector<Placed>& codes, Placed next)
{
    for (Placed& kept : codes) {
        if (same_symbol(kept, next)) {
            kept.place |= next.place;
            return;
        }
        if (misreads(kept, next))
            return;
    }
    codes.push_back(std::move(next));
}

// The reading's order of places: rows from top to bottom, left to right in a row.
std::vector<std::size_t> reading_order(const std::vector<QRectF>& boxes)
{
    std::vector<std::size_t> by_top(boxes.size());
    std::iota(by_top.begin(), by_top.end(), std::size_t(0));
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].top() < boxes[b].top(); });
    std::vector<std::vector<std::size_t>> rows;
    double row_bottom = 0;
    for (const std::size_t i : by_top) {
        const QRectF& box = boxes[i];
        if (!rows.empty() && box.top() < row_bottom) {
            row_bottom = std::max(row_bottom, box.top() + box.height());
        } else {
            rows.emplace_back();
            row_bottom = box.top() + box.height();
        }
        rows.back().push_back(i);
    }
    std::vector<std::size_t> order;
    order.reserve(boxes.size());
    for (std::vector<std::size_t>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [&](std::size_t a, std::size_t b) { return boxes[a].left() < boxes[b].left(); });
        order.insert(order.end(), row.begin(), row.end());
    }
    return order;
}

std::vector<BarcodeResult> in_order(std::vector<BarcodeResult> codes, const std::vector<QRectF>& boxes)
{
    std::vector<BarcodeResult> ordered;
    ordered.reserve(codes.size());
    for (const std::size_t i : reading_order(boxes))
        ordered.push_back(std::move(codes[i]));
    return ordered;
}

void check_readable(const QImage& grey)
{
    if (grey.constBits() == nullptr)
        throw std::invalid_argument("Can not construct an ImageView from a NULL pointer");
    if (grey.width() <= 0 || grey.height() <= 0)
        throw std::invalid_argument("Neither width nor height of ImageView can be less or equal to 0");
    if (grey.width() > kMaxSide || grey.height() > kMaxSide)
        throw std::invalid_argument("Maximum image width/height is 65535");
}

std::vector<BarcodeResult> decode(const QImage& grey)
{
    const ReaderHints hints;
    // The picture at its size and smaller: a code too large to read at one size reads at another.
    const std::vector<CodeLevel> levels = code_levels(grey);
    std::vector<Read> reads;
    std::vector<EnlargedRegion> enlarged;
    for (const CodeLevel& level : levels) {
        const std::vector<QRect> regions = code_regions(level.grey);
        add_region_reads(level, regions, hints, reads);
        if (level.factor == 1)
            enlarged = enlarged_regions(level.grey, regions);
    }
    // The small regions enlarged, after the picture's own reads, whose places are finer.
    for (const EnlargedRegion& crop : enlarged)
        add_area_reads(crop.copy, crop.copy.grey.rect(), crop.to_picture, hints, reads);
    std::vector<std::vector<BarcodeResult>> found = run_reads(reads);
    std::vector<Read> tiles;
    for (std::size_t i = 0; i < reads.size(); ++i)
        add_qr_tiles(reads[i], found[i], hints.qr, tiles);
    // Each read's codes, then the tiles' (which only add codes a read's area held too many of),
    // then the linear codes beside the ones found, round by round.
    std::vector<std::vector<BarcodeResult>> tiled = run_reads(tiles);
    std::vector<Read> done = reads;
    done.insert(done.end(), tiles.begin(), tiles.end());
    std::move(tiled.begin(), tiled.end(), std::back_inserter(found));
    std::vector<Read> linear_reads;
    std::vector<std::vector<BarcodeResult>> linear_found;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].linear) {
            linear_reads.push_back(reads[i]);
            linear_found.push_back(found[i]);
        }
    }
    for (int round = 0; round < kBesideRounds && !linear_reads.empty(); ++round) {
        linear_reads = reads_beside(linear_reads, linear_found, hints.linear_upright);
        linear_found = run_reads(linear_reads);
        done.insert(done.end(), linear_reads.begin(), linear_reads.end());
        found.insert(found.end(), linear_found.begin(), linear_found.end());
    }
    std::vector<Placed> symbols;
    for (std::size_t i = 0; i < done.size(); ++i) {
        for (BarcodeResult& code : found[i])
            merge(symbols, placed(done[i], std::move(code)));
    }
    std::vector<BarcodeResult> codes;
    std::vector<QRectF> places;
    for (Placed& symbol : symbols) {
        codes.push_back(std::move(symbol.code));
        places.push_back(symbol.place);
    }
    // Ordered by where the symbols lie, bars and all: a linear code's band alone is a line that
    // would fall into a row of its own.
    return in_order(std::move(codes), places);
}

} // namespace code_reading

std::vector<BarcodeResult> decode_barcodes(const QImage& image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    code_reading::check_readable(grey);
    return code_reading::decode(grey);
}

std::vector<BarcodeResult> order_barcodes(std::vector<BarcodeResult> codes)
{
    std::vector<QRectF> boxes;
    boxes.reserve(codes.size());
    for (const BarcodeResult& code : codes)
        boxes.push_back(code.corners.boundingRect());
    return code_reading::in_order(std::move(codes), boxes);
}

std::optional<QUrl> barcode_link(const BarcodeResult& code)
{
    const QUrl url(code.text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return std::nullopt;
    if (url.host(QUrl::FullyDecoded).isEmpty())
        return std::nullopt;
    return url;
}

} // namespace velqa
