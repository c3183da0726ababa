#include "recognition/barcode_reader.h"

#include "recognition/code_regions.h"
#include "recognition/linear_extent.h"

#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <thread>

namespace velqa {

namespace {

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

bool same_code(const BarcodeResult& a, const BarcodeResult& b)
{
    return a.text == b.text && a.format == b.format && a.corners.intersects(b.corners);
}

ZXing::ImageView view_of(const QImage& grey, const QRect& area)
{
    const int stride = grey.bytesPerLine() > 0 ? int(grey.bytesPerLine()) : grey.width();
    return ZXing::ImageView(grey.constBits() + std::ptrdiff_t(area.top()) * stride + area.left(), area.width(),
                            area.height(), ZXing::ImageFormat::Lum, stride, 1);
}

void add_new(std::vector<BarcodeResult>& codes, BarcodeResult code)
{
    if (std::none_of(codes.begin(), codes.end(), [&](const BarcodeResult& c) { return same_code(c, code); }))
        codes.push_back(std::move(code));
}

// One call of the library over an area of one grey copy; the codes in the copy's pixels.
struct Read {
    const QImage* grey;
    QRect area;
    const ZXing::DecodeHints* hints;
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

void merge(std::vector<BarcodeResult>& codes, std::vector<std::vector<BarcodeResult>> found)
{
    for (std::vector<BarcodeResult>& batch : found) {
        for (BarcodeResult& code : batch)
            add_new(codes, std::move(code));
    }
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
            tiles.push_back({read.grey, area, &qr_hints});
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
        const QRect bars =
            linear_code_extent(*reads[i].grey, found[i].front().corners.boundingRect().toAlignedRect(), area);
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
                beside.push_back({reads[i].grey, part, upright ? &upright_hints : reads[i].hints});
        }
    }
    return beside;
}

} // namespace

std::vector<BarcodeResult> decode_barcodes(const QImage& image)
{
    std::array<QImage, 2> greys = {image.convertToFormat(QImage::Format_Grayscale8), QImage()};
    const QImage& grey = greys[0];
    if (grey.constBits() == nullptr)
        throw std::invalid_argument("Can not construct an ImageView from a NULL pointer");
    if (grey.width() <= 0 || grey.height() <= 0)
        throw std::invalid_argument("Neither width nor height of ImageView can be less or equal to 0");
    if (grey.width() > kMaxSide || grey.height() > kMaxSide)
        throw std::invalid_argument("Maximum image width/height is 65535");
    greys[1] = grey;
    greys[1].invertPixels();
    const ZXing::DecodeHints matrix = matrix_hints();
    const ZXing::DecodeHints linear = linear_hints();
    const ZXing::DecodeHints linear_upright = linear_hints().setTryRotate(false);
    const ZXing::DecodeHints qr = matrix_hints().setFormats(ZXing::BarcodeFormat::QRCode);
    // Each region on its own in both polarities, for one linear code and for every matrix
    // symbol (read whole, the library finds only one Data Matrix or Aztec symbol in a picture,
    // and only near its middle). A picture of more regions than that is read whole for matrix
    // symbols as well, and its largest regions for linear codes.
    std::vector<QRect> regions = code_regions(grey);
    std::vector<Read> reads;
    if (int(regions.size()) > kMaxRegions) {
        for (const QImage& pass : greys)
            reads.push_back({&pass, grey.rect(), &matrix});
        regions.resize(kMaxRegions);
    }
    for (const QRect& region : regions) {
        for (const QImage& pass : greys) {
            reads.push_back({&pass, region, &matrix});
            reads.push_back({&pass, region, &linear});
        }
    }
    std::vector<std::vector<BarcodeResult>> found = run_reads(reads);
    std::vector<Read> tiles;
    for (std::size_t i = 0; i < reads.size(); ++i)
        add_qr_tiles(reads[i], found[i], qr, tiles);
    // Each read's codes, then the tiles' (which only add codes a read's area held too many of),
    // then the linear codes beside the ones found, round by round.
    std::vector<std::vector<BarcodeResult>> tiled = run_reads(tiles);
    std::move(tiled.begin(), tiled.end(), std::back_inserter(found));
    std::vector<Read> linear_reads;
    std::vector<std::vector<BarcodeResult>> linear_found;
    for (std::size_t i = 0; i < reads.size(); ++i) {
        if (reads[i].hints == &linear) {
            linear_reads.push_back(reads[i]);
            linear_found.push_back(found[i]);
        }
    }
    for (int round = 0; round < kBesideRounds && !linear_reads.empty(); ++round) {
        linear_reads = reads_beside(linear_reads, linear_found, linear_upright);
        linear_found = run_reads(linear_reads);
        found.insert(found.end(), linear_found.begin(), linear_found.end());
    }
    std::vector<BarcodeResult> codes;
    merge(codes, std::move(found));
    return order_barcodes(std::move(codes));
}

std::vector<BarcodeResult> order_barcodes(std::vector<BarcodeResult> codes)
{
    std::stable_sort(codes.begin(), codes.end(), [](const BarcodeResult& a, const BarcodeResult& b) {
        return a.corners.boundingRect().top() < b.corners.boundingRect().top();
    });
    std::vector<std::vector<BarcodeResult>> rows;
    double row_bottom = 0;
    for (BarcodeResult& code : codes) {
        const QRectF box = code.corners.boundingRect();
        if (!rows.empty() && box.top() < row_bottom) {
            row_bottom = std::max(row_bottom, box.top() + box.height());
        } else {
            rows.emplace_back();
            row_bottom = box.top() + box.height();
        }
        rows.back().push_back(std::move(code));
    }
    std::vector<BarcodeResult> ordered;
    ordered.reserve(codes.size());
    for (std::vector<BarcodeResult>& row : rows) {
        std::stable_sort(row.begin(), row.end(), [](const BarcodeResult& a, const BarcodeResult& b) {
            return a.corners.boundingRect().left() < b.corners.boundingRect().left();
        });
        std::move(row.begin(), row.end(), std::back_inserter(ordered));
    }
    return ordered;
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
