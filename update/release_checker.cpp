/*
 * Runs the helper's "check" command as a child process and turns its line-by-line JSON output into
 * one signal. check stages a helper copy, starts the timer and then the process; the run ends in
 * on_process_finished, or in fail on a timeout or failed start. Both clear process_ and remove the
 * staged copy before they emit, so a slot already sees the checker idle and may call check again.
 */
#include "update/release_checker.h"

#include "core/global_constants.h"
#include "update/updater_cache.h"
#include "update/updater_protocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>

#include <vector>

namespace velqa {

namespace {

constexpr int KILL_WAIT_MS = 3000;

// Checks types, not contents: an empty string passes. published_at is not required, and
// release_info_from_json reads it as empty when it is absent.
QJsonObject release_fields(const QJsonObject& data)
{
    static const char* const keys[] = {"tag_name", "title", "notes", "url", "asset_name", "arch"};
    for (const char* key : keys) {
        if (!data.value(QLatin1String(key)).isString())
            throw UpdateCheckError(std::string("Missing release field: ") + key);
    }
    if (!data.value(QStringLiteral("artifact")).isObject())
        throw UpdateCheckError("Missing release field: artifact");
    return data;
}

} // namespace

ReleaseInfo parse_check_output(const QByteArray& output, int exit_code)
{
    // Every line is parsed before any event is judged, so a malformed line fails the check even
    // when it follows a good "available" line.
    std::vector<QJsonObject> objects;
    for (const QByteArray& raw : output.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError)
            throw UpdateCheckError(error.errorString().toStdString());
        // A line such as [1] is valid JSON but no object, so it gets Qt's own text for an illegal
        // value.
        if (!document.isObject())
            throw UpdateCheckError(QJsonParseError{0, QJsonParseError::IllegalValue}.errorString().toStdString());
        objects.push_back(document.object());
    }
    for (const QJsonObject& object : objects) {
        if (object.value(QStringLiteral("protocol")) != QJsonValue(UPDATER_PROTOCOL))
            throw UpdateCheckError("Invalid updater protocol");
        const QString event = object.value(QStringLiteral("event")).toString();
        const QJsonObject data = object.value(QStringLiteral("data")).toObject();
        // An error event counts whatever the exit code is, while a release is accepted only with
        // exit code 0.
        if (event == QLatin1String("error")) {
            const QJsonValue message = data.value(QStringLiteral("message"));
            throw UpdateCheckError(message.isString() ? message.toString().toStdString() : "Update check failed");
        }
        const bool available = event == QLatin1String("available");
        if ((!available && event != QLatin1String("up_to_date")) || exit_code != 0)
            continue;
        ReleaseInfo release = release_info_from_json(release_fields(data));
        // release_info_from_json sets this to true, so "up_to_date" has to overwrite it with
        // false.
        release.update_available = available;
        return release;
    }
    throw UpdateCheckError("Updater returned no release");
}

GitHubReleaseChecker::GitHubReleaseChecker(QObject* parent, int timeout_ms)
    : QObject(parent), timeout_ms_(timeout_ms), timer_(this)
{
    qRegisterMetaType<ReleaseInfo>("velqa::ReleaseInfo");
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { fail(QStringLiteral("Update check timed out")); });
}

GitHubReleaseChecker::~GitHubReleaseChecker()
{
    // Destruction during a check ends the helper without emitting failed.
    timer_.stop();
    end_process();
}

bool GitHubReleaseChecker::check()
{
    if (process_)
        return false;
    try {
        helper_path_ = stage_updater_helper();
    } catch (const std::exception& error) {
        const QString reason = QString::fromUtf8(error.what());
        // Queued, so failed arrives after check has returned true, as the caller expects of a
        // started check.
        QMetaObject::invokeMethod(
            this, [this, reason] { emit failed(reason); }, Qt::QueuedConnection);
        return true;
    }
    process_ = new QProcess(this);
    connect(process_, &QProcess::finished, this, &GitHubReleaseChecker::on_process_finished);
    connect(process_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Other errors, such as a crash, are left to the finished signal; a process that never
        // started sends no finished signal.
        if (error == QProcess::FailedToStart)
            fail(process_ ? process_->errorString() : QString());
    });
    const QStringList arguments =
        QStringList{
            QStringLiteral("check"),
            QStringLiteral("--install-exe"),
            QDir::toNativeSeparators(QCoreApplication::applicationFilePath()),
            QStringLiteral("--current-version"),
            APP_VERSION,
            QStringLiteral("--variant"),
            QString::fromLatin1(UPDATER_VARIANT),
        } +
        updater_language_arguments();
    // The timer runs before the process starts because a failed start may call fail from inside
    // start, and fail must find the timer to stop it.
    timer_.start(timeout_ms_);
    process_->start(helper_path_, arguments, QIODevice::ReadWrite);
    return true;
}

void GitHubReleaseChecker::end_process()
{
    if (process_) {
        // Disconnected first, or the kill would reach on_process_finished and report the check a
        // second time. The wait gives the process up to 3 seconds to end before its program file
        // is removed.
        process_->disconnect(this);
        process_->kill();
        process_->waitForFinished(KILL_WAIT_MS);
        process_->deleteLater();
    }
    process_ = nullptr;
    remove_helper_copy(helper_path_);
    helper_path_.clear();
}

void GitHubReleaseChecker::fail(const QString& reason)
{
    timer_.stop();
    end_process();
    emit failed(reason);
}

void GitHubReleaseChecker::on_process_finished(int exit_code, QProcess::ExitStatus status)
{
    timer_.stop();
    QByteArray output;
    if (process_) {
        output = process_->readAllStandardOutput();
        process_->deleteLater();
    }
    process_ = nullptr;
    remove_helper_copy(helper_path_);
    helper_path_.clear();
    try {
        // A crash is passed as -1, so a release printed before the crash is not accepted.
        emit release_found(parse_check_output(output, status == QProcess::CrashExit ? -1 : exit_code));
    } catch (const UpdateCheckError& error) {
        emit failed(QString::fromUtf8(error.what()));
    }
}

} // namespace velqa
