#pragma once
// The mouse gestures that finish a scrolling capture while its window lets every click through:
// the usable bindings of the settings (a middle, right or double left click with optional Ctrl,
// Alt and Shift) and the pairing of the hook's press and release reports into the one action a
// click over the capture area runs. A single left click never runs anything: it belongs to the
// page underneath. GUI thread.

#include "input/hub/input_hub.h"

#include <QHash>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velqa {

// The binding text of an action id ("copy", "pin", …); empty when unbound.
using MouseBindingReader = std::function<QString(const QString& id)>;

// How far a click may wander and how close two clicks must be to count as a double click.
struct ClickLimits {
    int drag_distance = 10;
    int double_click_ms = 400;
    int double_click_distance = 5;

    // The platform's own values.
    static ClickLimits from_platform();
};

// One report of the hook, in global device pixels with the time in milliseconds.
struct MouseReport {
    QString button; // "left", "middle" or "right"
    bool pressed = false;
    QPoint position;
    QStringList modifiers; // "ctrl", "alt", "shift"
    qulonglong time = 0;
};

class ScrollMouseBindings {
  public:
    explicit ScrollMouseBindings(ClickLimits limits = ClickLimits::from_platform()) : limits_(limits) {}

    // The usable bindings in the table order, as the hub's capture takes them ("doubleleft"
    // becomes "left"); rows with another button or an unknown modifier are left out.
    static InputHubBindings usable_bindings(const MouseBindingReader& read);

    // The action a report completes, when it is the release of a click over `area` that a binding
    // names; the first row of the table wins.
    std::optional<QString> on_report(const MouseReport& report, const QRect& area, const MouseBindingReader& read);

    // Forgets unfinished clicks (the capture was removed).
    void clear();

  private:
    struct Press {
        QPoint position;
        int modifiers = 0;
        qulonglong time = 0;
    };

    std::optional<QString> click_token(const Press& press, const QString& button);

    ClickLimits limits_;
    QHash<QString, Press> presses_;
    std::optional<Press> last_click_;
};

} // namespace velqa
