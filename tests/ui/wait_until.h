#pragma once
// Waits on a condition with a bounded deadline, running the event loop meanwhile (tests never
// sleep for a fixed time). Shared by the kit's desktop tests.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <functional>

namespace velqa::test {

inline bool wait_until(const std::function<bool()>& done, int timeout_ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeout_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QTest::qWait(5);
    }
    return true;
}

} // namespace velqa::test
