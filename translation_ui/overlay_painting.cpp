/*
 * Reads a block's colours off the image and paints planned blocks onto a layer. The background
 * comes from runs of similar colour along sampled rows, grouped into clusters, with the border as
 * referee when the two longest are close in length; the text colour is then what stands out from
 * that background. Sampling goes through a PixelSampler, whose transform lets the same code read
 * upright and slanted areas. Painting fills every cover before it draws text, and clips each
 * block's text to its own cover.
 */
#include "translation_ui/overlay_painting.h"

#include "translation_ui/overlay_layout.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace velqa {

namespace {

// A run of similar colours along a sampled row: the colour at its middle and its length.
struct ColorRun {
    QRgb color = 0;
    int length = 0;
};

// These limits are not on one scale: RUN_SIMILAR, CLUSTER_SIMILAR, BORDER_SIMILAR and INKED are
// compared with the largest difference in one channel, BLEND_TOLERANCE with each channel in turn,
// but TEXT_DIFFERENCE with the sum over three. MIN_RUN counts samples, not pixels.
constexpr int RUN_SIMILAR = 10;
constexpr int MIN_RUN = 4;
constexpr int CLUSTER_SIMILAR = 14;
constexpr int BORDER_SIMILAR = 24;
constexpr int TEXT_DIFFERENCE = 181;
constexpr int INKED = 25;
constexpr int BLEND_TOLERANCE = 40;

bool in_any(const QList<QRect>& rects, const QPoint& p)
{
    return std::any_of(rects.begin(), rects.end(), [&](const QRect& r) { return r.contains(p); });
}

// The rectangles that meet bounds: all that in_any can find for a point inside it. A page of
// hundreds of blocks then asks each pixel about a few neighbours instead of every block.
QList<QRect> meeting(const QList<QRect>& rects, const QRect& bounds)
{
    QList<QRect> near;
    for (const QRect& r : rects)
        if (r.intersects(bounds))
            near.push_back(r);
    return near;
}

int summed_difference(QRgb a, const QColor& b)
{
    return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
}

// Every row of a short area, else the middles of nine equal bands; every ceil(width / 480) px.
QList<ColorRun> runs_in(const PixelSampler& sampler, const QRect& area, QList<QRgb>& all)
{
    const int h = area.height();
    const int rows = std::min(9, h);
    // A height of 90 gives rows 5, 15 and so on to 85; a height of 5 gives d = 10 and rows 0 to 4,
    // each once.
    const int d = h < 9 ? 2 * h : 18;
    const int step = std::max(1, (area.right() - area.left() + 480) / 480);
    QList<ColorRun> runs;
    for (int i = 0; i < rows; ++i) {
        const int y = area.top() + h * (2 * i + 1) / d;
        QList<QRgb> run;
        const auto record = [&] {
            if (run.size() >= MIN_RUN)
                runs.push_back({run[run.size() / 2], int(run.size())});
        };
        for (int x = area.left(); x <= area.right(); x += step) {
            const std::optional<QRgb> s = sample_pixel(sampler, x, y);
            if (!s) {
                record();
                run.clear();
                continue;
            }
            all.push_back(*s);
            // Compared with the previous sample, not the run's first, so a smooth gradient stays
            // one run: 0, 8, 16, 24 holds together although its ends are 24 apart.
            if (!run.isEmpty() && color_distance(*s, run.back()) <= RUN_SIMILAR) {
                run.push_back(*s);
            } else {
                record();
                run = {*s};
            }
        }
        record();
    }
    return runs;
}

QList<ColorRun> clusters_of(QList<ColorRun> runs)
{
    // Longest runs come first, so a cluster keeps the colour of its longest run. The second sort
    // is needed because lengths add up: runs of 50 A, 40 B and 30 B end as B 70 before A 50.
    std::stable_sort(runs.begin(), runs.end(),
                     [](const ColorRun& a, const ColorRun& b) { return a.length > b.length; });
    QList<ColorRun> clusters;
    for (const ColorRun& run : runs) {
        auto it = std::find_if(clusters.begin(), clusters.end(), [&](const ColorRun& c) {
            return color_distance(c.color, run.color) <= CLUSTER_SIMILAR;
        });
        if (it != clusters.end())
            it->length += run.length;
        else
            clusters.push_back(run);
    }
    std::stable_sort(clusters.begin(), clusters.end(),
                     [](const ColorRun& a, const ColorRun& b) { return a.length > b.length; });
    return clusters;
}

// Which of two colours the one-pixel frame just outside the area agrees with more.
bool second_wins_on_border(const PixelSampler& sampler, const QRect& area, const QList<QRect>& all_others, QRgb first,
                           QRgb second)
{
    // Only the ring one pixel outside the area is read.
    const QList<QRect> others = meeting(all_others, area.adjusted(-1, -1, 1, 1));
    int first_score = 0, second_score = 0;
    const auto score = [&](int x, int y) {
        if (in_any(others, QPoint(x, y)))
            return;
        const std::optional<QRgb> s = sample_pixel(sampler, x, y);
        if (!s)
            return;
        first_score += color_distance(*s, first) <= BORDER_SIMILAR ? 1 : 0;
        second_score += color_distance(*s, second) <= BORDER_SIMILAR ? 1 : 0;
    };
    for (const int y : {area.top() - 1, area.bottom() + 1})
        for (int x = area.left() - 1; x <= area.right() + 1; ++x)
            score(x, y);
    for (const int x : {area.left() - 1, area.right() + 1})
        for (int y = area.top(); y <= area.bottom(); ++y)
            score(x, y);
    return second_score > first_score;
}

QColor opaque(QRgb c)
{
    return QColor(qRed(c), qGreen(c), qBlue(c));
}

// A row or column that holds the old glyphs' fringe: some ink, not solid ink, and mostly blends
// of the text colour into the background.
class FringeTest {
  public:
    FringeTest(const QImage& image, const QColor& background, const QColor& text, const QList<QRect>& others)
        : image_(image), others_(others),
          bg_(background.rgb()), v_{text.red() - background.red(), text.green() - background.green(),
                                    text.blue() - background.blue()},
          len2_(double(v_[0]) * v_[0] + double(v_[1]) * v_[1] + double(v_[2]) * v_[2])
    {
    }

