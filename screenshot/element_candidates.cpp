/*
 * Passes the view's questions about a point to the element finder and gives back what its cache
 * holds. The view calls in through a callback set at construction; when the finder reports a newer
 * cache, the view is made to hover again at the pointer, unless a selection is already confirmed.
 */
#include "screenshot/element_candidates.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/selection_model.h"
#include "capture/msaa_element_finder.h"

#include <QCursor>

namespace velqa {

namespace {

// Controls smaller than this are not worth a capture of their own.
constexpr int kSmallestElement = 8;

} // namespace

ElementCandidates::ElementCandidates(CanvasView* view)
    : QObject(view), view_(view), finder_(new MSAAElementFinder(this))
{
    view->set_element_source([this](quintptr window, int x, int y) { return rects_at(window, x, y); });
    connect(finder_, &MSAAElementFinder::cache_updated, this, &ElementCandidates::on_cache_updated);
}

ElementCandidates::~ElementCandidates()
{
    // finder_ is a child object, deleted by the QObject base after this body, so its shutdown
    // comes first.
    finder_->shutdown();
}

std::vector<IntRect> ElementCandidates::rects_at(quintptr window, int x, int y)
{
    std::vector<IntRect> rects;
    for (const ElementRect& r : finder_->child_rects_at(window, x, y, kSmallestElement, kSmallestElement))
        rects.push_back({r.left, r.top, r.right, r.bottom});
    return rects;
}

void ElementCandidates::on_cache_updated()
{
    if (!view_ || view_->is_torn_down() || !view_->smart_selection_enabled() || !view_->canvas_scene())
        return;
    if (view_->canvas_scene()->selection_model()->is_confirmed())
        return;
    view_->hover_region(view_->mapToScene(view_->viewport()->mapFromGlobal(QCursor::pos())));
}

} // namespace velqa
