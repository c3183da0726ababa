/*
 * Builds a session's helpers around the editor window and shuts them down together.
 */
#include "screenshot/session_companions.h"

#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "screenshot/desktop_windows.h"
#include "screenshot/display_change_watcher.h"
#include "screenshot/element_candidates.h"
#include "screenshot/magnifier_widget.h"
#include "screenshot/selection_info_panel.h"

#include <QCursor>

namespace velqa {

namespace {

// Display changes settle within this; one end of the session for a whole burst.
constexpr int kDisplaySettleMs = 500;

} // namespace

// Nothing here keeps the element source or removes it in detach(); it is tied to the view passed
// to it.
void SessionCompanions::prepare_view(CanvasView* view)
{
    view->set_window_enumerator(&desktop_windows);
    new ElementCandidates(view);
}

SessionCompanions::SessionCompanions(QWidget* window, CanvasScene* scene, CanvasView* view,
                                     ToolSettingsManager* settings, std::function<void()> on_display_change,
                                     const FeatureFactory& make_features)
{
    // The panel comes first because the feature factory needs its buttons. Without a factory the
    // controller gets three null features and hides their buttons.
    panel_ = new SelectionInfoPanel(window, view);
    controller_ = std::make_unique<SelectionInfoController>(panel_, scene->selection_model(), window,
                                                            make_features ? make_features(panel_) : SelectionFeatures{},
                                                            settings);
    magnifier_ = new MagnifierWidget(window, scene, view, settings);
    magnifier_->move_to(QPointF(QCursor::pos()));
    display_watcher_ = std::make_unique<DisplayChangeWatcher>(std::move(on_display_change), nullptr, kDisplaySettleMs);
}

SessionCompanions::~SessionCompanions()
{
    detach();
}

// The watcher is stopped first, since its callback ends the very session being taken apart. The
// destructor calls this again, so stop() and dismiss() must bear a second call; the controller has
// its own guard.
void SessionCompanions::detach()
{
    if (display_watcher_)
        display_watcher_->stop();
    if (controller_)
        controller_->detach();
    if (magnifier_)
        magnifier_->dismiss();
}

} // namespace velqa
