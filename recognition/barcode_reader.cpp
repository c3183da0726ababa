#include "recognition/barcode_reader.h"

#include "recognition/code_regions.h"

#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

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

void read_area(const QImage& grey, const QRect& area, const ZXing::DecodeHints& hints,
               std::vector<BarcodeResult>& codes)
{
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view_of(grey, area), hints)) {
        BarcodeResult code = to_result(result);
        code.corners.translate(area.topLeft());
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

void read_qr_tiles(const QImage& grey, const ZXing::DecodeHints& hints, std::size_t known,
                   std::vector<BarcodeResult>& codes)
{
    double side = 0;
    for (std::size_t i = known; i < codes.size(); ++i) {
        if (codes[i].format != QLatin1String("QRCode"))
            continue;
        const QRectF box = codes[i].corners.boundingRect();
        side = std::max({side, box.width(), box.height()});
    }
    const int tile = std::max(kMinTile, int(std::ceil(3 * side)));
    if (side <= 0 || (grey.width() <= tile && grey.height() <= tile))
        return;
    const int step = std::max(1, tile - int(std::ceil(1.2 * side)));
    ZXing::DecodeHints qr_hints = hints;
    qr_hints.setFormats(ZXing::BarcodeFormat::QRCode);
    for (int top = 0; top < grey.height(); top += step) {
        for (int left = 0; left < grey.width(); left += step) {
            const QRect area = QRect(left, top, tile, tile) & grey.rect();
            read_area(grey, area, qr_hints, codes);
            if (area.right() == grey.width() - 1)
                break;
        }
        if (top + tile >= grey.height())
            break;
    }
}

void read_matrix_symbols(const QImage& grey, std::vector<BarcodeResult>& codes)
{
    const std::size_t known = codes.size();
    const ZXing::DecodeHints hints = matrix_hints();
    read_area(grey, grey.rect(), hints, codes);
    read_qr_tiles(grey, hints, known, codes);
}

// Whether an earlier reading already covers the middle of the region: a region that holds a
// found matrix symbol is not read again for one.
bool holds_found_code(const QRect& region, const std::vector<BarcodeResult>& codes)
{
    const QPointF middle = QRectF(region).center();
    return std::any_of(codes.begin(), codes.end(),
                       [&](const BarcodeResult& c) { return c.corners.containsPoint(middle, Qt::OddEvenFill); });
}

// Each region in both grey polarities: one linear code, and the matrix symbols the whole
// picture's reading did not give (the library finds only one Data Matrix or Aztec symbol in a
// picture, and only near its middle).
void read_regions(const std::array<QImage, 2>& greys, std::vector<BarcodeResult>& codes)
{
    const ZXing::DecodeHints linear = linear_hints();
    const ZXing::DecodeHints matrix = matrix_hints();
    for (const QRect& region : code_regions(greys[0])) {
        const bool known = holds_found_code(region, codes);
        for (const QImage& grey : greys) {
            read_area(grey, region, linear, codes);
            if (!known)
                read_area(grey, region, matrix, codes);
        }
    }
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
    std::vector<BarcodeResult> codes;
    for (const QImage& pass : greys)
        read_matrix_symbols(pass, codes);
    read_regions(greys, codes);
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
