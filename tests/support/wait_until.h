#pragma once
// The one way a test waits: on a condition, with a bounded deadline, running the event loop
// meanwhile so queued signals, timers and window-system events arrive. Never a fixed sleep; a
// check that something did not happen waits for a later event that must arrive first.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

namespace velqa::test {

// True as soon as done() holds; false once limit_ms passed without it. Generous by default: on a
// loaded machine the X server and the input threads can lag by seconds.
template <typename Done> bool wait_until(Done&& done, int limit_ms = 10000)
{
    const QDeadlineTimer deadline(limit_ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleep in the event loop between looks rather than spin: other threads get the cores.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QEventLoop pause;
        QTimer::singleShot(5, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return true;
}

} // namespace velqa::test
