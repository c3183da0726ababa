#include "pin/toolbar/pin_toolbar_auto_hide.h"

#include "pin/pin_context.h"
#include "settings/tool_settings_manager.h"

namespace velqa {

PinToolbarAutoHide::PinToolbarAutoHide(const PinModes& modes, const ToolSettingsManager* settings, PinToolbarHost& host,
                                       QObject* timer_parent)
    : modes_(modes), settings_(settings), host_(host), hide_timer_(new QTimer(timer_parent)),
      recheck_timer_(new QTimer(timer_parent))
{
    hide_timer_->setSingleShot(true);
    hide_timer_->setInterval(kHideDelayMs);
    recheck_timer_->setSingleShot(true);
    recheck_timer_->setInterval(kRecheckMs);
    QObject::connect(hide_timer_, &QTimer::timeout, hide_timer_, [this] { on_hide_timeout(); });
    QObject::connect(recheck_timer_, &QTimer::timeout, recheck_timer_, [this] { apply(); });
}

bool PinToolbarAutoHide::auto_toolbar() const
{
    return settings_ ? settings_->pin_auto_toolbar() : true;
}

bool PinToolbarAutoHide::hover_buttons() const
{
    return settings_ ? settings_->pin_hover_buttons() : false;
}

// The modes in which the pin shows neither its toolbar nor the button that shows it.
bool PinToolbarAutoHide::blocked() const
{
    return modes_.thumbnail || modes_.click_through || host_.animated();
}

void PinToolbarAutoHide::set_pointer_inside(bool inside)
{
    if (pointer_inside_ == inside)
        return;
    pointer_inside_ = inside;
    if (!inside)
        recheck_timer_->start();
    update();
}

void PinToolbarAutoHide::recheck_pointer()
{
    const bool inside = host_.pointer_over();
    if (inside == pointer_inside_)
        return;
    pointer_inside_ = inside;
    if (!inside)
        recheck_timer_->start();
    update();
}

void PinToolbarAutoHide::set_toolbar_engaged(bool engaged)
{
    if (toolbar_engaged_ == engaged)
        return;
    toolbar_engaged_ = engaged;
    update();
}

void PinToolbarAutoHide::set_operation_active(bool active)
{
    operation_active_ = active;
    if (modes_.closing)
        return;
    if (active) {
        update();
        return;
    }
    pointer_inside_ = host_.pointer_over();
    if (!pointer_inside_)
        recheck_timer_->start();
    update();
}

void PinToolbarAutoHide::toggle_toolbar()
{
    if (modes_.closing || blocked())
        return;
    forced_visible_ = !host_.toolbar_visible();
    forced_ = true;
    toolbar_wanted_ = true;
    if (!engaged())
        hide_timer_->start();
    apply();
}

void PinToolbarAutoHide::update()
{
    if (engaged()) {
        toolbar_wanted_ = true;
        hide_timer_->stop();
    } else if (toolbar_wanted_ && !hide_timer_->isActive()) {
        hide_timer_->start();
    }
    apply();
}

void PinToolbarAutoHide::on_hide_timeout()
{
    if (engaged() || modes_.drawing)
        return;
    toolbar_wanted_ = false;
    if (auto_toolbar())
        forced_ = false; // with the automatic toolbar off, a toggle stays in force
    apply();
}

void PinToolbarAutoHide::apply()
{
    if (modes_.closing)
        return;
    const bool want = blocked()        ? false
                      : forced_        ? forced_visible_
                      : modes_.drawing ? true
                      : auto_toolbar() ? toolbar_wanted_
                                       : false;
    if (want != host_.toolbar_visible()) {
        if (want)
            host_.show_toolbar();
        else
            host_.hide_toolbar();
    }
    const bool buttons = hover_buttons() && !modes_.click_through &&
                         (pointer_inside_ || operation_active_ || recheck_timer_->isActive());
    const bool toolbar_button = buttons && !auto_toolbar() && !blocked();
    host_.set_hover_buttons(buttons, toolbar_button);
}

void PinToolbarAutoHide::stop_timers()
{
    hide_timer_->stop();
    recheck_timer_->stop();
}

} // namespace velqa
