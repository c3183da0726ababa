// A stand-in for the application entry that the channel tests start as real processes.
//   instance_peer <key> [options of the application role]
// Prints one line per event on standard output:
//   "route <finished|resident|one_shot|invalid> <exit code>"  where the start went
//   "ready"                                                   the inbox is open
//   "request <json>"                                          a request reached the handler
//   "batch <ms since last request> <json array>"              a pin batch left the queue
// Environment: PEER_HANDLER_FILE holds the handler back until that file exists; PEER_REFUSE_UID makes the inbox
// accept only that uid; PEER_GO_FILE holds the start back ("waiting") until that file exists,
// so that many peers send at the same moment.
#include "app/instance_channel.h"
#include "app/pin_request_queue.h"
#include "app/start_routing.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace velqa;

namespace {

void say(const QByteArray& line)
{
    std::fputs(line.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

const char* route_name(StartRoute route)
{
    switch (route) {
    case StartRoute::finished:
        return "finished";
    case StartRoute::resident:
        return "resident";
    case StartRoute::one_shot:
        return "one_shot";
    case StartRoute::invalid:
        return "invalid";
    case StartRoute::refused:
        return "refused";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 64;
    const QString key = args.takeFirst();

    const QString go_file = qEnvironmentVariable("PEER_GO_FILE");
    if (!go_file.isEmpty()) {
        say("waiting");
        QDeadlineTimer give_up(20000);
        while (!QFile::exists(go_file) && !give_up.hasExpired())
            QThread::msleep(2);
    }

    InstanceLock lock(key);
    const RoutedStart routed = route_start(plan_start(args), lock, system_process_control(), {});
    say(QByteArray("route ") + route_name(routed.route) + ' ' + QByteArray::number(routed.exit_code));
    if (!routed.message.isEmpty())
        std::fprintf(stderr, "%s\n", routed.message.toLocal8Bit().constData());
    if (routed.route != StartRoute::resident && routed.route != StartRoute::one_shot)
        return routed.exit_code;

    InstanceInbox inbox;
    if (!routed.inbox_title.isEmpty())
        inbox.open(routed.inbox_title);
    if (qEnvironmentVariableIsSet("PEER_REFUSE_UID") && inbox.endpoint())
        inbox.endpoint()->set_allowed_uid(qEnvironmentVariableIntValue("PEER_REFUSE_UID"));

    QElapsedTimer since_request;
    since_request.start();
    PinRequestQueue queue(
        [&](const QStringList& batch) {
            say("batch " + QByteArray::number(since_request.elapsed()) + ' ' +
                QJsonDocument(QJsonArray::fromStringList(batch)).toJson(QJsonDocument::Compact));
        },
        300);
    auto handler = [&](const InstanceRequest& request) {
        // Carried out as it comes, as the program begins a request it hands to its job.
        if (request.outcome)
            request.outcome->mark_started();
        say("request " + instance_request_to_json(request));
        if (const auto* files = std::get_if<QStringList>(&request.payload)) {
            since_request.restart();
            queue.enqueue(*files);
        }
    };
    // Without a handler file the handler is set before "ready", as the program sets its own before
    // its event loop runs: a request that comes at once is carried out, not left waiting behind a
    // timer that a busy loop may put off (where a newer request of its kind would replace it).
    const QString handler_file = qEnvironmentVariable("PEER_HANDLER_FILE");
    QTimer handler_wait;
    QObject::connect(&handler_wait, &QTimer::timeout, &app, [&] {
        if (!QFile::exists(handler_file))
            return;
        handler_wait.stop();
        inbox.set_handler(handler);
    });
    if (handler_file.isEmpty())
        inbox.set_handler(handler);
    else
        handler_wait.start(10);
    say(inbox.has_endpoint() ? "ready" : "no inbox");
    return app.exec();
}
