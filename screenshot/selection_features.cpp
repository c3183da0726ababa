/*
 * Puts the ratio lock, the rounded corners and the border with shadow of a selection behind one
 * interface, to be switched on or off and detached. A single function builds them from the
 * editor's parts and hands them to the caller, who then owns them. The corners are made before the
 * border, which asks them for their radius. The last two work through logics that the editor
 * window may delete first, after which their calls do nothing.
 */
#include "screenshot/selection_features.h"

#include "screenshot/export_service.h"
#include "screenshot/lock_ratio_logic.h"
#include "screenshot/rounded_corners_logic.h"
#include "screenshot/rounded_slider_popup.h"
#include "screenshot/selection_info_panel.h"
#include "toolbar/border_shadow_logic.h"
#include "toolbar/border_shadow_popup.h"

#include <QPointer>

namespace velqa {

namespace {

class LockRatioFeature final : public SelectionFeature {
  public:
    explicit LockRatioFeature(SelectionItem* item) : logic_(item) {}
    // The rectangle counts only when switching on; when switching off it is dropped, even if the
    // caller gave one.
    void set_enabled(bool on, std::optional<QRectF> rect) override { logic_.set_enabled(on, on ? rect : std::nullopt); }
    void detach() override { logic_.uninstall(); }

  private:
    LockRatioLogic logic_;
};

// A switch over one logic, which Remove takes out of the selection and the export. The logics are
// children of the editor window; a feature deletes its own when it goes first.
template <typename Logic, void (Logic::*Remove)()> class ToggleFeature final : public SelectionFeature {
  public:
    explicit ToggleFeature(Logic* logic) : logic_(logic) {}
    // Null once the window has deleted the logic, so it is not deleted twice.
    ~ToggleFeature() override { delete logic_.data(); }
    ToggleFeature(const ToggleFeature&) = delete;
    ToggleFeature& operator=(const ToggleFeature&) = delete;

    void set_enabled(bool on, std::optional<QRectF>) override
    {
        if (logic_)
            logic_->set_enabled(on);
    }
    void detach() override
    {
        if (logic_)
            (logic_.data()->*Remove)();
    }

  private:
    QPointer<Logic> logic_;
};

using RoundedCornersFeature = ToggleFeature<RoundedCornersLogic, &RoundedCornersLogic::uninstall>;
using BorderShadowFeature = ToggleFeature<BorderShadowLogic, &BorderShadowLogic::shutdown>;

} // namespace

SelectionFeatures make_selection_features(const SelectionFeatureParts& parts)
{
    SelectionFeatures features;
    // Without one of these five parts every feature stays empty, so the caller has to check before
    // use. The mask and the settings are not tested here, only passed on.
    if (!parts.window || !parts.panel || !parts.item || !parts.model || !parts.export_service)
        return features;
    features.lock_ratio = std::make_unique<LockRatioFeature>(parts.item);
    auto* rounded = new RoundedCornersLogic(parts.window, parts.panel->rounded_button(), parts.item, parts.mask,
                                            parts.export_service, parts.model, parts.settings);
    features.rounded = std::make_unique<RoundedCornersFeature>(rounded);
    // The border follows the corners' curve while they are rounded.
    const QPointer<RoundedCornersLogic> corners(rounded);
    // The border holds a guarded pointer, since the corners can be deleted before it; it then gets
    // radius 0, the same as when they are switched off.
    auto* border = new BorderShadowLogic(parts.window, parts.panel->border_button(), parts.mask,
                                         ExportHookList::of(parts.export_service), parts.model, parts.settings,
                                         [corners] { return corners && corners->enabled() ? corners->radius() : 0; });
    features.border = std::make_unique<BorderShadowFeature>(border);
    return features;
}

} // namespace velqa
