/*
 * Runs a cycle of check, wait and background download on a single-shot timer, and installs the
 * result at a later start. Each outcome of a check or download has to start the timer again, or
 * checking ends until the setting is switched on anew. The controller does the downloading and
 * installing; this class decides when, and which release. A stored failed version and a marker
 * file in the prepared folder keep a broken update from being tried at every start.
 */
#include "update/auto_updater.h"

#include "core/global_constants.h"
#include "core/logger.h"
#include "settings/tool_settings_manager.h"
#include "update/prepared_update.h"
#include "update/release_checker.h"
#include "update/update_controller.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <memory>
#include <utility>

namespace velqa {

namespace {

constexpr qint64 SETTLE_SECONDS = 172800; // two days
const QString LOG_TAG = QStringLiteral("Update");

} // namespace

AutoUpdater::AutoUpdater(ToolSettingsManager* settings, UpdateController* controller, QObject* parent)
    : QObject(parent), settings_(settings), controller_(controller), checker_(new GitHubReleaseChecker(this, 10000)),
      timer_(this)
{
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &AutoUpdater::on_check_timer);
    connect(checker_, &GitHubReleaseChecker::release_found, this, &AutoUpdater::on_release_found);
    connect(checker_, &GitHubReleaseChecker::failed, this, &AutoUpdater::on_check_failed);
    connect(controller_, &UpdateController::background_download_finished, this,
            &AutoUpdater::on_background_download_finished);
}

// Asked anew at every step, because the setting can change while a check or download is under way.
bool AutoUpdater::active() const
{
    return settings_->auto_update() && updates_supported();
}

void AutoUpdater::start()
{
    // Set even when updating is off, so that set_enabled(true) can start the timer later.
    started_ = true;
    if (active())
        timer_.start(start_delay_ms);
}

// A check already running is not aborted, but its handlers test active() and drop the result once
// the setting is off.
void AutoUpdater::set_enabled(bool enabled)
{
    if (!enabled) {
        timer_.stop();
        controller_->cancel_background_download();
        return;
    }
    // An active timer or a running check already continues the cycle, so a second start would only
    // shift it.
    if (started_ && !timer_.isActive() && !checker_->is_checking() && updates_supported())
        timer_.start(start_delay_ms);
}

void AutoUpdater::track_running_version()
{
    // Once per run: afterwards the stored version is this one and tells nothing more.
    if (std::exchange(version_tracked_, true))
        return;
    const QString last = settings_->last_run_version();
    if (last != APP_VERSION)
        settings_->store_value(QStringLiteral("app/last_run_version"), APP_VERSION);
    // An empty value means no earlier run was recorded. After a downgrade updated_from_version_
    // stays empty too.
    if (!last.isEmpty() && is_newer_version_nothrow(APP_VERSION, last))
        updated_from_version_ = last;
}

bool AutoUpdater::install_prepared_update(std::function<void()> on_failed)
{
    // Comes before the first return, so the version is recorded even with automatic updating off.
    track_running_version();
    if (!active())
        return false;
    std::optional<PreparedUpdate> prepared;
    try {
        prepared = find_prepared_update(updater_cache_root(), QCoreApplication::applicationFilePath(), APP_VERSION);
    } catch (const std::exception&) {
        return false;
    }
    if (!prepared)
        return false;
    const QString version = prepared->release.tag_name;
    const QString marker = QDir(prepared->directory).filePath(QString::fromLatin1(AUTO_INSTALL_MARKER));
    const bool attempted = QFile::exists(marker);
    // A marker means an earlier start already tried this update, yet it is still found as
    // prepared. It is then recorded as failed and its folder removed, instead of being tried at
    // each start.
    if (attempted || version == settings_->auto_update_failed_version()) {
        if (attempted)
            mark_version_failed(version, QStringLiteral("previous attempt"));
        remove_cache_folder(prepared->directory);
        return false;
    }
    // Written before the installation begins, so that even a crash leaves a trace. If it cannot be
    // created, nothing is installed, since a failure could then repeat unnoticed.
    if (QFile file(marker); !file.open(QIODevice::WriteOnly))
        return false;
    log_info({"启动时安装已下载的更新 {version}", {{"version", version}}}, LOG_TAG);
    // The handler must end its own connection, which is known only after connect() returns; the
    // shared pointer lets it read the value later.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(controller_, &UpdateController::background_install_failed, this,
                          [this, connection, version, on_failed](const QString& reason) {
                              disconnect(*connection);
                              mark_version_failed(version, reason);
                              if (on_failed)
                                  on_failed();
                          });
    // The handler is connected beforehand so that a failure reported during this call is not lost.
    if (controller_->install_prepared(prepared->release, *prepared))
        return true;
    // Once false is returned, a later failure signal must not reach on_failed.
    disconnect(*connection);
    mark_version_failed(version, QStringLiteral("not started"));
    return false;
}

