// The application's side of updates: the update controller over this host, the automatic
// updater, their publication for the settings pages, and what the user is told.
#include "app/main_app.h"
#include "core/environment.h"
#include "core/logger.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"
#include "update/auto_updater.h"
#include "update/handoff_record.h"
#include "update/release_info.h"
#include "update/update_controller.h"
#include "update/updater_protocol.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace velqa {

namespace {

constexpr char UPDATE_WIRING_MAIN_APP_CONTEXT[] = "MainApp";
constexpr int UPDATE_READY_RETRY_MS = 30000;
constexpr int UPDATED_NOTICE_DELAY_MS = 3000;
// The worker starts the program again before it writes its result: the result is looked for a
// while longer.
constexpr int HANDOFF_RESULT_POLL_MS = 500;
constexpr int HANDOFF_RESULT_POLLS = 40;
constexpr char CONTROLLER_CONTEXT[] = "UpdateController";

// A program that a test starts (under a test sandbox) checks for updates on its own only when
// the test asks for it through VELQA_TEST_AUTO_UPDATE_DELAY_MS, after that many milliseconds:
// otherwise each test's start would look up the public release host a minute later.
std::optional<int> automatic_check_delay_ms(int usual)
{
    if (test_sandbox_variable().isEmpty())
        return usual;
    bool number = false;
    const int asked = qEnvironmentVariable("VELQA_TEST_AUTO_UPDATE_DELAY_MS").toInt(&number);
    if (!number || asked < 0)
        return std::nullopt;
    return asked;
}

} // namespace

void MainApp::install_updates()
{
    if (update_controller_)
        return;
    update_controller_ = new UpdateController(this, this);
    auto_updater_ = new AutoUpdater(settings_, update_controller_, this);
    application_->setProperty("_update_controller", QVariant::fromValue<QObject*>(update_controller_));
    application_->setProperty("_auto_updater", QVariant::fromValue<QObject*>(auto_updater_));
    // After on_about_to_quit, which was connected first: the helper ends before the process.
    connect(application_.get(), &QCoreApplication::aboutToQuit, update_controller_, &UpdateController::shutdown);
    connect(auto_updater_, &AutoUpdater::update_ready, this, &MainApp::notify_update_ready);
    auto_updater_->track_running_version();
}

bool MainApp::resume_prepared_update(std::function<void(UpdateInstallOutcome)> done)
{
    if (!auto_updater_)
        return false;
    // Only a failure is reported: a hand-over ends this process instead.
    return auto_updater_->install_prepared_update([done] {
        if (done)
            done(UpdateInstallOutcome::failed);
    });
}

void MainApp::start_auto_updater()
{
    if (!auto_updater_)
        return;
    if (const std::optional<int> delay = automatic_check_delay_ms(auto_updater_->start_delay_ms)) {
        auto_updater_->start_delay_ms = *delay;
        auto_updater_->start();
    }
    if (!auto_updater_->updated_from_version().isEmpty())
        QTimer::singleShot(UPDATED_NOTICE_DELAY_MS, this, [this] { show_updated_notice(); });
    report_handoff_result(HANDOFF_RESULT_POLLS);
}

void MainApp::report_handoff_result(int polls_left)
{
    const HandoffResult result = take_handoff_result();
    if (result.state == HandoffState::pending && polls_left > 0) {
        QTimer::singleShot(HANDOFF_RESULT_POLL_MS, this, [this, polls_left] { report_handoff_result(polls_left - 1); });
        return;
    }
    if (result.state != HandoffState::failed)
        return;
    const HandoffFailure& failure = result.failure;
    log_warning({"上次交接的更新没有完成 {code}: {message}", {{"code", failure.code}, {"message", failure.message}}},
                "Update");
    show_tray_message(tr("The update was not completed. The previous version and its recovery record were kept.",
                         CONTROLLER_CONTEXT) +
                          "\n" + updater_error_text(failure.code) + " (" + failure.code + ")",
                      {});
}

void MainApp::notify_update_ready(const ReleaseInfo& release)
{
    // A notice in the middle of a capture would land on the frozen screen; one during the
    // hand-over would offer an update that is already under way.
    const ReleaseInfo ready = release; // the retry's own copy outlives the connection it replaces
    const bool editor_shown = screenshot_window_ && screenshot_window_->isVisible();
    if (!tray_icon_ || is_capturing() || preparing_update_ || editor_shown) {
        // One retry at a time: a newer download replaces the one still waiting to be told.
        if (!update_ready_retry_) {
            update_ready_retry_ = new QTimer(this);
            update_ready_retry_->setObjectName(QStringLiteral("update_ready_retry"));
            update_ready_retry_->setSingleShot(true);
        }
        update_ready_retry_->disconnect(this);
        connect(update_ready_retry_, &QTimer::timeout, this, [this, ready] { notify_update_ready(ready); });
        update_ready_retry_->start(UPDATE_READY_RETRY_MS);
        return;
    }
    if (update_ready_retry_)
        update_ready_retry_->stop();
    show_tray_message(tr("Version %1 downloaded, installs at the next start", UPDATE_WIRING_MAIN_APP_CONTEXT)
                          .arg(version_text(ready.tag_name)),
                      [this, ready] { update_controller_->show_release(ready); });
}

} // namespace velqa
