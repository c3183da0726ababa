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

// Every code in the image, in reading order. The picture and copies of it at a half and a
// quarter of its size (code_levels) are each split into the regions that blank margins set
// apart (code_regions); each region is read on its own, as it is and with its grey levels
// inverted (light codes on dark ground), for one linear code and for every matrix symbol, and
// small regions once more at twice their size. A region holding QR codes is read again over
// overlapping tiles (the library returns only some codes of a page full of them), and the parts
// of a region beside a linear code found in it are read for more. Readings of one symbol (same
// symbology and text, places that overlap or touch) are one result; the order follows where the
// symbols lie, a linear code's whole bars rather than the reader's band across them. Throws
// std::invalid_argument for an image without pixels, of zero size or wider or taller than 65535
// pixels.
std::vector<BarcodeResult> decode_barcodes(const QImage& image);

// Reading order over the codes' bounding rectangles: sorted by top, a code joins the current
// row while its top lies strictly above the row's bottom (which only grows), each row sorted
// by left. Equal keys keep their order.
std::vector<BarcodeResult> order_barcodes(std::vector<BarcodeResult> codes);

// The code's text as a web link: an http or https address with a host, spaces around ignored.
std::optional<QUrl> barcode_link(const BarcodeResult& code);

} // namespace velqa
