#pragma once
// The helpers of a capture editor session beside its canvas: the magnifier, the selection
// information panel with its controller, smart selection's window list and element source, and
// the display-change guard that ends the session when a monitor comes or goes (the frozen
// desktop no longer matches the screens). The editor window owns one and detaches it in its
// teardown. GUI thread only.

#include "screenshot/magnifier_widget.h"
#include "screenshot/selection_info_host.h"
#include "screenshot/selection_info_panel.h"

#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace velqa {

class CanvasScene;
class CanvasView;
class DisplayChangeWatcher;
class ToolSettingsManager;

class SessionCompanions {
  public:
    // Before the view's smart selection is configured: its window list and element source.
    static void prepare_view(CanvasView* view);

    // window: the editor (a SelectionInfoHost); on_display_change ends its session;
    // make_features (may be empty) makes the panel's toggle features over its buttons.
    using FeatureFactory = std::function<SelectionFeatures(SelectionInfoPanel* panel)>;
    SessionCompanions(QWidget* window, CanvasScene* scene, CanvasView* view, ToolSettingsManager* settings,
                      std::function<void()> on_display_change, const FeatureFactory& make_features = {});
    ~SessionCompanions();

    MagnifierWidget* magnifier() const { return magnifier_; }
    SelectionInfoPanel* info_panel() const { return panel_; }
    SelectionInfoController* info_controller() const { return controller_.get(); }
    void detach();

  private:
    QPointer<MagnifierWidget> magnifier_;
    QPointer<SelectionInfoPanel> panel_;
    std::unique_ptr<SelectionInfoController> controller_;
    std::unique_ptr<DisplayChangeWatcher> display_watcher_;
};

} // namespace velqa