    bool row(int y, int x0, int x1) const { return line(x0, y, 1, 0, x1 - x0 + 1); }
    bool column(int x, int y0, int y1) const { return line(x, y0, 0, 1, y1 - y0 + 1); }

  private:
    bool line(int x, int y, int dx, int dy, int count) const
    {
        int read = 0, inked = 0, blended = 0;
        for (int k = 0; k < count; ++k, x += dx, y += dy) {
            if (in_any(others_, QPoint(x, y)))
                continue;
            ++read;
            const QRgb px = image_.pixel(x, y);
            if (color_distance(px, bg_) < INKED)
                continue;
            ++inked;
            blended += on_blend(px) ? 1 : 0;
        }
        // Of 100 pixels read, 20 inked with 10 of them blends pass. With 90 inked the line counts
        // as solid and fails; so does a line with no ink.
        return inked >= 1 && 10 * inked < 9 * read && 2 * blended >= inked;
    }

    bool on_blend(QRgb px) const
    {
        // Projects the pixel's offset from the background onto the line towards the text colour
        // and accepts it within 40 per channel of the nearest point. For black on white, grey 100
        // lies on the line; pure red lands two thirds along, 170 off in its red channel, and
        // fails.
        const std::array<int, 3> p{qRed(px) - qRed(bg_), qGreen(px) - qGreen(bg_), qBlue(px) - qBlue(bg_)};
        double t = 0;
        if (len2_ > 0)
            t = std::clamp((p[0] * double(v_[0]) + p[1] * double(v_[1]) + p[2] * double(v_[2])) / len2_, 0.0, 1.0);
        for (int c = 0; c < 3; ++c)
            if (std::fabs(p[c] - t * v_[c]) > BLEND_TOLERANCE)
                return false;
        return true;
    }

    const QImage& image_;
    const QList<QRect>& others_;
    QRgb bg_;
    std::array<int, 3> v_;
    double len2_;
};

} // namespace

int color_distance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

