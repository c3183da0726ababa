/*
 * Starts the staged helper, turns its standard output into checked JSON events and settles how the
 * run ended. Output gathers in output_, read_events cuts it into lines, and handle_line checks
 * each one, updates the run's flags and emits event_received. Failures go through report_failure,
 * which lets only the first reason out. A started run ends in on_finished, or in on_error if the
 * program could not be launched; both clear running_, clean up and emit finished last.
 */
#include "update/updater_process.h"

#include "core/logger.h"
#include "update/updater_cache.h"
#include "update/updater_protocol.h"

#include <QDir>
#include <QJsonDocument>

namespace velqa {

namespace {

constexpr qsizetype ERROR_TAIL_BYTES = 8192;
constexpr int STOP_WAIT_MS = 3000;
constexpr int UPDATER_PROCESS_KILL_WAIT_MS = 1000;
const QString UPDATER_PROCESS_LOG_TAG = QStringLiteral("Update");

// The events after which a run has said all it had to say.
bool is_final_event(const QString& event)
{
    // "error" is not listed: it marks the run as failed instead of complete.
    static const QStringList finals{QStringLiteral("downloaded"), QStringLiteral("handed_off"),
                                    QStringLiteral("available"), QStringLiteral("up_to_date"),
                                    QStringLiteral("recovered")};
    return finals.contains(event);
}

QString transaction_argument(const QStringList& arguments)
{
    // Stops one short of the end, so a trailing "--transaction" without a value gives an empty
    // string and start makes an identifier of its own.
    for (qsizetype at = 0; at + 1 < arguments.size(); ++at) {
        if (arguments[at].compare(QLatin1String("--transaction"), Qt::CaseInsensitive) == 0)
            return arguments[at + 1];
    }
    return {};
}

} // namespace

UpdaterProcess::UpdaterProcess(QObject* parent) : QObject(parent), process_(this), time_limit_(this)
{
    time_limit_.setSingleShot(true);
    connect(&time_limit_, &QTimer::timeout, this, &UpdaterProcess::on_time_limit);
    connect(&process_, &QProcess::readyReadStandardOutput, this, &UpdaterProcess::read_events);
    connect(&process_, &QProcess::readyReadStandardError, this, [this] {
        error_tail_ += process_.readAllStandardError();
        // Keeps the newest bytes: 8000 held plus 500 new make 8500, and the oldest 308 are
        // dropped.
        if (error_tail_.size() > ERROR_TAIL_BYTES)
            error_tail_ = error_tail_.right(ERROR_TAIL_BYTES);
    });
    connect(&process_, &QProcess::finished, this, &UpdaterProcess::on_finished);
    connect(&process_, &QProcess::errorOccurred, this, &UpdaterProcess::on_error);
}

UpdaterProcess::~UpdaterProcess()
{
    // Disconnected first, because the kill and the wait below would otherwise call back into an
    // object being destroyed and emit its signals. on_finished therefore does not run, and the
    // copy is removed here instead.
    process_.disconnect(this);
    time_limit_.stop();
    if (process_.state() != QProcess::NotRunning) {
        process_.kill();
        process_.waitForFinished(UPDATER_PROCESS_KILL_WAIT_MS);
    }
    remove_helper_copy(helper_path_);
}

bool UpdaterProcess::is_running() const
{
    return running_;
}

bool UpdaterProcess::start(const QString& command, const QStringList& arguments, int time_limit_ms)
{
    if (running_)
        return false;
    output_.clear();
    error_tail_.clear();
    // Results of the previous run stay readable through the getters until this point.
    complete_ = failed_ = handed_over_ = downloaded_ = reading_stopped_ = false;
    command_ = command;
    transaction_ = transaction_argument(arguments);
    const bool given = !transaction_.isEmpty();
    if (!given)
        transaction_ = new_update_identifier();
    try {
        helper_path_ = stage_updater_helper();
    } catch (const std::exception& error) {
        report_failure(QString::fromUtf8(error.what()));
        return false;
    }
    // Set before the launch, because QProcess can report a failed start from inside start, and
    // on_error then clears it again.
    running_ = true;
    // The language first: a caller's own arguments, the transaction among them, keep their places.
    QStringList full = QStringList{command} + updater_language_arguments();
    full += arguments;
    // An identifier given by the caller is already in arguments; only one made here has to be
    // added.
    if (!given)
        full << QStringLiteral("--transaction") << transaction_;
    process_.start(helper_path_, full, QIODevice::ReadWrite);
    time_limit_.start(time_limit_ms);
    return true;
}

bool UpdaterProcess::send_command(const QString& command)
{
    if (!running_)
        return false;
    // QJsonObject keeps its keys sorted: "command", "protocol", "transaction".
    const QJsonObject line{{QStringLiteral("protocol"), UPDATER_PROTOCOL},
                           {QStringLiteral("transaction"), transaction_},
                           {QStringLiteral("command"), command}};
    // The line break ends the message; compact JSON contains none itself.
    const QByteArray bytes = QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n';
    return process_.write(bytes) == bytes.size();
}

void UpdaterProcess::cancel()
{
    if (!running_ || handed_over_)
        return;
    send_command(QStringLiteral("cancel"));
    // QProcess closes the channel only after the pending data is written, so the cancel line still
    // goes out ahead of the end of input.
    process_.closeWriteChannel();
}

void UpdaterProcess::stop()
{
    cancel();
    if (process_.state() == QProcess::NotRunning)
        return;
    // The wait delivers QProcess's signals, so on_finished, and with it finished, can run before
    // stop returns. After a hand-over cancel does nothing, but this wait and the kill still apply.
    if (!process_.waitForFinished(STOP_WAIT_MS)) {
        process_.kill();
        process_.waitForFinished(UPDATER_PROCESS_KILL_WAIT_MS);
    }
}

// The helper's own message goes only to the log; the user sees the text chosen by the code. A
// missing field reads as an empty string.
QString UpdaterProcess::error_message(const QJsonObject& data)
{
    const QString code = data.value(QStringLiteral("code")).toString();
    const QString message =
        render_log_message(updater_message_for_log(data.value(QStringLiteral("message")).toString()));
    log_warning({"更新器报错 {code}: {message}", {{"code", code}, {"message", message}}}, UPDATER_PROCESS_LOG_TAG);
    return updater_error_text(code);
}

void UpdaterProcess::read_events()
{
    if (reading_stopped_)
        return;
    output_ += process_.readAllStandardOutput();
    for (;;) {
        const qsizetype end = output_.indexOf('\n');
        if (end < 0) {
            // Limits an unfinished line too, so output without a line break cannot grow the buffer
            // endlessly.
            if (output_.size() > UPDATER_MAX_LINE_BYTES)
                abort_run(QStringLiteral("Updater message too large"));
            return;
        }
        const QByteArray line = output_.left(end);
        // Taken out before handling, because a slot of event_received may call stop, which can
        // lead back into read_events through on_finished.
        output_.remove(0, end + 1);
        if (!handle_line(line))
            return;
    }
}

// Returns false only after abort_run, which tells read_events to stop. An "error" event is a valid
// line: it emits failed, then event_received, and reading goes on.
bool UpdaterProcess::handle_line(const QByteArray& line)
{
    if (line.size() > UPDATER_MAX_LINE_BYTES) {
        abort_run(QStringLiteral("Updater message too large"));
        return false;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError) {
        abort_run(error.errorString());
        return false;
    }
    const QJsonObject object = document.object();
    // The transaction must match as well, so a line that belongs to another job ends the run.
    if (!document.isObject() || object.value(QStringLiteral("protocol")) != QJsonValue(UPDATER_PROTOCOL) ||
        object.value(QStringLiteral("transaction")) != QJsonValue(transaction_)) {
        abort_run(QStringLiteral("Invalid updater protocol"));
        return false;
    }
    const QJsonValue event_value = object.value(QStringLiteral("event"));
    const QJsonValue data_value = object.value(QStringLiteral("data"));
    if (!event_value.isString() || !data_value.isObject()) {
        abort_run(QStringLiteral("Invalid updater event"));
        return false;
    }
    const QString event = event_value.toString();
    const QJsonObject data = data_value.toObject();
    if (event == QLatin1String("error"))
        report_failure(error_message(data));
    if (is_final_event(event))
        complete_ = true;
    if (event == QLatin1String("handed_off"))
        handed_over_ = true;
    if (event == QLatin1String("downloaded"))
        downloaded_ = true;
    emit event_received(event, transaction_, data);
    return true;
}

void UpdaterProcess::report_failure(const QString& reason)
{
    if (failed_)
        return;
    failed_ = true;
    emit failed(reason);
}

void UpdaterProcess::abort_run(const QString& reason)
{
    // Reported before the kill, so this reason wins over the crash error that the kill causes.
    report_failure(reason);
    reading_stopped_ = true;
    output_.clear();
    process_.kill();
}

void UpdaterProcess::on_finished(int exit_code, QProcess::ExitStatus status)
{
    // Picks up output that arrived together with the exit; the last event may be in it.
    read_events();
    time_limit_.stop();
    running_ = false;
    // Exit code 0 is not enough: a final event must have come and no partial line may be left in
    // output_.
    if (!failed_ && (exit_code != 0 || status == QProcess::CrashExit || !complete_ || !output_.isEmpty())) {
        const QString tail = QString::fromUtf8(error_tail_ + process_.readAllStandardError()).trimmed();
        report_failure(tail.isEmpty() ? QStringLiteral("Updater exited without a complete response") : tail);
    }
    // Done before finished is emitted, because a slot may start the next run, which resets the
    // flags and names clean_up reads.
    clean_up();
    emit finished();
}

void UpdaterProcess::on_error(QProcess::ProcessError error)
{
    report_failure(process_.errorString());
    // Only after FailedToStart does QProcess send no finished signal, so the run is closed here. A
    // crash still reaches on_finished.
    if (error != QProcess::FailedToStart)
        return;
    running_ = false;
    time_limit_.stop();
    clean_up();
    emit finished();
}

void UpdaterProcess::on_time_limit()
{
    report_failure(QStringLiteral("Update process timed out"));
    cancel();
    process_.kill();
}

void UpdaterProcess::clean_up()
{
    remove_helper_copy(helper_path_);
    helper_path_.clear();
    // Only a download's transaction is removed, and only if it failed or never reported
    // "downloaded"; a successful one is kept for later use.
    if (command_.compare(QLatin1String("download"), Qt::CaseInsensitive) != 0 || (!failed_ && downloaded_))
        return;
    // The root is worked out here, outside the handler in remove_cache_folder, so its exception
    // has to be caught here.
    try {
        remove_cache_folder(QDir(updater_cache_root()).filePath(transaction_));
    } catch (const std::exception&) {
    }
}

} // namespace velqa
