#pragma once
// The welcome wizard runs in a modal loop of its own: the tests of the application controller
// look at it, and drive it, from a timer that turns in that loop.
#include "welcome/welcome_wizard.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace velqa::test {

inline WelcomeWizard* shown_wizard()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* wizard = qobject_cast<WelcomeWizard*>(window); wizard && wizard->isVisible())
            return wizard;
    return nullptr;
}

// Runs look on the shown wizard every interval_ms while timer runs.
inline void look_at_wizard(QTimer& timer, int interval_ms, const std::function<void(WelcomeWizard&)>& look)
{
    timer.setInterval(interval_ms);
    QObject::connect(&timer, &QTimer::timeout, [look] {
        if (WelcomeWizard* wizard = shown_wizard())
            look(*wizard);
    });
    timer.start();
}

} // namespace velqa::test
