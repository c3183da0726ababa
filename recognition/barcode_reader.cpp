#include "recognition/barcode_reader.h"

#include "recognition/code_regions.h"
#include "recognition/code_sheet.h"
#include "recognition/linear_extent.h"

#include <ZXing/Content.h>
#include <ZXing/ReadBarcode.h>

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <numeric>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace velqa {

namespace code_reading {

constexpr int kMaxSide = 65535;

// The reader library of this version aborts the process (an assertion in its Result::operator==)
// whenever one of its calls holds two readings of linear codes with the same content: two alike
// labels side by side, or, on a picture of 500 pixels and more, one code read at two of the sizes
// it scales the picture to. Matrix symbols compare by position before that point. So the single
// call over the picture with every symbology cannot be made: matrix symbols are read with all its
// options, linear codes one per call (a call that can return a single code never compares two).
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

struct ReaderHints {
    ZXing::DecodeHints matrix = matrix_hints();
    ZXing::DecodeHints linear = linear_hints();
    ZXing::DecodeHints qr = matrix_hints().setFormats(ZXing::BarcodeFormat::QRCode);
    ZXing::DecodeHints matrix_but_qr = matrix_hints().setFormats(
        ZXing::BarcodeFormat::Aztec | ZXing::BarcodeFormat::DataMatrix | ZXing::BarcodeFormat::MaxiCode |
        ZXing::BarcodeFormat::PDF417 | ZXing::BarcodeFormat::MicroQRCode);
};

// One call of the library over an area of a sheet; the codes in the sheet's pixels.
struct Read {
    const CodeSheet* sheet;
    QRect area;
    const ZXing::DecodeHints* hints;
    bool linear = false; // the read looks for one linear code
};

std::vector<BarcodeResult> run_read(const Read& read)
{
    std::vector<BarcodeResult> codes;
    for (const ZXing::Result& result : ZXing::ReadBarcodes(view_of(read.sheet->grey, read.area), *read.hints)) {
        BarcodeResult code = to_result(result);
        code.corners.translate(read.area.topLeft());
        codes.push_back(std::move(code));
    }
    return codes;
}

// The reads of a round are independent library calls on pixels nobody writes meanwhile: a few
// threads share them, taking the next one in turn. Each read's codes keep their place, so the
// merge sees them in the order of the reads whatever thread ran which.
constexpr unsigned kMaxThreads = 4;

// A round's reads and what they found, shared with its helpers. On a busy machine a new thread
// may wait for the scheduler's next tick, milliseconds, before it runs, while the reads of a small
// picture take less: the caller then takes them all itself. So the caller waits for the reads that
// were taken, never for a helper to start; a helper that starts once none is left ends at once,
// touching nothing but this state, which it holds.
struct Round {
    const std::vector<Read>* reads = nullptr; // dereferenced only for a read taken: the caller waits for it
    std::size_t count = 0;
    std::vector<std::vector<BarcodeResult>> found;
    std::vector<std::exception_ptr> errors;
    std::atomic<std::size_t> next{0};
    std::mutex mutex;
    std::condition_variable all_done;
    std::size_t finished = 0;
};

void take_reads(Round& round)
{
    for (std::size_t i = round.next++; i < round.count; i = round.next++) {
        try {
            round.found[i] = run_read((*round.reads)[i]);
        } catch (...) {
            round.errors[i] = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(round.mutex);
        if (++round.finished == round.count)
            round.all_done.notify_all();
    }
}

std::vector<std::vector<BarcodeResult>> run_reads(const std::vector<Read>& reads)
{
    auto round = std::make_shared<Round>();
    round->reads = &reads;
    round->count = reads.size();
    round->found.resize(reads.size());
    round->errors.resize(reads.size());
    const unsigned helpers =
        unsigned(std::min<std::size_t>({kMaxThreads, std::max(1u, std::thread::hardware_concurrency()), reads.size()}));
    for (unsigned i = 1; i < helpers; ++i) {
        // A helper that cannot be started leaves its share to the caller: an error escaping here
        // would end the round while the helpers already started could still take its reads.
        // Detached on purpose: joining would wait for a helper to be scheduled only to find no
        // read left; one that outlives the round touches nothing but the round it holds, nothing
        // that the end of the process destroys.
        try {
            std::thread([round] { take_reads(*round); }).detach();
        } catch (const std::system_error&) {
            break;
        }
    }
    take_reads(*round);
    {
        std::unique_lock<std::mutex> lock(round->mutex);
        round->all_done.wait(lock, [&] { return round->finished == round->count; });
    }
    for (const std::exception_ptr& error : round->errors) {
        if (error)
            std::rethrow_exception(error);
    }
    return std::move(round->found);
}

// One reading, where its symbol lies in the picture (a linear code's bars, the library giving a
// thin band across them; a matrix symbol's outline) and the same outline on its sheet.
struct Placed {
    BarcodeResult code; // corners in the picture's pixels
    QRectF place;
    QPolygonF outline;
};

Placed placed(const Read& read, BarcodeResult code)
{
    QPolygonF outline = code.corners;
    if (read.linear)
        outline = QPolygonF(
            QRectF(linear_code_extent(read.sheet->grey, code.corners.boundingRect().toAlignedRect(), read.area)));
    const QTransform& to_picture = read.sheet->to_picture;
    code.corners = to_picture.map(code.corners);
    return {std::move(code), to_picture.map(outline).boundingRect(), std::move(outline)};
}

// Readings of one symbol from two reads: the same symbology and text where the places overlap or
// lie within this many pixels of each other. Alike labels printed apart stay two.
constexpr double kAdjoin = 4;

bool same_symbol(const Placed& a, const Placed& b)
{
    const QMarginsF reach(kAdjoin / 2, kAdjoin / 2, kAdjoin / 2, kAdjoin / 2);
    return a.code.text == b.code.text && a.code.format == b.code.format &&
           (a.place + reach).intersects(b.place + reach);
}

// The symbols read, each once, in the order of their first readings.
struct Symbols {
    std::vector<Placed> kept;

    // Whether the reading is of a symbol not read yet.
    bool add(const Placed& next)
    {
        if (std::any_of(kept.begin(), kept.end(), [&](const Placed& symbol) { return same_symbol(symbol, next); }))
            return false;
        kept.push_back(next);
        return true;
    }
};

// The library stops after this many codes, and so does the reading.
constexpr std::size_t kMaxCodes = 255;

// An area of a sheet to read for matrix symbols, for one linear code, or both; where the last read
// of its place found QR codes, with QR codes read in tiles (below). The whole of a picture of very
// many regions is read for matrix symbols alone, once.
struct Area {
    QRect rect;
    bool matrix = true;
    bool linear = true;
    double qr_side = 0; // the largest of the QR codes found there last, in sheet pixels
    bool once = false;
    bool leftover = false; // what is left of an area where codes were read
};

// The library pairs up at most a few hundred sets of three alike finder patterns per image, so in
// an area of many QR codes of one size it may return only some of them. Where a read found QR
// codes, what is left of its area is read for them in overlapping tiles three codes wide, each
// code whole in one of them and each tile holding few (a tile's edge cuts other symbols into
// pieces that could read as shorter codes, so the tiles look for QR codes only, and the area
// whole for the other matrix symbols). Tiles are not made smaller than this, so that tiny codes
// do not make thousands of them.
constexpr int kMinTile = 160;

int tile_side(const Area& area)
{
    return std::max(kMinTile, int(std::ceil(3 * area.qr_side)));
}

bool tiled(const Area& area)
{
    const int tile = tile_side(area);
    return area.qr_side > 0 && (area.rect.width() > tile || area.rect.height() > tile);
}

void add_qr_tiles(const CodeSheet* sheet, const Area& area, const ReaderHints& hints, std::vector<Read>& reads)
{
    const QRect& whole = area.rect;
    const int tile = tile_side(area);
    const int step = std::max(1, tile - int(std::ceil(1.2 * area.qr_side)));
    for (int top = whole.top(); top <= whole.bottom(); top += step) {
        for (int left = whole.left(); left <= whole.right(); left += step) {
            const QRect part = QRect(left, top, tile, tile) & whole;
            reads.push_back({sheet, part, &hints.qr, false});
            if (part.right() == whole.right())
                break;
        }
        if (top + tile > whole.bottom())
            break;
    }
}

// What the reads of one area found that was not known yet.
struct Finds {
    bool painted = false; // a code, new or read before, was painted over
    bool linear = false;
    bool matrix = false;
    double qr_side = 0;

    void note(const Placed& reading, bool linear_read)
    {
        (linear_read ? linear : matrix) = true;
        if (reading.code.format == QLatin1String("QRCode")) {
            const QRectF box = reading.outline.boundingRect();
            qr_side = std::max({qr_side, box.width(), box.height()});
        }
    }
};

// What is left of an area once its codes are painted over is read again where that can find
// more: for linear codes after a linear code (a read returns one), for matrix symbols after a
// matrix symbol (a read returns only some of a crowded area's, and a single Data Matrix or Aztec
// symbol).
Area area_left(const QRect& left, const Finds& finds)
{
    Area area{left};
    area.leftover = true;
    area.linear = finds.linear;
    area.matrix = finds.matrix;
    area.qr_side = finds.qr_side;
    return area;
}

// One copy of the picture read area by area. A read returns at most one linear code (the library
// of this version aborts the process, an assertion in its Result::operator==, when one call holds
// two readings of linear codes with the same content: two alike labels side by side, or one code
// seen at two sizes), and only some of the matrix symbols of a crowded area. So every code a read
// finds is painted over on the sheet and what is left of the area is read again while that can
// find more: codes side by side, one above the other or alike are each read once.
struct Pass {
    std::unique_ptr<CodeSheet> sheet;
    std::vector<Area> areas;        // to read in the next round
    std::vector<QRect> unexplained; // what is left of areas whose reads found nothing more
    std::vector<QRect> leftovers;   // those of them left of areas where codes were read
};

Pass pass_over(CodeSheet sheet, const std::vector<QRect>& areas)
{
    Pass pass{std::make_unique<CodeSheet>(std::move(sheet)), {}, {}, {}};
    for (const QRect& rect : areas)
        pass.areas.push_back({rect});
    return pass;
}

// Rounds of reads until no pass has an area left; each round's reads of every pass run together.
constexpr int kMaxRounds = 32;

void read_passes(const std::vector<Pass*>& passes, Symbols& symbols, const ReaderHints& hints)
{
    for (int round = 0; round < kMaxRounds && symbols.kept.size() < kMaxCodes; ++round) {
        std::vector<Read> reads;
        std::vector<std::pair<Pass*, const Area*>> owners; // the pass and area of each group of reads
        std::vector<std::size_t> first;                    // each group's first read
        for (Pass* pass : passes) {
            for (const Area& area : pass->areas) {
                owners.push_back({pass, &area});
                first.push_back(reads.size());
                const bool tiles = area.matrix && tiled(area);
                if (area.matrix)
                    reads.push_back(
                        {pass->sheet.get(), area.rect, tiles ? &hints.matrix_but_qr : &hints.matrix, false});
                if (area.linear)
                    reads.push_back({pass->sheet.get(), area.rect, &hints.linear, true});
                if (tiles)
                    add_qr_tiles(pass->sheet.get(), area, hints, reads);
            }
        }
        if (reads.empty())
            return;
        first.push_back(reads.size());
        std::vector<std::vector<BarcodeResult>> found = run_reads(reads);
        // Every reading is placed before any is painted over: a linear code's place follows its bars.
        std::vector<std::vector<std::pair<Placed, bool>>> readings(owners.size()); // and whether linear
        for (std::size_t group = 0; group < owners.size(); ++group) {
            for (std::size_t r = first[group]; r < first[group + 1]; ++r) {
                for (BarcodeResult& code : found[r])
                    readings[group].push_back({placed(reads[r], std::move(code)), reads[r].linear});
            }
        }
        // Each group's codes in the order of its reads, painted over.
        std::vector<Finds> finds(owners.size());
        for (std::size_t group = 0; group < owners.size(); ++group) {
            for (const auto& [reading, linear] : readings[group]) {
                if (symbols.kept.size() >= kMaxCodes)
                    break;
                blank_outline(*owners[group].first->sheet, reading.outline);
                finds[group].painted = true;
                if (symbols.add(reading))
                    finds[group].note(reading, linear);
            }
        }
        std::vector<std::vector<Area>> next(passes.size());
        for (std::size_t group = 0; group < owners.size(); ++group) {
            const auto [pass, area] = owners[group];
            if (area->once)
                continue;
            if (!finds[group].painted) {
                pass->unexplained.push_back(area->rect);
                if (area->leftover)
                    pass->leftovers.push_back(area->rect);
                continue;
            }
            std::vector<Area>& to_read =
                next[std::size_t(std::find(passes.begin(), passes.end(), pass) - passes.begin())];
            for (const QRect& left : code_regions(pass->sheet->grey, pass->sheet->page, area->rect)) {
                const Area again = area_left(left, finds[group]);
                if (again.matrix || again.linear) {
                    to_read.push_back(again);
                } else {
                    pass->unexplained.push_back(left);
                    pass->leftovers.push_back(left);
                }
            }
        }
        for (std::size_t p = 0; p < passes.size(); ++p)
            passes[p]->areas = std::move(next[p]);
    }
}

// The plain reading: the picture as it is, each region that blank margins set apart (read whole,
// the library finds only one Data Matrix or Aztec symbol in a picture, and only near its middle).
// A picture of more regions than that is read whole for matrix symbols as well, and its largest
// regions in full.
Pass plain_pass(QImage grey)
{
    CodeSheet sheet = whole_sheet(std::move(grey));
    std::vector<QRect> regions = code_regions(sheet.grey, sheet.page, sheet.grey.rect());
    const bool crowded = int(regions.size()) > kMaxRegions;
    if (crowded)
        regions.resize(kMaxRegions);
    Pass pass = pass_over(std::move(sheet), regions);
    if (crowded)
        pass.areas.push_back({pass.sheet->grey.rect(), true, false, 0, true});
    return pass;
}

// Regions of no more pixels than a square this long a side are read enlarged when the plain
// reading left them soft and unexplained: at twice and at three times their size, since a linear
// code shrunk to a pixel a module (a page of codes at 50 %) is smoothed into bars that twice
// their size still blurs together.
constexpr int kSmallRegion = 320;
// What is left beside codes read is code material, not text: codes packed together at 50 % are
// one leftover as wide as a row of them, read enlarged up to a square this long a side.
constexpr int kSmallLeftover = 640;
constexpr int kEnlargements[] = {2, 3};
// Copies are halved down to a quarter of the picture, while their shorter side keeps this many
// pixels.
constexpr int kMaxLevelFactor = 4;
constexpr int kMinLevelSide = 48;

// The regions of a halved sheet that hold the given areas of the sheet it was made from.
std::vector<QRect> halved_areas(const CodeSheet& half, const std::vector<QRect>& areas)
{
    std::vector<QRect> held;
    for (const QRect& region : code_regions(half.grey, half.page, half.grey.rect())) {
        const bool holds = std::any_of(areas.begin(), areas.end(), [&](const QRect& area) {
            return region.intersects(QRect(area.topLeft() / 2, area.size() / 2));
        });
        if (holds)
            held.push_back(region);
    }
    return held;
}

// Codes packed closer than the gap that sets regions apart share a region, and the library finds
// only one Data Matrix or Aztec symbol in a read, and only near its middle, while a region's
// leftovers are read again only for the kind of code found there last: a matrix symbol among
// linear codes may never be read alone. Where the plain reading left marks unexplained beside
// codes it read, they are parted again at any blank cell between them and each piece is read for
// matrix symbols; the pieces still unexplained go to the reads beyond the plain one beside the
// areas they came from (a small piece enlarged: a matrix symbol shrunk to a few pixels a module).
// Regions where nothing was read (text on a screen) are not parted: their words would make
// hundreds of pieces.
constexpr int kPackedGap = 0;
// A piece that can hold a matrix symbol: no thinner than a small symbol at two pixels a module
// (with the margins the regions are grown by), and not a line of words, far wider than high.
constexpr int kMinMatrixPiece = 24 + 2 * kRegionMargin;
constexpr double kMaxMatrixAspect = 2.5;

bool may_hold_matrix_symbol(const QRect& piece)
{
    const int shorter = std::min(piece.width(), piece.height());
    const int longer = std::max(piece.width(), piece.height());
    return shorter >= kMinMatrixPiece && longer <= kMaxMatrixAspect * shorter;
}

std::vector<QRect> read_packed_codes(const Pass& plain, Symbols& symbols, const ReaderHints& hints)
{
    std::vector<QRect> pieces;
    for (const QRect& area : plain.leftovers) {
        for (const QRect& piece : code_regions(plain.sheet->grey, plain.sheet->page, area, kPackedGap))
            if (may_hold_matrix_symbol(piece))
                pieces.push_back(piece);
    }
    std::vector<QRect> left = plain.unexplained;
    if (pieces.empty())
        return left;
    Pass packed{std::make_unique<CodeSheet>(*plain.sheet), {}, {}, {}};
    for (const QRect& piece : pieces)
        packed.areas.push_back({piece, true, false, 0, false});
    read_passes({&packed}, symbols, hints);
    // The areas as the plain reading left them (a linear code whole) and, where they were parted,
    // their pieces still unexplained (a matrix symbol alone).
    for (const QRect& piece : packed.unexplained)
        if (std::find(left.begin(), left.end(), piece) == left.end())
            left.push_back(piece);
    return left;
}

// Reads beyond the plain one, only where the plain reading left marks unexplained and only those
// that can find something there: the grey levels inverted where the marks stand on dark ground,
// a soft small region enlarged, and copies halved, with what is left of them, where the marks are
// coarse. Each copy's reads, too, paint over what they find and read again.
void read_more(Pass& plain, std::vector<QRect> left, Symbols& symbols, const ReaderHints& hints)
{
    const auto small = [&plain](const QRect& area) {
        const bool beside_codes =
            std::find(plain.leftovers.begin(), plain.leftovers.end(), area) != plain.leftovers.end();
        const qint64 side = beside_codes ? kSmallLeftover : kSmallRegion;
        return qint64(area.width()) * area.height() <= side * side;
    };
    std::vector<std::unique_ptr<Pass>> passes;
    const auto keep = [&passes](CodeSheet sheet, const std::vector<QRect>& areas) {
        return passes.emplace_back(std::make_unique<Pass>(pass_over(std::move(sheet), areas))).get();
    };
    const CodeSheet* level = plain.sheet.get();
    for (int factor = 1; !left.empty() && symbols.kept.size() < kMaxCodes; factor *= 2) {
        std::vector<Pass*> round;
        std::vector<QRect> dark, coarse;
        for (const QRect& area : left) {
            const AreaLook look = look_at(*level, area);
            if (look.dark)
                dark.push_back(area);
            if (look.coarse)
                coarse.push_back(area);
            for (const int times : kEnlargements) {
                if (factor != 1 || !look.soft || !small(area))
                    break;
                CodeSheet enlarged = enlarged_sheet(*level, area, times);
                const QRect whole = enlarged.grey.rect();
                if (look.dark)
                    round.push_back(keep(inverted_sheet(enlarged), {whole}));
                round.push_back(keep(std::move(enlarged), {whole}));
            }
        }
        if (!dark.empty())
            round.insert(round.begin(), keep(inverted_sheet(*level), dark));
        Pass* half = nullptr;
        const QSize size = level->grey.size();
        if (!coarse.empty() && factor * 2 <= kMaxLevelFactor &&
            std::min(size.width(), size.height()) / 2 >= kMinLevelSide) {
            CodeSheet halved = halved_sheet(*level);
            const std::vector<QRect> held = halved_areas(halved, coarse);
            half = keep(std::move(halved), held);
            round.push_back(half);
        }
        if (round.empty())
            return;
        read_passes(round, symbols, hints);
        if (!half)
            return;
        level = half->sheet.get();
        left = half->unexplained;
    }
}

// Whether a place stands in a row: it shares at least a quarter of the lower one's height with the
// row's first place (codes of one row set a little apart in height still do). The row's extent is its first place's and
// never grows, so that a tall code (or one a little lower than its neighbours) cannot reach into the next row and draw
// that row into its own, where sorting by left edges would interleave the two.
bool stands_in_row(const QRectF& first, const QRectF& box)
{
    const double shared = std::min(first.bottom(), box.bottom()) - std::max(first.top(), box.top());
    return shared > 0 && shared * 4 >= std::min(first.height(), box.height());
}

// The reading's order of places: rows from top to bottom, left to right in a row. Sorted by top,
// a place joins the last row it stands in (stands_in_row) or starts a row of its own.
std::vector<std::size_t> reading_order(const std::vector<QRectF>& boxes)
{
    std::vector<std::size_t> by_top(boxes.size());
    std::iota(by_top.begin(), by_top.end(), std::size_t(0));
    std::stable_sort(by_top.begin(), by_top.end(),
                     [&](std::size_t a, std::size_t b) { return boxes[a].top() < boxes[b].top(); });
    std::vector<std::vector<std::size_t>> rows;
    for (const std::size_t i : by_top) {
        if (rows.empty() || !stands_in_row(boxes[rows.back().front()], boxes[i]))
            rows.emplace_back();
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

std::vector<BarcodeResult> decode(QImage grey)
{
    const ReaderHints hints;
    Symbols symbols;
    Pass plain = plain_pass(std::move(grey));
    read_passes({&plain}, symbols, hints);
    read_more(plain, read_packed_codes(plain, symbols, hints), symbols, hints);
    std::vector<BarcodeResult> codes;
    std::vector<QRectF> places;
    for (Placed& symbol : symbols.kept) {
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
    QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    code_reading::check_readable(grey);
    // The reading paints over the codes it finds in its own copy: handed over, not shared, the
    // converted pixels need no second one.
    return code_reading::decode(std::move(grey));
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
