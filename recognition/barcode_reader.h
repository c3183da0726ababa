#pragma once
// Reading QR codes and barcodes out of a captured image: every code the reader library finds,
// in the order a person reads them (rows from top to bottom, left to right inside a row), and
// the test that tells a code holding a web link. Pure computation: any thread.

#include <QPolygonF>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

class QImage;

namespace velqa {

struct BarcodeResult {
    QString text;      // the human-readable content
    QString format;    // the library's name of the symbology ("QRCode", "EAN-13", ...)
    QPolygonF corners; // the position quadrilateral in pixels of the scanned image
};

// Every code in the image, in reading order. The plain reading reads each region that blank
// margins set apart (code_regions) for every matrix symbol and for one linear code, paints over
// each code it finds and reads what is left again while that can find more: every code one call
// of the library would return, and those it cannot (codes alike, or more than it returns of one
// kind), each read once. Only where marks are left unexplained, further reads that can find
// more there: the grey levels inverted on dark ground, small softened regions enlarged, coarse
// marks halved and quartered (code_sheet). Readings of one symbol (same symbology and text,
// places that overlap or touch) are one result, and the first reading of a place is kept over
// another text of its symbology; the order follows where the symbols lie, a linear code's whole
// bars rather than the reader's band across them. Throws std::invalid_argument for an image
// without pixels, of zero size or wider or taller than 65535 pixels.
std::vector<BarcodeResult> decode_barcodes(const QImage& image);

// Reading order over the codes' bounding rectangles: sorted by top, a code joins the current
// row when it shares at least a quarter of the lower one's height with the row's first code (the
// row's extent does not grow with its codes), each row sorted by left. Equal keys keep their
// order.
std::vector<BarcodeResult> order_barcodes(std::vector<BarcodeResult> codes);

// The code's text as a web link: an http or https address with a host, spaces around ignored.
std::optional<QUrl> barcode_link(const BarcodeResult& code);

} // namespace velqa
