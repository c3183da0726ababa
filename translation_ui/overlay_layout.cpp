/*
 * Plans how a translation is painted over its source text. plan_overlay_block takes the colours,
 * cover, ink size and weight of the block from overlay_surroundings, builds callbacks that say how
 * far the block may grow, and hands them to lay_out, which searches for the largest font size
 * whose lines fit into bands clear of the obstacles. The same ink measurements tell bold text from
 * regular, for a block or for single words. An OverlayPlanCache carries surroundings and text
 * measures from one call to the next; its surroundings are keyed by block index alone, so it must
 * be cleared when the image or the list of blocks changes.
 */
#include "translation_ui/overlay_layout.h"

#include "core/logger.h"
#include "platform/base/font_families.h"
#include "translation_ui/overlay_oriented.h"
#include "translation_ui/overlay_painting.h"
#include "translation_ui/paragraph_grouping.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

namespace velqa {

namespace overlay_layout {

namespace {

// The first pass stops at 8 pixels and may already grow the block, so growing is tried before the
// text shrinks below that. Only when the pass finds nothing does the second go down to 1.
constexpr int FIRST_PASS_SMALLEST = 8;
constexpr int SECOND_PASS_SMALLEST = 1;

// The font source text is measured against.
QFont reference_font()
{
    // The 64 pixels set here are the 64 in the formulas of estimate_pixel_size and
    // measure_pixel_size; the two must change together.
    QFont reference(platform::installed_font_family(QStringLiteral("Segoe UI")));
    reference.setPixelSize(64);
    return reference;
}

// One fitting attempt's result; candidates compare by pixel size alone.
struct Candidate {
    QFont font;
    QStringList lines;
    QList<QRectF> line_rects;
    QList<QPointF> baselines;
    int px() const { return font.pixelSize(); }
};

using SlotProvider = std::function<QList<QRectF>(int px)>;

// A tie keeps b, so a layout tried later replaces an earlier one only by being strictly larger.
bool larger(const std::optional<Candidate>& a, const std::optional<Candidate>& b)
{
    return a && (!b || a->px() > b->px());
}

// The word and CJK character counts that keep a short label from growing.
bool is_short_text(const QString& text)
{
    // A CJK character ends the word before it and is counted on its own: "PDF文件" is one word and
    // two CJK characters. Both limits must hold for the text to be short.
    int words = 0, cjk = 0;
    bool in_word = false;
    for (const QChar c : text) {
        const bool letter_or_digit = c.isLetterOrNumber();
        const bool is_cjk = translation_ui::is_cjk_char(c.unicode());
        if (letter_or_digit && is_cjk)
            ++cjk;
        const bool word_char = letter_or_digit && !is_cjk;
        if (word_char && !in_word)
            ++words;
        in_word = word_char;
    }
    return words <= 3 && cjk <= 6;
}

// One fitting of one block, made for a single call of run(). It holds references to its arguments
// and works directly on the painted block, whose rect, cover and alignment change along the way
// and steer the later steps.
class Layout {
  public:
    Layout(OverlayPaintedBlock& painted, const OverlayTextBlock& block, const QString& family,
           const QList<QRect>& obstacles, const Growth& growth, TextMeasures* measures, int largest_px, int smallest_px)
        : painted_(painted), block_(block), family_(family), obstacles_(obstacles), growth_(growth),
          measures_(measures), largest_px_(largest_px), floor_(smallest_px), bold_(painted.font.bold())
    {
    }

    bool run()
    {
        max_px_ = source_pixel_size(block_);
        // The translation is not set larger than the source text, nor above the caller's limit. A
        // result below 1 means there is no size to try.
        ceiling_ = std::min(max_px_, largest_px_);
        if (ceiling_ < 1)
            return false;
        boxes_ = block_.line_rects;
        one_line_ = boxes_.size() == 1;
        // Widening comes first because the blocked region is cut to the cover and the slots to the
        // text area, both of which it may change. Growth up or down later needs no new blocked
        // region as long as the callbacks stop short of the obstacles.
        widen_one_line();
        blocked_ = QRegion();
        for (const QRect& r : obstacles_)
            if (r.intersects(painted_.cover))
                blocked_ += r.intersected(painted_.cover);
        painted_.cover_region = QRegion(painted_.cover) - blocked_;
        if (!alignment_forced_)
            painted_.alignment = line_alignment();
        // One slot for each source line: a band as high as the line's box and as wide as the whole
        // text area, less what obstacles take from it.
        for (const QRectF& box : boxes_)
            own_slots_.push_back(free_slot_in_band(
                QRectF(painted_.rect.x(), box.y(), painted_.rect.width(), box.height()).intersected(painted_.rect), box,
                blocked_));
        lh_ = std::max(block_.line_height, 1.0);
        // The pitch is the mean distance between line tops, but at least a line height: tops at
        // 100, 130 and 160 give 30. A single line has no distance to measure and takes 1.3 line
        // heights, 26 for a height of 20.
        pitch_ = boxes_.size() >= 2
                     ? std::max((boxes_.last().y() - boxes_.first().y()) / double(boxes_.size() - 1), lh_)
                     : 1.3 * lh_;

        std::optional<Candidate> best = attempt(floor_ > 0 ? floor_ : FIRST_PASS_SMALLEST);
        if (!best && floor_ <= 0)
            best = attempt(SECOND_PASS_SMALLEST);
        // A one-line block gets a last try with its text wrapped inside its area, which may be
        // taller than one line of a smaller font. It must beat the size already found, and goes no
        // lower than the last attempt did.
        if (one_line_) {
            wrap_ = true;
            const QRectF r = painted_.rect;
            std::optional<Candidate> wrapped = search([&](int px) { return font_height_bands(r, px); }, last_smallest_);
            if (larger(wrapped, best))
                best = wrapped;
        }
        if (!best)
            return false;
        painted_.font = best->font;
        painted_.lines = best->lines;
        painted_.line_rects = best->line_rects;
        painted_.baselines = best->baselines;
        return true;
    }

