#include "translation_ui/overlay_page_plan.h"

#include "translation_ui/overlay_painting.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velqa {

namespace {

using Plans = QList<std::optional<OverlayPaintedBlock>>;

QList<QRectF> rects_of(const std::optional<OverlayPaintedBlock>& plan)
{
    return plan ? painted_block_rects(*plan) : QList<QRectF>();
}

// Each block's source size; 0 for a tilted or vertical block.
QList<int> source_sizes(const QList<OverlayTextBlock>& blocks)
{
    QList<int> sizes;
    sizes.reserve(blocks.size());
    for (const OverlayTextBlock& block : blocks)
        sizes << (block.oriented ? 0 : overlay_layout::source_pixel_size(overlay_layout::with_line_boxes(block)));
    return sizes;
}

QList<int> runs_from(const QList<OverlayTextBlock>& blocks, const QList<int>& sizes)
{
    // A role's source sizes stay within one size of each other; a block joins the first role it
    // keeps so, wherever on the page that role's other blocks stand.
    struct Range {
        int first, low, high;
    };
    QList<Range> roles;
    QList<int> runs(blocks.size());
    for (int i = 0; i < int(blocks.size()); ++i) {
        runs[i] = i;
        if (blocks[i].oriented)
            continue;
        const int px = sizes[i];
        bool joined = false;
        for (Range& role : roles) {
            if (!overlay_layout::one_size(std::min(role.low, px), std::max(role.high, px)))
                continue;
            runs[i] = role.first;
            role.low = std::min(role.low, px);
            role.high = std::max(role.high, px);
            joined = true;
            break;
        }
        if (!joined)
            roles.push_back({i, px, px});
    }
    return runs;
}

// The source sizes and the roles, measured once per block list when there is a cache.
std::pair<QList<int>, QList<int>> sizes_and_runs(const QList<OverlayTextBlock>& blocks, OverlayPlanCache* cache)
{
    if (cache && cache->size_runs.size() == blocks.size() && cache->source_sizes.size() == blocks.size())
        return {cache->source_sizes, cache->size_runs};
    QList<int> sizes = source_sizes(blocks);
    QList<int> runs = runs_from(blocks, sizes);
    if (cache) {
        cache->source_sizes = sizes;
        cache->size_runs = runs;
    }
    return {sizes, runs};
}

class PagePlan {
  public:
    PagePlan(const QImage& image, const QList<OverlayTextBlock>& blocks, const QString& language, Plans& painted,
             OverlayPlanCache* cache)
        : image_(image), blocks_(with_measured_sizes(image, blocks, cache)), language_(language), painted_(painted),
          cache_(cache), sizes_and_runs_(sizes_and_runs(blocks_, cache)), runs_(sizes_and_runs_.second),
          source_px_(sizes_and_runs_.first), ceilings_(blocks.size(), overlay_layout::MAX_PIXEL_SIZE),
          floors_(blocks.size(), 0), floor_failed_(blocks.size(), false), made_with_(blocks.size(), -1)
    {
    }

    void run(int first)
    {
        const int n = int(blocks_.size());
        const int start = runs_[first];
        // Each pass sets the roles whose paragraphs came out at different sizes at the smallest
        // of them, and keeps a larger role above a smaller one; a ceiling only ever falls and a
        // floor only ever rises, so the passes end.
        for (int from = std::min(start, first); from < n; from = settle())
            plan_from(from);
    }

  private:
    int hold(int i) const { return ceilings_[runs_[i]] * 128 + floors_[runs_[i]]; }

    void plan_from(int from)
    {
        QList<QRectF> taken;
        for (int i = 0; i < from; ++i)
            taken << rects_of(painted_[i]);
        // A plan depends on its size limits and on the text planned before it, so a block is
        // planned again only when either changed.
        bool moved = false;
        for (int i = from; i < int(blocks_.size()); ++i) {
            if (!moved && made_with_[i] == hold(i)) {
                taken << rects_of(painted_[i]);
                continue;
            }
            std::optional<OverlayPaintedBlock> plan = plan_at(i, taken);
            const QList<QRectF> rects = rects_of(plan);
            // On the first pass every block is planned anyway.
            moved = moved || (made_with_[i] >= 0 && rects != rects_of(painted_[i]));
            painted_[i] = std::move(plan);
            made_with_[i] = hold(i);
            taken << rects;
        }
    }

