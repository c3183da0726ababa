/*
 * Lets the auto-show rule read the pin window's state and act on it: each question or action of
 * the rule is forwarded to the window, which keeps the state itself.
 */
#include "pin/pin_toolbar_auto_show.h"

#include "pin/pin_window.h"

#include <QApplication>
#include <QCursor>

namespace velqa {

PinToolbarAutoShow::PinToolbarAutoShow(PinWindow& window) : window_(window), rule_(this, &window) {}

bool PinToolbarAutoShow::closing() const
{
    return window_.is_closing();
}

bool PinToolbarAutoShow::drawing_mode() const
{
    return window_.drawing_active();
}

bool PinToolbarAutoShow::thumbnail_mode() const
{
    return window_.in_thumbnail_mode();
}

bool PinToolbarAutoShow::click_through() const
{
    return window_.is_click_through();
}

bool PinToolbarAutoShow::toolbar_visible() const
{
    return window_.toolbar_visible();
}

void PinToolbarAutoShow::show_toolbar()
{
    window_.show_toolbar();
}

void PinToolbarAutoShow::hide_toolbar()
{
    window_.hide_toolbar();
}

void PinToolbarAutoShow::set_hover_buttons(bool close_shown, bool toolbar_button_shown)
{
    window_.set_control_buttons(close_shown, toolbar_button_shown);
}

bool PinToolbarAutoShow::pointer_over_window() const
{
    const QWidget* under = QApplication::widgetAt(QCursor::pos());
    // Comparing top-level windows makes the pin's child widgets count as the pin, while a separate
    // window lying over it does not. widgetAt gives null where no widget of this application is
    // under the pointer.
    return under && under->window() == &window_;
}

ToolSettingsManager* PinToolbarAutoShow::settings() const
{
    return window_.settings_store();
}

} // namespace velqa