  private:
    // A one-line translation wider than its box grows right, then left.
    void widen_one_line()
    {
        if (!one_line_ || !growth_.sideways)
            return;
        const QFontMetricsF metrics(overlay_font(family_, ceiling_, bold_));
        const QRectF b = metrics.boundingRect(painted_.text);
        const double advance = metrics.horizontalAdvance(painted_.text);
        // Ink can reach past the advance on the right and start before the origin on the left, so
        // the wider of the two ends is taken and a negative start added. The measure is made at
        // the ceiling size, the widest case.
        const int need =
            int(std::ceil(std::max(b.x() + b.width(), advance) - std::min(b.x(), 0.0) - painted_.rect.width()));
        if (need <= 0)
            return;
        const int got = growth_.sideways(need, true);
        painted_.rect.setWidth(painted_.rect.width() + got);
        painted_.cover.setRight(painted_.cover.right() + got);
        if (got >= need)
            return;
        // The left side is asked only for what the right could not give. With 30 missing and 20
        // found on the right, 10 are asked on the left.
        const int got_left = growth_.sideways(need - got, false);
        if (got_left <= 0)
            return;
        painted_.rect.setLeft(painted_.rect.left() - got_left);
        painted_.cover.setLeft(painted_.cover.left() - got_left);
        // Growth on both sides centres the text; growth on the left alone aligns it right, so that
        // it still ends at the source's right edge. The flag keeps run() from replacing this with
        // the alignment read from the lines.
        painted_.alignment = got > 0 ? Qt::AlignHCenter : Qt::AlignRight;
        alignment_forced_ = true;
    }

    int line_alignment() const
    {
        if (boxes_.size() < 2)
            return Qt::AlignLeft;
        const QRectF& rect = painted_.rect;
        const double tol = 0.15 * std::max(block_.line_height, 1.0);
        int k = 0;
        double left_sum = 0, right_sum = 0, centre_sum = 0;
        for (const QRectF& box : boxes_) {
            if (!(box.width() < rect.width() - 2 * tol))
                continue;
            ++k;
            left_sum += box.x() - rect.x();
            right_sum += (rect.x() + rect.width()) - (box.x() + box.width());
            centre_sum += std::fabs(box.center().x() - rect.center().x());
        }
        // One short line in a block whose first line starts further in than the tolerance looks
        // like an indented paragraph, not a centred or right-aligned one.
        if (k == 0 || (k == 1 && boxes_.first().x() - rect.x() > tol))
            return Qt::AlignLeft;
        if (left_sum > k * tol + centre_sum && right_sum > k * tol + centre_sum)
            return Qt::AlignHCenter;
        return left_sum > right_sum + k * tol ? Qt::AlignRight : Qt::AlignLeft;
    }

    std::optional<Candidate> attempt(int smallest)
    {
        last_smallest_ = smallest;
        wrap_ = false;
        // The cheapest change comes first: the source's own line slots, then the same area with
        // lines re-flowed at a smaller pitch, and growth only if the ceiling size is still not
        // reached.
        std::optional<Candidate> best = search([&](int) { return own_slots_; }, smallest);
        if (boxes_.size() >= 2 && (!best || best->px() < ceiling_)) {
            const QRectF r = painted_.rect;
            std::optional<Candidate> reflowed = search([&](int px) { return stack_bands(r, px); }, smallest);
            if (larger(reflowed, best))
                best = reflowed;
        }
        if (!growth_.down)
            return best;
        // A short label keeps to its box, unless it is held above a size it does not fit at there.
        if (floor_ <= 0 && one_line_ && block_.line_count <= 1 && boxes_.size() <= 1 && is_short_text(block_.text))
            return best;
        if (best && best->px() >= ceiling_)
            return best;

        // From here a single line may break, since growing down gives it further lines. Wrapped
        // text is set from the left; the former alignment comes back below if the text ends up on
        // one line after all.
        wrap_ = one_line_;
        const int saved_alignment = painted_.alignment;
        if (one_line_)
            painted_.alignment = Qt::AlignLeft;
        // Asks for room to double the block, or for two pitches if that is more. Up is asked only
        // for what down could not give, and only for blocks of several lines.
        const int want = std::max(int(std::ceil(painted_.rect.height())), int(std::ceil(2 * pitch_)));
        const int down = growth_.down(want);
        const int up = growth_.up && boxes_.size() >= 2 ? growth_.up(want - down) : 0;
        if (down > 0 || up > 0)
            grow_into(best, up, down, smallest);
        if (one_line_ && (!best || best->lines.size() <= 1))
            painted_.alignment = saved_alignment;
        return best;
    }

    void grow_into(std::optional<Candidate>& best, int up, int down, int smallest)
    {
        std::optional<Candidate> cand = extended(up, down, smallest);
        if (cand && up > 0) {
            // Finds the least growth upwards that still gives the size reached with all of it, so
            // the block moves up over no more of the image than it needs. The halving relies on
            // more room not giving a smaller size.
            int lo = 0, hi = up;
            while (lo < hi) {
                const int mid = (lo + hi) / 2;
                const std::optional<Candidate> e = extended(mid, down, smallest);
                if (e && e->px() >= cand->px())
                    hi = mid;
                else
                    lo = mid + 1;
            }
            if (lo < up)
                cand = extended(lo, down, smallest);
        }
        // Going from one line to several has to pay: the size must rise by at least a fifth. Text
        // that fits in place at 10 pixels stays there unless growing allows 12.
        if (one_line_ && best && cand && !(5 * cand->px() >= 6 * best->px()))
            return;
        if (!larger(cand, best))
            return;
        best = cand;
        QRectF& rect = painted_.rect;
        // The block takes only the height of the slots the text uses, not all the room that was
        // granted. The cover goes about a pixel further, and its region is computed again because
        // the fill and the clipping follow it.
        const double top = cand->line_rects.first().y();
        const double bottom = cand->line_rects.last().y() + cand->line_rects.last().height();
        if (bottom > rect.y() + rect.height()) {
            rect.setHeight(bottom - rect.y());
            painted_.cover.setBottom(std::max(painted_.cover.bottom(), int(std::ceil(bottom)) + 1));
        }
        if (top < rect.y()) {
            rect.setTop(top);
            painted_.cover.setTop(std::min(painted_.cover.top(), int(std::floor(top)) - 1));
        }
        painted_.cover_region = QRegion(painted_.cover) - blocked_;
    }

    // The block extended by u pixels up and `down` pixels down: more line bands at the block's
    // own pitch above and below its lines, or its lines re-flowed over the larger area.
    std::optional<Candidate> extended(int u, int down, int smallest)
    {
        const QRectF& rect = painted_.rect;
        const QRectF ext(rect.x(), rect.y() - u, rect.width(), rect.height() + down + u);
        QList<QRectF> band_slots;
        // Bands above are prepended so that the slots stay in order from top to bottom, which
        // try_size relies on. The half pixel lets a band through that misses the edge by rounding.
        for (double y = boxes_.first().y() - pitch_; y >= ext.y() - 0.5; y -= pitch_) {
            const QRectF band(ext.x(), y, ext.width(), lh_);
            band_slots.prepend(free_slot_in_band(band, band, blocked_));
        }
        band_slots.append(own_slots_);
        for (double y = boxes_.last().y() + pitch_; y + lh_ <= ext.y() + ext.height() + 0.5; y += pitch_) {
            const QRectF band(ext.x(), y, ext.width(), lh_);
            band_slots.append(free_slot_in_band(band, band, blocked_));
        }
        // Without a new band the slots are the ones already searched in place, so the search would
        // bring nothing.
        std::optional<Candidate> c1;
        if (band_slots.size() > own_slots_.size())
            c1 = search([&](int) { return band_slots; }, smallest);
        const std::optional<Candidate> c2 = search([&](int px) { return stack_bands(ext, px); }, smallest);
        return c2 && (!c1 || c1->px() < c2->px()) ? c2 : c1;
    }