QColor median_color(const QList<QRgb>& pixels)
{
    if (pixels.isEmpty())
        return {};
    std::array<QList<int>, 3> channels;
    for (const QRgb p : pixels) {
        channels[0].push_back(qRed(p));
        channels[1].push_back(qGreen(p));
        channels[2].push_back(qBlue(p));
    }
    std::array<int, 3> median{};
    for (int c = 0; c < 3; ++c) {
        std::sort(channels[c].begin(), channels[c].end());
        // With an even count this is the upper middle: 10, 20, 30, 40 gives 30. Channels are taken
        // apart, so the result may be a colour no pixel has.
        median[c] = channels[c][channels[c].size() / 2];
    }
    return QColor(median[0], median[1], median[2]);
}

std::optional<QRgb> sample_pixel(const PixelSampler& sampler, int x, int y)
{
    const QPointF p = sampler.transform.map(QPointF(x + 0.5, y + 0.5));
    // Tested before the conversion to int, which would turn -0.3 into 0 and let a point left of
    // the image read its edge. Written as a negation, the test also turns away NaN.
    if (!(p.x() >= 0 && p.x() < sampler.image.width() && p.y() >= 0 && p.y() < sampler.image.height()))
        return std::nullopt;
    const QPoint at(int(p.x()), int(p.y()));
    if (sampler.excluded.contains(at))
        return std::nullopt;
    return sampler.image.pixel(at);
}

QColor sample_background_color(const PixelSampler& sampler, const QRect& area, const QList<QRect>& others)
{
    if (area.left() > area.right() || area.top() > area.bottom())
        return {};
    QList<QRgb> all;
    const QList<ColorRun> clusters = clusters_of(runs_in(sampler, area, all));
    // In an area three pixels wide no run reaches four samples, so the median of the single
    // samples stands in; white is for an area with no sample at all.
    if (clusters.isEmpty())
        return all.isEmpty() ? QColor(Qt::white) : median_color(all);
    // A second cluster under two fifths of the first is ignored: 39 against 100 is, while at 40
    // the border decides. The other rectangles matter for that vote alone; the runs leave out just
    // what the sampler excludes.
    if (clusters.size() == 1 || 5 * clusters[1].length < 2 * clusters[0].length)
        return opaque(clusters[0].color);
    const bool second = second_wins_on_border(sampler, area, others, clusters[0].color, clusters[1].color);
    return opaque(second ? clusters[1].color : clusters[0].color);
}

QColor pick_text_color(const PixelSampler& sampler, const QRect& area, const QColor& background)
{
    // Aims at about 1500 samples in a large area: 300 by 80 gives a step of 4, hence roughly 75 by
    // 20 points.
    const int g = std::max(1, int(std::sqrt(double(area.width()) * double(area.height()) / 1500.0)));
    QList<std::pair<QRgb, int>> inked;
    for (int y = area.top(); y < area.bottom(); y += g) {
        for (int x = area.left(); x < area.right(); x += g) {
            const std::optional<QRgb> s = sample_pixel(sampler, x, y);
            if (!s)
                continue;
            const int d = summed_difference(*s, background);
            if (d >= TEXT_DIFFERENCE)
                inked.push_back({*s, d});
        }
    }
    if (inked.isEmpty())
        return background.lightness() < 128 ? QColor(Qt::white) : QColor(32, 32, 32);
    int strongest = 0;
    for (const auto& [pixel, d] : inked)
        strongest = std::max(strongest, d);
    // Strokes blend into the background at their edges, so samples under three quarters of the
    // strongest difference are dropped: with 600 the strongest, those below 450.
    QList<QRgb> chosen;
    for (const auto& [pixel, d] : inked)
        if (4 * d >= 3 * strongest)
            chosen.push_back(pixel);
    return median_color(chosen);
}

QRect grow_cover_rect(const QImage& image, const QRect& area, const QColor& background, const QColor& text_color,
                      const QList<QRect>& others, int steps)
{
    QRect r = area.adjusted(-2, -2, 2, 2).intersected(image.rect());
    if (r.isEmpty())
        return r;
    // The cover grows at most steps pixels on each side: no other pixel is read.
    const FringeTest fringe(image, background, text_color, meeting(others, r.adjusted(-steps, -steps, steps, steps)));
    for (int k = 0; k < steps && r.top() > 0 && fringe.row(r.top() - 1, r.left(), r.right()); ++k)
        r.setTop(r.top() - 1);
    for (int k = 0; k < steps && r.bottom() < image.height() - 1 && fringe.row(r.bottom() + 1, r.left(), r.right());
         ++k)
        r.setBottom(r.bottom() + 1);
    for (int k = 0; k < steps && r.left() > 0 && fringe.column(r.left() - 1, r.top(), r.bottom()); ++k)
        r.setLeft(r.left() - 1);
    for (int k = 0; k < steps && r.right() < image.width() - 1 && fringe.column(r.right() + 1, r.top(), r.bottom());
         ++k)
        r.setRight(r.right() + 1);
    return r;
}

