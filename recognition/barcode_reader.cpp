#include "recognition/barcode_reader.h"

#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>

#include <algorithm>
#include <stdexcept>

namespace velqa {

namespace {

constexpr int kMaxSide = 65535;

ZXing::DecodeHints reader_hints()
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

void read_into(const QImage& grey, const ZXing::DecodeHints& hints, std::vector<BarcodeResult>& codes)
{
    const int stride = grey.bytesPerLine() > 0 ? int(grey.bytesPerLine()) : grey.width();
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum, stride, 1);
    const std::size_t known = codes.size();
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view, hints)) {
        BarcodeResult code = to_result(result);
        const auto first_pass_end = codes.begin() + std::ptrdiff_t(known);
        if (std::none_of(codes.begin(), first_pass_end, [&](const BarcodeResult& c) { return same_code(c, code); }))
            codes.push_back(std::move(code));
    }
}

} // namespace

std::vector<BarcodeResult> decode_barcodes(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.constBits() == nullptr)
        throw std::invalid_argument("Can not construct an ImageView from a NULL pointer");
    if (grey.width() <= 0 || grey.height() <= 0)
        throw std::invalid_argument("Neither width nor height of ImageView can be less or equal to 0");
    if (grey.width() > kMaxSide || grey.height() > kMaxSide)
        throw std::invalid_argument("Maximum image width/height is 65535");
    const ZXing::DecodeHints hints = reader_hints();
    std::vector<BarcodeResult> codes;
    read_into(grey, hints, codes);
    grey.invertPixels();
    read_into(grey, hints, codes);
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
