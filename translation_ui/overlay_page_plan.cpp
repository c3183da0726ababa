#include "translation_ui/overlay_page_plan.h"

#include "translation_ui/overlay_painting.h"

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

using Plans = QList<std::optional<OverlayPaintedBlock>>;

// Sizes a reader takes for one: a pixel apart, or a tenth of the larger, as the recognised
// boxes of one size of text differ from line to line.
bool one_size(int low, int high)
{
    return high - low <= std::max(1, int(std::lround(0.1 * high)));
}

QList<QRectF> rects_of(const std::optional<OverlayPaintedBlock>& plan)
{
    return plan ? painted_block_rects(*plan) : QList<QRectF>();
}

QList<int> runs_of(const QList<OverlayTextBlock>& blocks, OverlayPlanCache* cache)
{
    if (cache && cache->size_runs.size() == blocks.size())
        return cache->size_runs;
    QList<int> runs = overlay_size_runs(blocks);
    if (cache)
        cache->size_runs = runs;
    return runs;
}

class PagePlan {
  public:
    PagePlan(const QImage& image, const QList<OverlayTextBlock>& blocks, const QString& language, Plans& painted,
             OverlayPlanCache* cache)
        : image_(image), blocks_(blocks), language_(language), painted_(painted), cache_(cache),
          runs_(runs_of(blocks, cache)), ceilings_(blocks.size(), overlay_layout::MAX_PIXEL_SIZE),
          made_with_(blocks.size(), -1)
    {
    }

    void run(int first)
    {
        const int n = int(blocks_.size());
        const int start = runs_[first];
        // Each pass sets the runs whose paragraphs came out at different sizes at the smallest of
        // them; a ceiling only ever falls, so the passes end.
        for (int from = start; from < n; from = lower_ceilings(start))
            plan_from(from);
    }

  private:
    void plan_from(int from)
    {
        QList<QRectF> taken;
        for (int i = 0; i < from; ++i)
            taken << rects_of(painted_[i]);
        // A plan depends on its ceiling and on the text planned before it, so a block is planned
        // again only when either changed.
        bool moved = false;
        for (int i = from; i < int(blocks_.size()); ++i) {
            const int ceiling = ceilings_[runs_[i]];
            if (!moved && made_with_[i] == ceiling) {
                taken << rects_of(painted_[i]);
                continue;
            }
            std::optional<OverlayPaintedBlock> plan = plan_at(i, taken, ceiling);
            const QList<QRectF> rects = rects_of(plan);
            // On the first pass every block is planned anyway.
            moved = moved || (made_with_[i] >= 0 && rects != rects_of(painted_[i]));
            painted_[i] = std::move(plan);
            made_with_[i] = ceiling;
            taken << rects;
        }
    }

    std::optional<OverlayPaintedBlock> plan_at(int i, const QList<QRectF>& taken, int ceiling) const
    {
        std::optional<OverlayPaintedBlock> plan =
            plan_overlay_block(image_, blocks_, i, language_, taken, cache_, ceiling);
        // The size search assumes a smaller size always fits where a larger one did; where it
        // does not, the paragraph keeps its own size rather than go unpainted.
        if (!plan && ceiling < overlay_layout::MAX_PIXEL_SIZE)
            plan = plan_overlay_block(image_, blocks_, i, language_, taken, cache_);
        return plan;
    }

    // The first block to plan again, or the end when every run is even.
    int lower_ceilings(int start)
    {
        const int n = int(blocks_.size());
        int from = n;
        for (int run = start; run < n;) {
            int end = run;
            int low = overlay_layout::MAX_PIXEL_SIZE, high = 0;
            for (; end < n && runs_[end] == run; ++end) {
                if (!painted_[end] || blocks_[end].oriented)
                    continue;
                low = std::min(low, painted_[end]->font.pixelSize());
                high = std::max(high, painted_[end]->font.pixelSize());
            }
            if (high > low && low < ceilings_[run]) {
                ceilings_[run] = low;
                from = std::min(from, run);
            }
            run = end;
        }
        return from;
    }

    const QImage& image_;
    const QList<OverlayTextBlock>& blocks_;
    const QString& language_;
    Plans& painted_;
    OverlayPlanCache* cache_;
    const QList<int> runs_;
    QList<int> ceilings_;  // by the first block of a run
    QList<int> made_with_; // the ceiling each block's plan was made with in this call
};

} // namespace

QList<int> overlay_size_runs(const QList<OverlayTextBlock>& blocks)
{
    QList<int> runs(blocks.size());
    int low = 0, high = 0;
    for (int i = 0; i < int(blocks.size()); ++i) {
        runs[i] = i;
        if (blocks[i].oriented)
            continue;
        const int px = overlay_layout::source_pixel_size(overlay_layout::with_line_boxes(blocks[i]));
        if (i > 0 && !blocks[i - 1].oriented && one_size(std::min(low, px), std::max(high, px))) {
            runs[i] = runs[i - 1];
            low = std::min(low, px);
            high = std::max(high, px);
        } else {
            low = high = px;
        }
    }
    return runs;
}

void plan_overlay_blocks(const QImage& image, const QList<OverlayTextBlock>& blocks, const QString& target_language,
                         QList<std::optional<OverlayPaintedBlock>>& painted, int first, OverlayPlanCache* cache)
{
    painted.resize(blocks.size());
    if (first >= blocks.size())
        return;
    PagePlan(image, blocks, target_language, painted, cache).run(std::max(first, 0));
}

} // namespace velqa
