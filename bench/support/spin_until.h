// Turning a benchmark's event loop until what it waits for has happened.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace velqa::bench {

// Turns the event loop until done holds or ten seconds passed; whether it holds.
inline bool spin_until(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

} // namespace velqa::bench