    std::optional<Candidate> search(const SlotProvider& provider, int smallest) const
    {
        // Halves the range, taking it that a size which fails also fails when larger. From 8 to 20
        // it may try 14 (fits), 17 (fails), 15 (fits) and 16 (fails), and returns 15. A ceiling
        // below `smallest` becomes the lower end, so text of 6 pixels is still tried at 6.
        int lo = std::min(smallest, ceiling_), hi = ceiling_;
        std::optional<Candidate> found;
        while (lo <= hi) {
            const int mid = (lo + hi) / 2;
            if (std::optional<Candidate> c = try_size(mid, provider(mid))) {
                found = std::move(c);
                lo = mid + 1;
            } else {
                hi = mid - 1;
            }
        }
        return found;
    }

    std::optional<Candidate> try_size(int px, const QList<QRectF>& band_slots) const
    {
        const QString& text = painted_.text;
        if (band_slots.isEmpty())
            return std::nullopt;
        // Text with a line break in it can't be drawn as a single line; it has to wait for a step
        // that wraps.
        if (one_line_ && !wrap_ && (text.contains(u'\n') || text.contains(u'\r') || text.contains(QChar(0x2028))))
            return std::nullopt;
        const QFont font = overlay_font(family_, px, bold_);
        QList<double> widths;
        for (const QRectF& s : band_slots)
            widths.push_back(s.width());
        QStringList lines;
        // Blocks of several lines may break inside a word. A single line that wraps breaks between
        // words only, so a word too wide for its slot turns the size down in the width check
        // below.
        if (boxes_.size() >= 2 || wrap_)
            lines = wrapped(text, font, widths, boxes_.size() >= 2);
        else
            lines = {text};
        // Text left over after the last slot makes the size too large; nothing is cut off.
        if (lines.isEmpty() || lines.size() > band_slots.size())
            return std::nullopt;
        // The cursor is the lower edge of the previous line's ink. A line whose ink would start
        // above it is refused, so lines can't overlap even where the slots do.
        double cursor = std::min(band_slots.first().y(), painted_.rect.y());
        QList<QPointF> baselines;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QRectF& s = band_slots[i];
            const TextMeasures::Extent measured = extent_of(font, lines[i]);
            const QRectF b = measured.bounds;
            const double extent = std::max(b.x() + b.width(), measured.advance) - std::min(b.x(), 0.0);
            const double free = s.width() - extent;
            // An empty slot, as free_slot_in_band returns for a fully blocked band, refuses the
            // size; the text does not skip over it to the next one.
            if (s.width() <= 0 || s.height() <= 0 || free < 0 || b.height() > s.height())
                return std::nullopt;
            double x = s.x() - std::min(b.x(), 0.0);
            if (painted_.alignment == Qt::AlignRight)
                x += free;
            else if (painted_.alignment == Qt::AlignHCenter)
                x += free / 2;
            // Centres the ink, not the font's line box, in the slot. Bounds starting at -15 and 20
            // high in a slot at 100 and 30 high put the baseline at 120, and the ink runs from 105
            // to 125.
            const double y = s.y() + s.height() / 2 - (b.y() + b.height() / 2);
            const QRectF box(b.x() + x, b.y() + y, b.width(), b.height());
            if (box.y() < cursor || blocked_.intersects(box.toAlignedRect()))
                return std::nullopt;
            cursor = box.y() + box.height();
            baselines.push_back(QPointF(x, y));
        }
        if (growth_.accept && !growth_.accept(font, lines, baselines))
            return std::nullopt;
        return Candidate{font, lines, band_slots.mid(0, lines.size()), baselines};
    }

    QStringList wrapped(const QString& text, const QFont& font, const QList<double>& widths, bool anywhere) const
    {
        return measures_ ? measures_->wrapped(text, font, widths, anywhere)
                         : wrap_text_lines(text, font, widths, anywhere);
    }

    TextMeasures::Extent extent_of(const QFont& font, const QString& line) const
    {
        if (measures_)
            return measures_->extent(font, line);
        const QFontMetricsF metrics(font);
        return {metrics.boundingRect(line), metrics.horizontalAdvance(line)};
    }

    QList<QRectF> stack_bands(const QRectF& r, int px) const
    {
        const double scale = double(px) / double(max_px_);
        QList<QRectF> band_slots;
        for (double y = r.y(); y + lh_ * scale <= r.y() + r.height() + 0.5; y += pitch_ * scale) {
            const QRectF band(r.x(), y, r.width(), lh_ * scale);
            band_slots.push_back(free_slot_in_band(band, band, blocked_));
        }
        return band_slots;
    }

    QList<QRectF> font_height_bands(const QRectF& r, int px) const
    {
        const double f = std::max(QFontMetricsF(overlay_font(family_, px, bold_)).height(), 1.0);
        // Counts the whole font lines that fit and shares what is left over above and below: an
        // area 50 high takes three lines of 16 and starts 1 pixel down.
        const int k = int(std::floor((r.height() + 0.5) / f));
        QList<QRectF> band_slots;
        for (int i = 0; i < k; ++i) {
            const QRectF band(r.x(), r.y() + (r.height() - k * f) / 2 + i * f, r.width(), f);
            band_slots.push_back(free_slot_in_band(band, band, blocked_));
        }
        return band_slots;
    }

