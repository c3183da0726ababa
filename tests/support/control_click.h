#pragma once
// A click on another program's shown control where a user would click it: the pointer is moved
// onto it until the control stands still under it (on a loaded desktop the window manager may
// place a window after it was first shown), then the first button is pressed and released.
#include "tests/support/accessible_controls.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QRect>
#include <QString>

#include <optional>

namespace velqa::test {

// False, with nothing clicked, when no such control stood shown within limit_ms.
inline bool click_shown_control(X11Driver& driver, qint64 pid, const QString& label, int limit_ms)
{
    std::optional<QRect> aimed_at;
    const auto pointed = [&] {
        const std::optional<ShownControl> control = shown_control(pid, {}, label);
        if (!control)
            return false;
        if (aimed_at == control->rect)
            return true;
        aimed_at = control->rect;
        driver.move_to(control->rect.center().x(), control->rect.center().y());
        driver.sync();
        return false;
    };
    if (!wait_until(pointed, limit_ms))
        return false;
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    return true;
}

} // namespace velqa::test