bool is_dark_image(const QImage& image, const QRect& area)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return false;
    const int w = r.width(), h = r.height();
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 8; ++j) {
            const QRgb p = image.pixel(r.left() + w * (2 * j + 1) / 16, r.top() + h * (2 * i + 1) / 16);
            sum += (11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32;
        }
    }
    // The channel weights add up to 32 of 32 and there are 64 samples, so 8192 is 64 times 128:
    // dark means a mean brightness below 128.
    return sum < 8192;
}

QList<QRectF> painted_block_rects(const OverlayPaintedBlock& block)
{
    const QFontMetricsF metrics(block.font);
    QList<QRectF> rects;
    const qsizetype n = std::min(block.lines.size(), block.baselines.size());
    // For a slanted block mapRect gives the upright rectangle around the mapped box, which is
    // larger than the box itself.
    for (qsizetype i = 0; i < n; ++i)
        rects.push_back(block.transform.mapRect(metrics.boundingRect(block.lines[i]).translated(block.baselines[i])));
    return rects;
}

namespace {

// One line in the block's font, its bold words in the bold of it, run after run.
void paint_line(QPainter& painter, const OverlayPaintedBlock& block, const QString& line, QPointF at)
{
    const QList<std::pair<qsizetype, qsizetype>> spans = overlay_layout::word_spans(line, block.bold_words);
    if (spans.isEmpty()) {
        painter.drawText(at, line);
        return;
    }
    QFont bold = block.font;
    bold.setBold(true);
    const auto run = [&](qsizetype from, qsizetype length, const QFont& font) {
        // A bold word at the start of the line leaves an empty piece before it. The position is
        // this function's own copy and moves on by each piece's width in the font it was drawn
        // with.
        if (length <= 0)
            return;
        const QString text = line.mid(from, length);
        painter.setFont(font);
        painter.drawText(at, text);
        at.rx() += QFontMetricsF(font).horizontalAdvance(text);
    };
    // With "note" bold in "see the note now" the span is (8, 4) and the pieces are "see the ",
    // "note" and " now". Spans must come in order and apart, or text would be drawn twice.
    qsizetype done = 0;
    for (const auto& [start, length] : spans) {
        run(done, start - done, block.font);
        run(start, length, bold);
        done = start + length;
    }
    run(done, line.size() - done, block.font);
    // The next line may have no bold word and then draws with whatever font the painter holds.
    painter.setFont(block.font);
}

} // namespace

void paint_overlay_blocks(QImage& layer, const QList<OverlayPaintedBlock>& blocks, const QRegion& clip)
{
    QPainter painter(&layer);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (!clip.isEmpty())
        painter.setClipRegion(clip);
    // Every fill first, so that a later block's fill never covers an earlier block's text.
    for (const OverlayPaintedBlock& block : blocks)
        for (const QRect& r : block.cover_region)
            painter.fillRect(r, block.background);
    for (const OverlayPaintedBlock& block : blocks) {
        painter.save();
        // Set before the transform, because the cover region is in layer pixels and a clip follows
        // the transform in force. With a caller's clip the two are intersected, so text stays
        // inside both; without one the cover alone limits it.
        painter.setClipRegion(block.cover_region, clip.isEmpty() ? Qt::ReplaceClip : Qt::IntersectClip);
        if (!block.transform.isIdentity())
            painter.setTransform(block.transform, true);
        painter.setPen(block.text_color);
        painter.setFont(block.font);
        const qsizetype n = std::min(block.lines.size(), block.baselines.size());
        for (qsizetype i = 0; i < n; ++i)
            paint_line(painter, block, block.lines[i], block.baselines[i]);
        painter.restore();
    }
}

} // namespace velqa
