#pragma once
// Turns the selected part of a capture's scene into a flat image: the full export (the capture,
// the annotations and the export hooks features add) or the plain capture alone. One image
// pixel per scene unit. GUI thread; both renders leave the scene as they found it.

#include <QImage>
#include <QRectF>

#include <functional>
#include <utility>
#include <vector>

namespace velqa {

class BackgroundItem;
class CanvasScene;
class SelectionModel;

class ExportService {
  public:
    // Receives the image so far and the source rectangle; returns the new image.
    using ExportHook = std::function<QImage(const QImage&, const QRectF&)>;

    explicit ExportService(CanvasScene* scene);

    int add_export_hook(ExportHook hook);
    void remove_export_hook(int id);

    // Null for a rectangle without area.
    QImage render_selection(const QRectF& rect) const;
    QImage render_background(const QRectF& rect) const;

    CanvasScene* scene() const { return scene_; }

  private:
    QImage render_scene(const QRectF& rect) const;

    CanvasScene* scene_;
    SelectionModel* selection_model_;
    BackgroundItem* background_item_;
    std::vector<std::pair<int, ExportHook>> hooks_;
    int last_hook_id_ = 0;
};

} // namespace velqa