    OverlayPaintedBlock& painted_;
    const OverlayTextBlock& block_;
    const QString& family_;
    const QList<QRect>& obstacles_;
    const Growth& growth_;
    TextMeasures* measures_;
    int largest_px_;
    int floor_; // the least size tried; 0: the first pass's, then down to 1
    bool bold_;
    QList<QRectF> boxes_;
    QList<QRectF> own_slots_;
    QRegion blocked_;
    int max_px_ = 0;  // the source's size: the scale of the re-flowed bands
    int ceiling_ = 0; // the largest size tried
    bool one_line_ = false;
    bool wrap_ = false;
    bool alignment_forced_ = false;
    double lh_ = 1;
    double pitch_ = 1;
    int last_smallest_ = FIRST_PASS_SMALLEST;
};

} // namespace

// The painted block must come in with its rect, cover, text and weight set. On false it may
// already have been widened, so the caller should drop it.
bool lay_out(OverlayPaintedBlock& painted, const OverlayTextBlock& block, const QString& family,
             const QList<QRect>& obstacles, const Growth& growth, TextMeasures* measures, int largest_px,
             int smallest_px)
{
    return Layout(painted, block, family, obstacles, growth, measures, largest_px, smallest_px).run();
}

namespace {

// Enough for the sizes tried on a few hundred paragraphs; past it the measures start afresh.
constexpr qsizetype MEASURES_KEPT = 50000;

QString font_key(const QFont& font)
{
    // Family, size and weight are what overlay_font sets. A font that differs in something else,
    // such as italics, would share the key and get the wrong measures.
    return font.family() + QChar(0x1F) + QString::number(font.pixelSize()) + QChar(0x1F) +
           QString::number(font.weight());
}

} // namespace

QStringList TextMeasures::wrapped(const QString& text, const QFont& font, const QList<double>& widths, bool anywhere)
{
    QString key = font_key(font) + QChar(0x1F) + (anywhere ? u'a' : u'w');
    // The key needs the width of each slot, since the breaks depend on them in order. Seventeen
    // digits write a double exactly enough that two different widths don't share a key.
    for (const double w : widths)
        key += QChar(0x1F) + QString::number(w, 'g', 17);
    key += QChar(0x1E) + text;
    if (const auto found = wraps_.constFind(key); found != wraps_.cend())
        return *found;
    if (wraps_.size() >= MEASURES_KEPT)
        wraps_.clear();
    const QStringList lines = wrap_text_lines(text, font, widths, anywhere);
    wraps_.insert(key, lines);
    return lines;
}

TextMeasures::Extent TextMeasures::extent(const QFont& font, const QString& line)
{
    const QString key = font_key(font) + QChar(0x1E) + line;
    if (const auto found = extents_.constFind(key); found != extents_.cend())
        return *found;
    if (extents_.size() >= MEASURES_KEPT)
        extents_.clear();
    const QFontMetricsF metrics(font);
    const Extent measured{metrics.boundingRect(line), metrics.horizontalAdvance(line)};
    extents_.insert(key, measured);
    return measured;
}

void TextMeasures::clear()
{
    wraps_.clear();
    extents_.clear();
}

double estimate_pixel_size(const OverlayTextBlock& block)
{
    // A size read from the ink wins over the estimate from the boxes.
    if (block.text_pixel_size > 0)
        return block.text_pixel_size;
    const QStringList lines = block.source_lines.isEmpty() ? block.text.split(u'\n') : block.source_lines;
    const QFontMetricsF metrics(reference_font());
    QList<double> values;
    const qsizetype n = std::min(lines.size(), block.line_rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QRectF b = metrics.boundingRect(lines[i]);
        const QRectF& box = block.line_rects[i];
        if (b.width() < 1 || b.height() < 1 || box.width() < 1 || box.height() < 1)
            continue;
        // The smallest of three bounds is kept, as a box may be padded either way. Text measuring
        // 640 by 80 at 64 pixels in a box of 200 by 24 gives 20 by width, 19.2 by height and a cap
        // of 25.2, so 19.2.
        values.push_back(std::min({box.width() * 64 / b.width(), box.height() * 64 / b.height(), box.height() * 1.05}));
    }
    // With no line to measure, the line height serves as the size, and the result is at least 1.
    if (values.isEmpty()) {
        const double h =
            block.line_height > 0 ? block.line_height : block.rect.height() / std::max(1, block.line_count);
        return std::max(h, 1.0);
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

OverlayTextBlock with_line_boxes(OverlayTextBlock block)
{
    if (!block.line_rects.isEmpty())
        return block;
    const int n = std::max(1, block.line_count);
    // A block that came without line boxes is cut into equal strips, one for each line it counts,
    // so later code can rely on at least one box.
    for (int i = 0; i < n; ++i)
        block.line_rects.push_back(QRectF(block.rect.x(), block.rect.y() + i * block.rect.height() / n,
                                          block.rect.width(), block.rect.height() / n));
    return block;
}

int source_pixel_size(const OverlayTextBlock& block)
{
    return std::min(MAX_PIXEL_SIZE, int(std::floor(estimate_pixel_size(block))));
}

bool one_size(int low, int high)
{
    // A tenth of the larger size, but at least a pixel: 9 and 10 are one size, 9 and 11 are not.
    // Expects low not to exceed high.
    return high - low <= std::max(1, int(std::lround(0.1 * high)));
}

namespace {

// Upright strokes of regular text are about a tenth of its pixel size wide, of bold text about
// a seventh; the line between them.
constexpr double BOLD_STROKE_SHARE = 0.12;
// A bold word's strokes are about one and a half times its regular paragraph's, its narrower ones
// too, where a regular word's slanted letters widen only some of its own.
constexpr double BOLD_WORD_RATIO = 1.3;
// Fewer strokes than this say nothing about the weight.
constexpr int FEWEST_STROKES = 6;

// How far a pixel lies from the background towards the text colour, 0 to 1.
class InkScale {
  public:
    InkScale(const QColor& background, const QColor& text_color)
    {
        // An invalid colour leaves len2_ at 0, which makes usable() false. Callers must ask it
        // before share(), which divides by len2_.
        if (!background.isValid() || !text_color.isValid())
            return;
        background_[0] = background.red();
        background_[1] = background.green();
        background_[2] = background.blue();
        v_[0] = text_color.red() - background_[0];
        v_[1] = text_color.green() - background_[1];
        v_[2] = text_color.blue() - background_[2];
        len2_ = double(v_[0] * v_[0] + v_[1] * v_[1] + v_[2] * v_[2]);
    }
    // False when the two colours are one: nothing tells ink from paper.
    bool usable() const { return len2_ >= 1; }
    double share(QRgb pixel) const
    {
        // Projects the pixel onto the line from background to text colour. With black on white a
        // grey of 128 gives 0.498, just under the 0.5 that counts as inked; colours off the line
        // are judged by their part along it.
        const int dot = (qRed(pixel) - background_[0]) * v_[0] + (qGreen(pixel) - background_[1]) * v_[1] +
                        (qBlue(pixel) - background_[2]) * v_[2];
        return std::clamp(dot / len2_, 0.0, 1.0);
    }

  private:
    int background_[3] = {0, 0, 0};
    int v_[3] = {0, 0, 0};
    double len2_ = 0;
};

// One pixel of a row: read straight from the row for 32-bit images, as screenshots are.
QRgb pixel_at(const QImage& image, const uchar* row, int x, int y)
{
    return row ? reinterpret_cast<const QRgb*>(row)[x] : image.pixel(x, y);
}

const uchar* row_of(const QImage& image, int y)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied
               ? image.constScanLine(y)
               : nullptr;
}

} // namespace

double measure_pixel_size(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                          const QColor& text_color)
{
    // 0 means the size can't be told, and callers then fall back on the line boxes. The same
    // answer is given for oriented blocks, whose text does not lie along pixel rows.
    const InkScale ink(background, text_color);
    if (image.isNull() || !ink.usable() || block.oriented)
        return 0;
    const QStringList lines = block.source_lines.isEmpty() ? block.text.split(u'\n') : block.source_lines;
    const QFontMetricsF metrics(reference_font());
    QList<double> values;
    const qsizetype n = std::min(lines.size(), block.line_rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        // The recognised box pads the text by an amount of its own; the rows of ink from the
        // tallest letter to the deepest descender are the text's, which the same letters in the
        // reference font measure at 64 pixels.
        const double reference = metrics.tightBoundingRect(lines[i]).height();
        const QRect box = block.line_rects[i].toAlignedRect().intersected(image.rect());
        if (reference < 8 || box.height() < 3 || box.width() < 3)
            continue;
        // Boxes of lines set close overlap, so a neighbour's descenders or ascenders may reach in
        // across a blank row or more: the line is the longest run of inked rows.
        int top = -1, bottom = -1, run_top = -1;
        // Runs one row past the box, where nothing counts as ink, so that a run touching the lower
        // edge is closed like the others.
        for (int y = box.top(); y <= box.bottom() + 1; ++y) {
            bool inked = false;
            const uchar* row = y <= box.bottom() ? row_of(image, y) : nullptr;
            for (int x = box.left(); y <= box.bottom() && x <= box.right() && !inked; ++x)
                inked = ink.share(pixel_at(image, row, x, y)) >= 0.5;
            if (inked && run_top < 0)
                run_top = y;
            if (!inked && run_top >= 0) {
                // Before a run is stored, top and bottom are both -1 and the length works out as
                // 1; the second test lets a first run of a single row in. Between equal runs the
                // upper one stays.
                if (y - run_top > bottom - top + 1 || top < 0) {
                    top = run_top;
                    bottom = y - 1;
                }
                run_top = -1;
            }
        }
        if (top < 0 || bottom - top + 1 < 3)
            continue;
        // Fifteen rows of ink for letters that measure 48 at 64 pixels make a size of 20. The
        // median below keeps one misread line from setting the block's size.
        values.push_back((bottom - top + 1) * 64 / reference);
    }
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

namespace {

// The widths of the upright strokes between two columns of a line, in the rows across its middle
// where lowercase letters stand upright: the ink of a stroke summed over its pixels is its width,
// antialiased edges counted by their share. A run of ink counts only where the row above or below
// holds one at the same place, to within STEM_DRIFT pixels: a slanted stroke ("w", "v", "y", "k")
// cut across is wider than it is thick, and regular words full of them measured bold. A run wider
// than STEM_SHARE of the pixel size is a bar (the middle of "e", "s", "a" joined over two rows),
// no stroke across: bold stems are about a seventh of it.
constexpr double STEM_DRIFT = 0.3;
constexpr double STEM_SHARE = 0.25;

// A stretch of ink in one pixel row. The width sums the ink shares, so it can be less than the
// columns covered: shares of 0.5, 1 and 0.5 are 2 wide over 3 pixels.
struct InkRun {
    double width = 0;
    double middle = 0; // the ink-weighted column
    int first = 0, last = 0;
};

QList<InkRun> ink_runs(const QImage& image, const InkScale& ink, int y, int left, int right)
{
    QList<InkRun> runs;
    InkRun run;
    double moment = 0;
    const uchar* row = row_of(image, y);
    // The extra column counts as blank and closes a run that reaches the right edge.
    for (int x = left; x <= right + 1; ++x) {
        const double share = x <= right ? ink.share(pixel_at(image, row, x, y)) : 0;
        if (share > 0.1) {
            if (run.width == 0)
                run.first = x;
            run.width += share;
            run.last = x;
            moment += share * x;
        } else if (run.width > 0) {
            run.middle = moment / run.width;
            runs.push_back(run);
            run = InkRun();
            moment = 0;
        }
    }
    return runs;
}

bool upright_beside(const InkRun& run, const QList<InkRun>& row)
{
    return std::any_of(row.begin(), row.end(), [&](const InkRun& other) {
        return other.first <= run.last && other.last >= run.first && std::abs(other.middle - run.middle) <= STEM_DRIFT;
    });
}

void append_stroke_widths(const QImage& image, const InkScale& ink, const QRect& line, int left, int right, double px,
                          QList<double>& widths)
{
    // Takes the rows from half to seven tenths of the line's height: 110 to 114 for a line at 100
    // that is 20 high. One more row is read on each side just to compare with; the loop below
    // takes no widths from those two.
    const int first = line.top() + line.height() * 5 / 10, last = line.top() + line.height() * 7 / 10;
    QList<QList<InkRun>> rows;
    for (int y = first - 1; y <= last + 1; ++y)
        rows.push_back(y >= line.top() && y <= line.bottom() ? ink_runs(image, ink, y, left, right) : QList<InkRun>());
    for (qsizetype r = 1; r + 1 < rows.size(); ++r)
        for (const InkRun& run : rows[r])
            if (run.width <= STEM_SHARE * px && (upright_beside(run, rows[r - 1]) || upright_beside(run, rows[r + 1])))
                widths.push_back(run.width);
}

bool bold_strokes(QList<double> widths, double px, int fewest)
{
    if (widths.size() < fewest)
        return false;
    // The median must reach 0.12 of the pixel size, 2.4 for text of 20 pixels. The list is passed
    // by value because it is sorted here.
    std::sort(widths.begin(), widths.end());
    return widths[widths.size() / 2] >= BOLD_STROKE_SHARE * px;
}

// The column ranges of a line's ink, one for each of its words: parted at the widest blank gaps,
// when those stand wider than every gap between letters and the parts are as wide, against one
// another, as the words are in the reference font; empty when they are not.
QList<std::pair<int, int>> ink_words(const QImage& image, const InkScale& ink, const QRect& line,
                                     const QStringList& texts)
{
    const qsizetype count = texts.size();
    QList<std::pair<int, int>> runs;
    for (int x = line.left(); x <= line.right(); ++x) {
        bool inked = false;
        for (int y = line.top(); y <= line.bottom() && !inked; ++y)
            inked = ink.share(pixel_at(image, row_of(image, y), x, y)) >= 0.5;
        if (!inked)
            continue;
        if (runs.isEmpty() || x > runs.back().second + 1)
            runs.push_back({x, x});
        else
            runs.back().second = x;
    }
    // Touching letters merge into one run, but each word needs a run of its own. This also makes
    // sure there are at least count - 1 gaps, which the index into `widest` depends on.
    if (runs.size() < count || count < 1)
        return {};
    QList<int> gaps; // by the run after the gap
    for (qsizetype i = 1; i < runs.size(); ++i)
        gaps.push_back(runs[i].first - runs[i - 1].second - 1);
    QList<int> widest = gaps;
    std::sort(widest.begin(), widest.end(), std::greater<int>());
    // For three words the two widest gaps must be the spaces: with gaps of 6, 5 and 2 the least
    // space is 5 and the widest letter gap 2. When the two are equal, spaces can't be told from
    // letter gaps and the line is given up.
    const int least_space = count > 1 ? widest[count - 2] : INT_MAX;
    const int widest_letter_gap = count - 1 < widest.size() ? widest[count - 1] : 0;
    if (count > 1 && least_space <= widest_letter_gap)
        return {};
    QList<std::pair<int, int>> words{runs.front()};
    for (qsizetype i = 1; i < runs.size(); ++i) {
        if (gaps[i - 1] >= least_space && words.size() < count)
            words.push_back(runs[i]);
        else
            words.back().second = runs[i].second;
    }
    if (words.size() != count)
        return {};
    // Spaces and the gaps inside a word may differ by a pixel only: the parts must also measure
    // as their words do, a bold word being wider by a fifth at most.
    const QFontMetricsF metrics(reference_font());
    double low = std::numeric_limits<double>::max(), high = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double reference = metrics.tightBoundingRect(texts[i]).width();
        if (reference < 1)
            return {};
        const double scale = (words[i].second - words[i].first + 1) / reference;
        low = std::min(low, scale);
        high = std::max(high, scale);
    }
    return high <= 1.35 * low ? words : QList<std::pair<int, int>>();
}

bool is_word_char(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

bool estimate_bold(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                   const QColor& text_color)
{
    if (image.isNull() || block.oriented)
        return false;
    const InkScale ink(background, text_color);
    const double px = estimate_pixel_size(block);
    if (!ink.usable() || px < 6)
        return false;
    QList<double> widths;
    // Strokes of all lines are judged together, so a short line with few strokes still adds to the
    // verdict.
    for (const QRectF& box : with_line_boxes(block).line_rects) {
        const QRect line = box.toAlignedRect().intersected(image.rect());
        if (line.height() >= 4)
            append_stroke_widths(image, ink, line, line.left(), line.right(), px, widths);
    }
    return bold_strokes(widths, px, FEWEST_STROKES);
}

QStringList estimate_bold_words(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                                const QColor& text_color)
{
    if (image.isNull() || block.oriented)
        return {};
    const InkScale ink(background, text_color);
    const double px = estimate_pixel_size(block);
    if (!ink.usable() || px < 6)
        return {};
    // Each word's strokes, then its weight against the paragraph's own strokes: a regular word
    // of small print rich in slanted letters ("was", "review") measured at the line between
    // regular and bold, a bold word stands well above its paragraph.
    QList<std::pair<QString, QList<double>>> measured;
    QList<double> all;
    const qsizetype n = std::min(block.source_lines.size(), block.line_rects.size());
    for (qsizetype i = 0; i < n; ++i) {
        const QStringList words = block.source_lines[i].split(u' ', Qt::SkipEmptyParts);
        const QRect line = block.line_rects[i].toAlignedRect().intersected(image.rect());
        if (line.height() < 4 || words.isEmpty())
            continue;
        // The words are matched to the columns by position, so a line that can't be parted into
        // exactly as many pieces as it has words is left out.
        const QList<std::pair<int, int>> columns = ink_words(image, ink, line, words);
        if (columns.isEmpty())
            continue;
        for (qsizetype w = 0; w < words.size(); ++w) {
            QList<double> widths;
            append_stroke_widths(image, ink, line, columns[w].first, columns[w].second, px, widths);
            QString word = words[w];
            // Punctuation around the word goes, so that "(2024)," is kept as "2024" and can be
            // found again in the translation.
            while (!word.isEmpty() && !is_word_char(word.back()))
                word.chop(1);
            while (!word.isEmpty() && !is_word_char(word.front()))
                word.remove(0, 1);
            if (word.isEmpty() || widths.size() < 3)
                continue;
            all += widths;
            measured.push_back({word, widths});
        }
    }
    if (measured.isEmpty())
        return {};
    std::sort(all.begin(), all.end());
    const double typical = all[all.size() / 2];
    QStringList bold;
    bool some_regular = false;
    for (auto& [word, widths] : measured) {
        std::sort(widths.begin(), widths.end());
        // The word's median must pass as bold and its lower quartile must stand above the
        // paragraph: at 20 pixels with a typical stroke of 2, a median of 2.4 and a quartile of
        // 2.6. A few wide strokes are therefore not enough.
        if (bold_strokes(widths, px, 3) && widths[widths.size() / 4] >= BOLD_WORD_RATIO * typical)
            bold << word;
        else
            some_regular = true;
    }
    // Bold throughout is the block's weight, not a word's.
    if (!some_regular)
        return {};
    bold.removeDuplicates();
    return bold;
}

QList<std::pair<qsizetype, qsizetype>> word_spans(const QString& line, const QStringList& words)
{
    QList<std::pair<qsizetype, qsizetype>> spans;
    for (const QString& word : words) {
        if (word.isEmpty())
            continue;
        // A service may change a kept word's case, as the recogniser may have read it.
        for (qsizetype at = line.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
             at = line.indexOf(word, at + 1, Qt::CaseInsensitive)) {
            const qsizetype end = at + word.size();
            // A match must stand as a word: "art" is not taken out of "start". The test is waived
            // at an end where the word itself has a symbol, so "C++" is found even with a letter
            // right after it.
            const bool starts = at == 0 || !is_word_char(line[at - 1]) || !is_word_char(word.front());
            const bool ends = end == line.size() || !is_word_char(line[end]) || !is_word_char(word.back());
            if (starts && ends)
                spans.push_back({at, word.size()});
        }
    }
    std::sort(spans.begin(), spans.end());
    QList<std::pair<qsizetype, qsizetype>> kept;
    // Spans come out sorted and without overlaps, so a painter can walk along the line. Where two
    // overlap the earlier start wins, and with the same start the shorter one.
    for (const auto& span : spans)
        if (kept.isEmpty() || span.first >= kept.back().first + kept.back().second)
            kept.push_back(span);
    return kept;
}

QString overlay_font_family(const QString& language)
{
    const QString code = language.toUpper();
    QStringList candidates;
    // Traditional Chinese is tested first, because its codes also begin with "ZH" and would get
    // the simplified fonts from the next branch.
    if (code.startsWith(QLatin1String("ZH-HANT")) || code == QLatin1String("ZH-TW") || code == QLatin1String("ZH-HK"))
        candidates = {"Microsoft JhengHei UI", "Microsoft JhengHei", "PMingLiU"};
    else if (code.startsWith(QLatin1String("ZH")))
        candidates = {"Microsoft YaHei UI", "Microsoft YaHei", "SimHei"};
    else if (code.startsWith(QLatin1String("JA")))
        candidates = {"Yu Gothic UI", "Meiryo UI", "Meiryo", "MS UI Gothic"};
    else if (code.startsWith(QLatin1String("KO")))
        candidates = {"Malgun Gothic", "Gulim"};
    candidates << "Segoe UI"
               << "Arial";
    for (const QString& candidate : candidates) {
        // The program's family names stand for the ones installed here.
        const QString installed = platform::installed_font_family(candidate);
        // Qt quietly substitutes another font for a missing family. Comparing the resolved name
        // with the one asked for tells whether the family is really there.
        if (QFontInfo(QFont(installed)).family().compare(installed, Qt::CaseInsensitive) == 0)
            return installed;
    }
    return {};
}

QFont overlay_font(const QString& family, int pixel_size, bool bold)
{
    QFont font(family);
    // QFont does not accept a pixel size of zero or less, so the size is held to at least 1.
    font.setPixelSize(std::clamp(pixel_size, 1, MAX_PIXEL_SIZE));
    font.setBold(bold);
    return font;
}

QRectF free_slot_in_band(const QRectF& band, const QRectF& line, const QRegion& blocked)
{
    QList<std::pair<double, double>> intervals;
    for (const QRect& r : blocked) {
        const double overlap =
            std::min(band.y() + band.height(), double(r.bottom() + 1)) - std::max(band.y(), double(r.top()));
        // An obstacle that cuts less than three tenths into the band's height, 6 pixels of 20,
        // does not narrow it. Ink that would actually touch it is refused later in try_size.
        if (overlap > 0.3 * band.height())
            intervals.push_back({double(r.left()), double(r.right() + 1)});
    }
    if (intervals.isEmpty())
        return band;
    std::sort(intervals.begin(), intervals.end());
    const double band_end = band.x() + band.width();
    double best_score = -std::numeric_limits<double>::infinity();
    QRectF best;
    const auto consider = [&](double start, double end) {
        if (end <= start)
            return;
        const double overlap = std::min(end, line.x() + line.width()) - std::max(start, line.x());
        // A gap that overlaps the source line scores the band's width plus the overlap, which
        // beats a gap beside it, whose score can't exceed the band's width. The text thus stays
        // where the source stood when it can.
        const double score = overlap > 0 ? band.width() + overlap : end - start;
        if (score > best_score) {
            best_score = score;
            best = QRectF(start, band.y(), end - start, band.height());
        }
    };
    double at = band.x();
    for (const auto& [start, end] : intervals) {
        if (start > at)
            consider(at, std::min(start, band_end));
        // Taking the larger end copes with intervals that overlap or lie inside one another.
        at = std::max(at, end);
    }
    if (at < band_end)
        consider(at, band_end);
    return best.isNull() ? QRectF(0, 0, 0, 0) : best;
}

QStringList wrap_text_lines(const QString& text, const QFont& font, const QList<double>& widths, bool anywhere)
{
    if (widths.isEmpty())
        return {};
    QStringList out;
    QTextOption option;
    option.setWrapMode(anywhere ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::WordWrap);
    // Empty parts are dropped, so blank lines in a translation use up no slot. Text made of
    // nothing else gives an empty list, which try_size refuses.
    for (const QString& part : text.split(u'\n')) {
        if (part.isEmpty())
            continue;
        QTextLayout layout(part, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The slot is chosen by the count of lines so far over all parts of the text. Lines
            // past the last slot reuse its width, so the caller sees a list that is too long
            // instead of cut text.
            line.setLineWidth(widths[std::min<qsizetype>(out.size(), widths.size() - 1)]);
            // The space a line breaks at is not drawn: kept, it would count towards the line's
            // width and turn down a size at which the text fits.
            QString text = part.mid(line.textStart(), line.textLength());
            while (!text.isEmpty() && text.back().isSpace())
                text.chop(1);
            out << text;
        }
        layout.endLayout();
    }
    return out;
}

} // namespace overlay_layout

namespace {

const QString TAG = QStringLiteral("OverlayTranslation");

void log_no_room(int index)
{
    log_debug({"覆盖翻译: 第 {index} 个段落没有放译文的位置，保持原样", {{"index", QString::number(index)}}}, TAG);
}

// Everything the block must keep clear of: the other blocks' line boxes and what is taken.
QList<QRect> other_block_rects(const QList<OverlayTextBlock>& blocks, int index)
{
    QList<QRect> others;
    for (int i = 0; i < blocks.size(); ++i) {
        if (i == index)
            continue;
        const OverlayTextBlock& b = blocks[i];
        // Blocks with line boxes count line by line, which leaves the space beside a short last
        // line usable. A tilted block, or one without line boxes, takes up its whole rectangle.
        if (b.line_rects.isEmpty() || b.oriented) {
            others.push_back(b.rect.toAlignedRect());
            continue;
        }
        for (const QRectF& r : b.line_rects)
            others.push_back(r.toAlignedRect());
    }
    return others;
}

} // namespace

OverlayPlanCache::Surroundings overlay_surroundings(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                    int index, OverlayPlanCache* cache)
{
    if (cache && cache->surroundings.contains(index))
        return cache->surroundings.value(index);
    OverlayTextBlock block = overlay_layout::with_line_boxes(blocks[index]);
    const double lh = block.line_height > 0 ? block.line_height : block.rect.height() / std::max(1, block.line_count);
    const QRect pixel_area = block.rect.intersected(QRectF(image.rect())).toAlignedRect();
    const QList<QRect> others = other_block_rects(blocks, index);
    const PixelSampler sampler{image, QTransform(), QRegion()};
    // The colours under a block and the cover they allow: the image and the other blocks alone
    // decide them, and with them what the source text's ink measures.
    OverlayPlanCache::Surroundings around;
    // The order matters: the text colour is picked against the background, and the cover needs
    // both.
    around.background = sample_background_color(sampler, pixel_area, others);
    around.text_color = pick_text_color(sampler, pixel_area, around.background);
    around.cover = grow_cover_rect(image, pixel_area, around.background, around.text_color, others,
                                   std::max(1, int(std::lround(0.25 * lh))));
    around.text_pixel_size = overlay_layout::measure_pixel_size(image, block, around.background, around.text_color);
    // Set before the weight is judged, since estimate_bold and estimate_bold_words compare stroke
    // widths with the size that estimate_pixel_size returns.
    block.text_pixel_size = around.text_pixel_size;
    around.bold = overlay_layout::estimate_bold(image, block, around.background, around.text_color);
    if (!around.bold)
        around.bold_words = overlay_layout::estimate_bold_words(image, block, around.background, around.text_color);
    if (cache)
        cache->surroundings.insert(index, around);
    return around;
}

QList<OverlayTextBlock> with_measured_sizes(const QImage& image, QList<OverlayTextBlock> blocks,
                                            OverlayPlanCache* cache)
{
    if (image.isNull())
        return blocks;
    for (int i = 0; i < int(blocks.size()); ++i)
        if (!blocks[i].oriented && blocks[i].text_pixel_size <= 0 && !blocks[i].rect.isEmpty())
            blocks[i].text_pixel_size = overlay_surroundings(image, blocks, i, cache).text_pixel_size;
    return blocks;
}

void OverlayPlanCache::clear()
{
    surroundings.clear();
    measures.clear();
    size_runs.clear();
    source_sizes.clear();
}

std::optional<OverlayPaintedBlock> plan_overlay_block(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                      int index, const QString& target_language,
                                                      const QList<QRectF>& taken, OverlayPlanCache* cache,
                                                      int largest_px, int smallest_px)
{
    if (image.isNull() || index < 0 || index >= blocks.size())
        return std::nullopt;
    OverlayTextBlock block = overlay_layout::with_line_boxes(blocks[index]);
    const QString translation = block.translation.trimmed();
    // Nothing is painted while the translation is missing, or when it equals the source text, so
    // the image keeps its original pixels there.
    if (translation.isEmpty() || translation == block.text.trimmed())
        return std::nullopt;
    const int W = image.width(), H = image.height();
    const QRectF area = block.rect.intersected(QRectF(0, 0, W, H));
    if (area.width() < 2.0 || area.height() < 2.0) {
        log_no_room(index);
        return std::nullopt;
    }
    const QString family = overlay_layout::overlay_font_family(target_language);
    // A tilted or vertical line is planned in its own frame elsewhere; the taken areas and the
    // size limits are not passed on to it.
    if (block.oriented) {
        std::optional<OverlayPaintedBlock> planned = plan_oriented_block(image, blocks, index, translation, family);
        if (!planned)
            log_no_room(index);
        return planned;
    }
    const double lh = block.line_height > 0 ? block.line_height : block.rect.height() / std::max(1, block.line_count);
    const QRect pixel_area = area.toAlignedRect();
    const QList<QRect> others = other_block_rects(blocks, index);
    const OverlayPlanCache::Surroundings around = overlay_surroundings(image, blocks, index, cache);
    if (block.text_pixel_size <= 0)
        block.text_pixel_size = around.text_pixel_size;
    QList<QRect> obstacles = others;
    for (const QRectF& r : taken)
        obstacles.push_back(r.toAlignedRect());

    OverlayPaintedBlock painted;
    painted.rect = area;
    painted.background = around.background;
    painted.text_color = around.text_color;
    painted.cover = around.cover;
    if (painted.cover.left() > painted.cover.right() || painted.cover.top() > painted.cover.bottom())
        return std::nullopt;
    painted.text = translation;
    painted.font.setBold(around.bold);
    // A bold word counts only if it turns up in the translation as a word; one that was translated
    // has no place to be painted bold.
    for (const QString& word : around.bold_words)
        if (!overlay_layout::word_spans(translation, {word}).isEmpty())
            painted.bold_words << word;

    const int gap = std::max(4, int(std::lround(0.5 * lh)));
    const int reach = block.line_rects.size() <= 1 ? int(std::lround(2 * lh)) : 0;
    overlay_layout::Growth growth;
    growth.sideways = [&](int n, bool to_right) {
        // QRect::right() is the last column inside, hence the -1: in an image 500 wide a block
        // ending at 479 has 20 columns left. Obstacles at the block's height take their share off,
        // less a distance of half that height, at least 4.
        int m = to_right ? std::min(n, W - pixel_area.right() - 1) : std::min(n, pixel_area.left());
        const int g = std::max(4, (pixel_area.bottom() - pixel_area.top() + 1) / 2);
        for (const QRect& r : obstacles) {
            if (!(r.top() <= pixel_area.bottom() && r.bottom() >= pixel_area.top()))
                continue;
            if (to_right && r.right() > pixel_area.right())
                m = std::min(m, r.left() - pixel_area.right() - g);
            if (!to_right && r.left() < pixel_area.left())
                m = std::min(m, pixel_area.left() - r.right() - g);
        }
        return std::max(m, 0);
    };
    // Reads the painted cover when it is called, not when it is made, so it sees the cover as
    // widened by then. With the cover ending at 119, an obstacle at 150 and a gap of 10, it grants
    // 20.
    growth.down = [&](int n) {
        if (n < 1)
            return 0;
        const QRect& cover = painted.cover;
        int m = std::min(n, H - cover.bottom() - 1);
        for (const QRect& r : obstacles)
            if (r.right() >= cover.left() - reach && r.left() <= cover.right() + reach && r.bottom() > cover.bottom())
                m = std::min(m, r.top() - cover.bottom() - 1 - gap);
        return std::max(m, 0);
    };
    growth.up = [&](int n) {
        if (n < 1)
            return 0;
        const QRect& cover = painted.cover;
        // The cover's top is also the number of rows above it, so no correction by one is needed
        // at the image edge.
        int m = std::min(n, cover.top());
        for (const QRect& r : obstacles)
            if (r.right() >= cover.left() && r.left() <= cover.right() && r.top() < cover.top())
                m = std::min(m, cover.top() - r.bottom() - 1 - gap);
        return std::max(m, 0);
    };
    if (!overlay_layout::lay_out(painted, block, family, obstacles, growth, cache ? &cache->measures : nullptr,
                                 largest_px, smallest_px)) {
        // A block held above a size is planned again without the hold by its caller.
        if (smallest_px <= 0)
            log_no_room(index);
        return std::nullopt;
    }
    return painted;
}

} // namespace velqa