    std::optional<OverlayPaintedBlock> plan_at(int i, const QList<QRectF>& taken)
    {
        const int role = runs_[i];
        const int ceiling = ceilings_[role];
        std::optional<OverlayPaintedBlock> plan;
        if (floors_[role] > 0) {
            plan = plan_overlay_block(image_, blocks_, i, language_, taken, cache_, ceiling, floors_[role]);
            if (plan)
                return plan;
            // Held above the smaller role it fits nowhere: the smaller role goes down instead.
            floor_failed_[role] = true;
        }
        plan = plan_overlay_block(image_, blocks_, i, language_, taken, cache_, ceiling);
        // The size search assumes a smaller size always fits where a larger one did; where it
        // does not, the paragraph keeps its own size rather than go unpainted.
        if (!plan && ceiling < overlay_layout::MAX_PIXEL_SIZE)
            plan = plan_overlay_block(image_, blocks_, i, language_, taken, cache_);
        return plan;
    }

    struct Role {
        int first = 0;  // its first block
        int source = 0; // the smallest source size of its blocks
        int low = 0;    // the smallest and largest size its paragraphs were set at
        int high = 0;
    };

    QList<Role> painted_roles() const
    {
        QList<Role> roles;
        QHash<int, qsizetype> at;
        for (int i = 0; i < int(blocks_.size()); ++i) {
            if (!painted_[i] || blocks_[i].oriented)
                continue;
            const int px = painted_[i]->font.pixelSize();
            const auto found = at.constFind(runs_[i]);
            if (found == at.cend()) {
                at.insert(runs_[i], roles.size());
                roles.push_back({runs_[i], source_px_[i], px, px});
                continue;
            }
            Role& role = roles[*found];
            role.source = std::min(role.source, source_px_[i]);
            role.low = std::min(role.low, px);
            role.high = std::max(role.high, px);
        }
        return roles;
    }

    // The first block to plan again, or the end when every role is even and in order.
    int settle()
    {
        const int n = int(blocks_.size());
        int from = n;
        const auto again = [&](int role) { from = std::min(from, role); };
        QList<Role> roles = painted_roles();
        for (const Role& role : roles)
            if (role.high > role.low && role.low < ceilings_[role.first]) {
                ceilings_[role.first] = role.low;
                again(role.first);
            }
        if (from < n)
            return from;
        // Even roles, larger source text first: each must stay above the next smaller one.
        std::stable_sort(roles.begin(), roles.end(), [](const Role& a, const Role& b) { return a.source > b.source; });
        for (qsizetype k = 0; k + 1 < roles.size(); ++k) {
            const Role& larger = roles[k];
            const Role& smaller = roles[k + 1];
            if (larger.source <= smaller.source || larger.low > smaller.low)
                continue;
            const int above = smaller.low + 1;
            if (!floor_failed_[larger.first] && above <= ceilings_[larger.first] && floors_[larger.first] < above) {
                floors_[larger.first] = above;
                again(larger.first);
            } else if (larger.low - 1 >= 1 && larger.low - 1 < ceilings_[smaller.first]) {
                ceilings_[smaller.first] = larger.low - 1;
                again(smaller.first);
            }
        }
        return from;
    }

    const QImage& image_;
    const QList<OverlayTextBlock> blocks_; // with the sizes their ink measures
    const QString& language_;
    Plans& painted_;
    OverlayPlanCache* cache_;
    const std::pair<QList<int>, QList<int>> sizes_and_runs_;
    const QList<int> runs_;
    const QList<int> source_px_; // by block; 0 for a tilted or vertical one
    QList<int> ceilings_;        // by the first block of a role
    QList<int> floors_;          // by the first block of a role; 0: none
    QList<bool> floor_failed_;   // by the first block of a role
    QList<int> made_with_;       // the limits each block's plan was made with in this call
};

} // namespace

QList<int> overlay_size_runs(const QList<OverlayTextBlock>& blocks)
{
    return runs_from(blocks, source_sizes(blocks));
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
