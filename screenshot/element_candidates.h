#pragma once
// The controls inside the window under the pointer, for smart selection in element mode: asks
// the element finder for the point and hands the view its cached answer, innermost first; when
// a newer answer arrives the view proposes again at the pointer. GUI thread only.

#include "canvas/top_level_window_list.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace velqa {

class CanvasView;
class MSAAElementFinder;

class ElementCandidates : public QObject {
    Q_OBJECT

  public:
    // Installs itself as the view's element source.
    explicit ElementCandidates(CanvasView* view);
    ~ElementCandidates() override;

    std::vector<IntRect> rects_at(quintptr window, int x, int y);

  private:
    void on_cache_updated();

    QPointer<CanvasView> view_;
    MSAAElementFinder* finder_;
};

} // namespace velqa
