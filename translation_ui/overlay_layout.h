#pragma once
// Planning one translated paragraph over its source text: the pixels it covers, the font family
// and pixel size, the line breaks and baselines, and how far it may grow into free space when the
// translation is longer than the source. Pure computation over the source image, on the caller's
// thread; what may be kept between calls lives in a cache the caller owns.

#include "translation_ui/overlay_block.h"

#include <QHash>
#include <QImage>

#include <functional>
#include <optional>

namespace velqa {

namespace overlay_layout {

inline constexpr int MAX_PIXEL_SIZE = 96;

// Text measurements: pure results of the text, the font and the widths, kept so that a block
// planned again with its text unchanged is shaped once.
class TextMeasures {
  public:
    struct Extent {
        QRectF bounds;
        double advance = 0;
    };
    QStringList wrapped(const QString& text, const QFont& font, const QList<double>& widths, bool anywhere);
    Extent extent(const QFont& font, const QString& line);
    void clear();

  private:
    QHash<QString, QStringList> wraps_;
    QHash<QString, Extent> extents_;
};

} // namespace overlay_layout

// What planning keeps between the plans of one image and one block list: each block's colours and
// cover, which depend on nothing else, the text measurements and the runs of one source size.
// Cleared by its owner whenever the image or the blocks change.
struct OverlayPlanCache {
    struct Surroundings {
        QColor background;
        QColor text_color;
        QRect cover;
        bool bold = false;          // the source text's strokes are bold for its size
        QStringList bold_words;     // words of regular text whose strokes are bold
        double text_pixel_size = 0; // measured from the ink; 0: not measurable
    };
    QHash<int, Surroundings> surroundings; // by block index
    overlay_layout::TextMeasures measures;
    QList<int> size_runs;    // overlay_size_runs of the blocks, once known
    QList<int> source_sizes; // each block's source pixel size, once known
    void clear();
};

// The colours and cover of block `index`, and the size and weight of its source text as its
// pixels show them; kept in the cache when there is one.
OverlayPlanCache::Surroundings overlay_surroundings(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                    int index, OverlayPlanCache* cache = nullptr);
// The blocks with each ordinary block's `text_pixel_size` measured from the image.
QList<OverlayTextBlock> with_measured_sizes(const QImage& image, QList<OverlayTextBlock> blocks,
                                            OverlayPlanCache* cache = nullptr);

// Plans block `index`; `taken` are image rectangles it must keep clear of (the text of blocks
// planned before it). Empty: nothing is painted and the source text stays visible. With a cache
// the plan is the same, only sooner. `largest_px` caps the pixel size (a tilted or vertical
// block is not capped); `smallest_px`, when positive, is the least size the block may take (it
// rather grows into free space), and no plan is made when it fits at none.
std::optional<OverlayPaintedBlock> plan_overlay_block(const QImage& image, const QList<OverlayTextBlock>& blocks,
                                                      int index, const QString& target_language,
                                                      const QList<QRectF>& taken, OverlayPlanCache* cache = nullptr,
                                                      int largest_px = overlay_layout::MAX_PIXEL_SIZE,
                                                      int smallest_px = 0);

namespace overlay_layout {

struct Growth {
    std::function<int(int n, bool to_right)> sideways; // pixels (0..n) the block may widen
    std::function<int(int n)> down;                    // empty: no growth that way
    std::function<int(int n)> up;
    // A final test of a fitted candidate; empty accepts every fit.
    std::function<bool(const QFont&, const QStringList& lines, const QList<QPointF>& baselines)> accept;
};

// Sets the painted block's font, lines, slots and baselines, growing its rect and cover where the
// callbacks allow; false when the translation fits nowhere. The painted block comes in with rect,
// cover, text and colours set, and its font bold when the translation is to be set bold.
// measures may be null: every text is shaped afresh. No size above `largest_px` is tried; the
// block's own proportions still come from its source size. A positive `smallest_px` is the
// least size tried, and a block held to it may grow even when its source text is a short label.
bool lay_out(OverlayPaintedBlock& painted, const OverlayTextBlock& block, const QString& family,
             const QList<QRect>& obstacles, const Growth& growth, TextMeasures* measures = nullptr,
             int largest_px = MAX_PIXEL_SIZE, int smallest_px = 0);

// The measured `text_pixel_size` when there is one, else told from the line boxes.
double estimate_pixel_size(const OverlayTextBlock& block);
// The pixel size of the text in the block's line boxes from the height of its ink against the
// same text's in the reference font; 0 when the pixels do not tell.
double measure_pixel_size(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                          const QColor& text_color);
// Whether the block's source text is set bold: the width of its upright strokes, read from the
// pixels between the background and the text colour, against its pixel size.
bool estimate_bold(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                   const QColor& text_color);
// The words of the block's lines set bold among regular ones: each line's ink parted at its
// widest gaps into as many words as its text has, each told bold by the width of its strokes as
// the block is; a line whose word gaps do not stand clearly wider than its letter gaps tells
// nothing.
QStringList estimate_bold_words(const QImage& image, const OverlayTextBlock& block, const QColor& background,
                                const QColor& text_color);
// Where the words stand in a line of text, whole words only, as (start, length), in order.
QList<std::pair<qsizetype, qsizetype>> word_spans(const QString& line, const QStringList& words);
// The block as it is planned: a block without line boxes gets equal strips of its rect.
OverlayTextBlock with_line_boxes(OverlayTextBlock block);
// The largest pixel size a block's translation is set at: its source text's, at most 96.
int source_pixel_size(const OverlayTextBlock& block);
// Pixel sizes a reader takes for one: a pixel apart, or a tenth of the larger, as measures of one
// size of text differ from line to line.
bool one_size(int low, int high);
// The first installed family for the language's script, then the Latin ones; empty for the
// platform's default font.
QString overlay_font_family(const QString& language);
QFont overlay_font(const QString& family, int pixel_size, bool bold = false);
// The free part of a line's band that the blocked areas leave, preferring the part over the line.
QRectF free_slot_in_band(const QRectF& band, const QRectF& line, const QRegion& blocked);
QStringList wrap_text_lines(const QString& text, const QFont& font, const QList<double>& widths, bool anywhere);

} // namespace overlay_layout

} // namespace velqa