// Only one tag is kept, so a newer failure replaces the older one. Both the download and the
// start-up installation compare against it.
void AutoUpdater::mark_version_failed(const QString& tag, const QString& reason)
{
    settings_->store_value(QStringLiteral("app/auto_update_failed_version"), tag);
    log_warning(
        {"自动更新到 {version} 没有完成，这个版本不再自动安装: {reason}", {{"version", tag}, {"reason", reason}}},
        LOG_TAG);
}

void AutoUpdater::on_check_timer()
{
    if (!active())
        return;
    // An updater at work or an unfinished check postpones this one by retry_interval_ms, two hours
    // by default.
    if (controller_->updater()->is_running() || checker_->is_checking()) {
        timer_.start(retry_interval_ms);
        return;
    }
    checker_->check();
}

void AutoUpdater::on_check_failed(const QString& reason)
{
    log_info({"自动检查更新失败: {reason}", {{"reason", reason}}}, LOG_TAG);
    if (active())
        timer_.start(retry_interval_ms);
}

void AutoUpdater::on_release_found(const ReleaseInfo& release)
{
    if (!active())
        return;
    // Started before the tests below so that every early return keeps the daily cycle; a later
    // start() with the retry interval replaces it.
    timer_.start(check_interval_ms);
    // The release's own verdict counts when it has one; otherwise the versions are compared.
    const bool newer =
        release.update_available ? *release.update_available : is_newer_version_nothrow(release.tag_name, APP_VERSION);
    if (!newer || release.asset_name.isEmpty() || release.tag_name == settings_->auto_update_failed_version())
        return;
    const QDateTime published = QDateTime::fromString(release.published_at, Qt::ISODate);
    // An unreadable date counts as too new. A release 47 hours old (169200 s) waits for the next
    // daily check, one of exactly 48 hours (172800 s) goes on; a date in the future gives a
    // negative age and waits as well.
    if (!published.isValid() || published.secsTo(now()) < SETTLE_SECONDS) {
        log_info({"新版本 {version} 发布未满两天，暂不自动下载", {{"version", release.tag_name}}}, LOG_TAG);
        return;
    }
    // The controller already holds this asset, so it is announced without a second download.
    if (!controller_->transaction_id().isEmpty() && controller_->release() &&
        same_release_asset(*controller_->release(), release)) {
        on_background_download_finished(true);
        return;
    }
    if (controller_->start_background_download(release))
        log_info({"开始在后台下载更新 {version}", {{"version", release.tag_name}}}, LOG_TAG);
    else
        timer_.start(retry_interval_ms);
}

void AutoUpdater::on_background_download_finished(bool ok)
{
    if (ok && controller_->release()) {
        const ReleaseInfo release = *controller_->release();
        log_info({"更新 {version} 已下载，下次启动时安装", {{"version", release.tag_name}}}, LOG_TAG);
        // Daily checks can come here again for the same download, so each tag is announced once in
        // a row. The tag is stored before the signal, so a nested call does not announce it twice.
        if (release.tag_name != last_notified_version_) {
            last_notified_version_ = release.tag_name;
            emit update_ready(release);
        }
        return;
    }
    // Also reached when the download succeeded but the controller has no release to announce.
    log_info("后台下载更新没有完成", LOG_TAG);
    if (active())
        timer_.start(retry_interval_ms);
}

} // namespace velqa
