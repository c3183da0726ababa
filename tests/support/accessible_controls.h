#pragma once
// Another program's controls as its accessibility tree shows them, so that a test can click them
// with XTest where a user would: found by role and label among those shown now. The label is the
// accessible name, or the description (a tool button's tool tip). The program runs with
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 on the test desktop's accessibility bus. Each look walks the
// tree afresh, a bounded number of nodes, and asks the program over that bus.
#include <QRect>
#include <QString>

#include <optional>

namespace velqa::test {

struct ShownControl {
    QRect rect; // on the screen
    // The top of a control's range (a progress bar's, a slider's); 0 for a bar that shows only
    // that something runs, nothing for a control without a range.
    std::optional<double> maximum;
    // The value a ranged control shows now (a spin box's number); nothing for one without.
    std::optional<double> value;
};

// The first shown control of the process with that role ("push button", "progress bar",
// "dialog", ...; empty for any) and label; nothing when there is none now.
std::optional<ShownControl> shown_control(qint64 pid, const QString& role, const QString& label);

} // namespace velqa::test
