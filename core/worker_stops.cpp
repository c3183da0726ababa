#include "core/worker_stops.h"

#include "core/logger.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace velqa {

namespace {

struct WorkerStop {
    const char* name;
    std::function<bool()> stop;
};

// Never destroyed: Qt's message may come however late in the process's end.
std::vector<WorkerStop>& worker_stops()
{
    static auto* stops = new std::vector<WorkerStop>;
    return *stops;
}

std::atomic<bool> stops_ran{false};

QtMessageHandler g_previous_handler = nullptr;

// Qt's message about the broken connection comes right before its exit(): the workers stop there,
// while everything they use still stands. The handler before it (the log's) writes the message
// first.
void watch_qt_messages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_previous_handler)
        g_previous_handler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    if (tells_display_connection_lost(message))
        stop_workers_before_exit(EXIT_FAILURE);
}

} // namespace

void add_worker_stop(const char* name, std::function<bool()> stop)
{
    static std::once_flag watched;
    std::call_once(watched, [] { g_previous_handler = qInstallMessageHandler(watch_qt_messages); });
    worker_stops().push_back({name, std::move(stop)});
}

void stop_workers_before_exit(int exit_code)
{
    if (stops_ran.exchange(true))
        return;
    bool all_ended = true;
    const std::vector<WorkerStop>& stops = worker_stops();
    for (auto it = stops.rbegin(); it != stops.rend(); ++it) {
        try {
            if (!it->stop()) {
                all_ended = false;
                log_warning({"退出时 {worker} 未在期限内结束", {{"worker", QString::fromLatin1(it->name)}}},
                            QStringLiteral("MainApp"));
            }
        } catch (const std::exception& e) {
            all_ended = false;
            log_exception(e, "停止工作线程", true);
        }
    }
    if (all_ended)
        return;
    std::fflush(nullptr);
    std::_Exit(exit_code);
}

bool tells_display_connection_lost(const QString& qt_message)
{
    return qt_message.startsWith(QLatin1String("The X11 connection broke"));
}

} // namespace velqa
