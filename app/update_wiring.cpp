/*
 * Connects the updater to the running program: it starts the checks, announces a downloaded
 * release and brings the program to rest before a hand-over. install() has to come first, since
 * the warm-up steps do nothing useful without the updater it creates. prepare_for_update() asks
 * update_blocker() for a reason to wait, then takes its holds one after another, and
 * abort_update_preparation() gives them back if one is refused. After a successful preparation the
 * holds stay until the program closes through release_for_update() or the preparation is aborted.
 */
#include "app/update_wiring.h"

#include "app/app_context.h"
#include "app/capture_companions.h"
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/settings_window.h"
#include "app/startup_warmups.h"
#include "app/tray_icon.h"
#include "clipboard/clipboard_manager.h"
#include "core/background_tasks.h"
#include "core/environment.h"
#include "core/logger.h"
#include "gif/gif_composer.h"
#include "gif/gif_record_window.h"
#include "longshot/scroll_capture_window.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "ui/i18n.h"
#include "update/auto_updater.h"
#include "update/handoff_record.h"
#include "update/release_info.h"
#include "update/update_controller.h"
#include "update/updater_protocol.h"

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <algorithm>
#include <optional>

namespace velqa {

namespace {

constexpr char UPDATE_WIRING_MAIN_APP_CONTEXT[] = "MainApp";
constexpr int UPDATE_READY_RETRY_MS = 30000;
constexpr int UPDATED_NOTICE_DELAY_MS = 3000;
// The worker starts the program again before it writes its result: the result is looked for a
// while longer.
constexpr int HANDOFF_RESULT_POLL_MS = 500;
// 40 polls of 500 ms make a wait of about 20 seconds.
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
    // toInt() clears the flag for an unset variable as well as for text that is no number. "1500"
    // gives 1500 and "0" gives 0, while "abc" and "-5" give no automatic check.
    const int asked = qEnvironmentVariable("VELQA_TEST_AUTO_UPDATE_DELAY_MS").toInt(&number);
    if (!number || asked < 0)
        return std::nullopt;
    return asked;
}

bool export_running()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    // The cast yields null for windows of other classes, so only a progress dialog that is still
    // exporting counts.
    return std::any_of(windows.begin(), windows.end(), [](QWidget* window) {
        const auto* dialog = qobject_cast<ComposerProgressDialog*>(window);
        return dialog && dialog->is_exporting();
    });
}

} // namespace

UpdateWiring::UpdateWiring(AppContext& app, CaptureTriggers& capture, SettingsWindowWiring& settings_window,
                           ClipboardEntries& clipboard, CaptureCompanions& companions, AppTray& tray)
    : app_(app), capture_(capture), settings_window_(settings_window), clipboard_(clipboard), companions_(companions),
      tray_(tray)
{
    // The warm-up is paused while a prepared update is tried. A false return continues it at once;
    // a true return leaves that to the callback, which is told only of a failure because a success
    // ends the process.
    app.warm_ups.add_run(WarmUpStepId::resume_prepared_update, [this](WarmUpRun& run) {
        const std::function<void()> resume = run.pause();
        if (!resume_prepared_update(resume_unless_handed_over(resume)))
            resume();
    });
    app.warm_ups.add(WarmUpStepId::start_auto_updater, [this] { start_auto_updater(); });
}

void UpdateWiring::install()
{
    // A second call would replace both objects while the first pair stayed connected, and each
    // release would then be announced twice.
    if (update_controller_)
        return;
    update_controller_ = new UpdateController(this, &app_.owner);
    auto_updater_ = new AutoUpdater(app_.settings, update_controller_, &app_.owner);
    // The properties publish both objects on the application under these names, stored as QObject
    // pointers. Readers must use the same names and cast back.
    app_.application.setProperty("_update_controller", QVariant::fromValue<QObject*>(update_controller_));
    app_.application.setProperty("_auto_updater", QVariant::fromValue<QObject*>(auto_updater_));
    // After on_about_to_quit, which was connected first: the helper ends before the process.
    connect(&app_.application, &QCoreApplication::aboutToQuit, update_controller_, &UpdateController::shutdown);
    connect(auto_updater_, &AutoUpdater::update_ready, this, &UpdateWiring::notify_update_ready);
    auto_updater_->track_running_version();
}

bool UpdateWiring::resume_prepared_update(std::function<void(UpdateInstallOutcome)> done)
{
    // Without install() there is no updater, and the false result lets the caller go on with the
    // start.
    if (!auto_updater_)
        return false;
    // Only a failure is reported: a hand-over ends this process instead.
    return auto_updater_->install_prepared_update([done] {
        if (done)
            done(UpdateInstallOutcome::failed);
    });
}

void UpdateWiring::start_auto_updater()
{
    if (!auto_updater_)
        return;
    // Without a delay only the automatic check is skipped; the notice after an update and the
    // report on the last hand-over below still run.
    if (const std::optional<int> delay = automatic_check_delay_ms(auto_updater_->start_delay_ms)) {
        auto_updater_->start_delay_ms = *delay;
        auto_updater_->start();
    }
    if (!auto_updater_->updated_from_version().isEmpty())
        QTimer::singleShot(UPDATED_NOTICE_DELAY_MS, this, [this] { tray_.show_updated_notice(); });
    report_handoff_result(HANDOFF_RESULT_POLLS);
}

// Reads the result again every 500 ms while it is pending and polls remain. Starting with 40, it
// makes at most 41 reads. A result that is still pending at the end is dropped silently, like a
// success; only a failure is logged and shown.
void UpdateWiring::report_handoff_result(int polls_left)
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
    tray_.show_message(
        velqa::tr("The update was not completed. The previous version and its recovery record were kept.",
                  CONTROLLER_CONTEXT) +
            "\n" + updater_error_text(failure.code) + " (" + failure.code + ")",
        {});
}

void UpdateWiring::notify_update_ready(const ReleaseInfo& release)
{
    // A notice in the middle of a capture would land on the frozen screen; one during the
    // hand-over would offer an update that is already under way.
    const ReleaseInfo ready = release; // the retry's own copy outlives the connection it replaces
    const ScreenshotWindow* editor = capture_.screenshot_window();
    const bool editor_shown = editor && editor->isVisible();
    // All the conditions are tested again on each retry, so the notice waits as long as any one of
    // them holds.
    if (!tray_.icon() || capture_.is_capturing() || app_.preparing_update || editor_shown) {
        // One retry at a time: a newer download replaces the one still waiting to be told.
        if (!update_ready_retry_) {
            update_ready_retry_ = new QTimer(&app_.owner);
            update_ready_retry_->setObjectName(QStringLiteral("update_ready_retry"));
            update_ready_retry_->setSingleShot(true);
        }
        // The earlier connection is removed first, otherwise each retry would add one and a single
        // timeout would announce several releases. Starting a timer that already runs begins its
        // 30 seconds anew.
        update_ready_retry_->disconnect(this);
        connect(update_ready_retry_, &QTimer::timeout, this, [this, ready] { notify_update_ready(ready); });
        update_ready_retry_->start(UPDATE_READY_RETRY_MS);
        return;
    }
    // This release is being announced now, so a retry still waiting with an older one must not
    // follow it.
    if (update_ready_retry_)
        update_ready_retry_->stop();
    tray_.show_message(velqa::tr("Version %1 downloaded, installs at the next start", UPDATE_WIRING_MAIN_APP_CONTEXT)
                           .arg(version_text(ready.tag_name)),
                       [this, ready] { update_controller_->show_release(ready); });
}

// Returns the reason why an update cannot begin now, or an empty string when nothing stands in the
// way. It only looks and holds nothing. The first match decides the message, so a capture in
// progress is named before an open recording window. The clipboard store can be null and then does
// not block.
QString UpdateWiring::update_blocker()
{
    clipboard::ClipboardManager* store = clipboard_.open_store();
    if (background_tasks_running() || capture_.is_capturing() || (store && store->capture_in_progress()))
        return velqa::tr("Finish capturing or saving before updating. The download has been kept.",
                         UPDATE_WIRING_MAIN_APP_CONTEXT);
    if (GifRecordWindow::instance_slot() || current_scroll_capture())
        return velqa::tr(
            "Finish recording or scrolling and close that window before updating. The download has been kept.",
            UPDATE_WIRING_MAIN_APP_CONTEXT);
    if (export_running())
        return velqa::tr("Finish exporting before updating. The download has been kept.",
                         UPDATE_WIRING_MAIN_APP_CONTEXT);
    if (app_.frame.warming_up())
        return velqa::tr("Wait for application initialization to finish before updating.",
                         UPDATE_WIRING_MAIN_APP_CONTEXT);
    return {};
}

// On success the program stays held for the hand-over; on refusal the text says why. The blockers
// are checked first because at that point nothing has to be undone.
UpdatePreparation UpdateWiring::prepare_for_update()
{
    try {
        const QString reason = update_blocker();
        if (!reason.isEmpty())
            return {false, reason};
        // A refusal here returns without the abort, since neither the flag nor the suspension
        // below has been set yet.
        if (!begin_update_preparation())
            return {false, velqa::tr("Finish saving before updating.", UPDATE_WIRING_MAIN_APP_CONTEXT)};
        // The flag is raised before the longer work below, which can close a window. It keeps the
        // tray's translation window shut and postpones the notice of a ready update.
        app_.preparing_update = true;
        companions_.set_quick_capture_suspended(true);
        if (const QString refusal = hold_everything_for_update(); !refusal.isEmpty()) {
            abort_update_preparation();
            return {false, refusal};
        }
        return {true, {}};
    } catch (const std::exception& e) {
        // An exception is turned into a refusal, and the holds are released so that the program
        // remains usable.
        abort_update_preparation();
        return {false, QString::fromUtf8(e.what())};
    }
}

// Takes the remaining holds in order and stops at the first refusal, returning its text; empty
// means that all succeeded. It undoes nothing itself, so the caller must abort after a refusal.
QString UpdateWiring::hold_everything_for_update()
{
    const QString saving = velqa::tr("Finish saving before updating.", UPDATE_WIRING_MAIN_APP_CONTEXT);
    // The clipboard history records nothing more until the hand-over ends either way.
    if (clipboard::ClipboardManager* store = clipboard_.open_store(); store && !store->try_suspend_capture())
        return saving;
    SettingsDialog* settings_window = settings_window_.window();
    // A save in progress is checked before the window is asked to close, so closing never cuts
    // into it.
    if (settings_window && settings_window->is_saving())
        return saving;
    // close() returns false when the window declines, for instance because the user cancelled, and
    // the update then gives way.
    if (settings_window && !settings_window->close())
        return velqa::tr("Update cancelled because the settings window was not closed.",
                         UPDATE_WIRING_MAIN_APP_CONTEXT);
    // QSettings keeps changes in memory and reports write errors through its status. The explicit
    // sync makes such an error show while the update can still be called off.
    app_.settings->store()->sync();
    if (app_.settings->store()->status() != QSettings::NoError)
        return velqa::tr("Settings could not be saved. Update cancelled.", UPDATE_WIRING_MAIN_APP_CONTEXT);
    return {};
}

// Gives back what the preparation took, so recording and quick capture work again after a refusal.
void UpdateWiring::abort_update_preparation()
{
    end_update_preparation();
    if (clipboard::ClipboardManager* store = clipboard_.open_store())
        store->resume_capture();
    // The flag is read and cleared in one step. Quick capture is resumed only if the preparation
    // had suspended it, and a second abort leaves it alone.
    if (std::exchange(app_.preparing_update, false))
        companions_.set_quick_capture_suspended(false);
}

// Uses the same closing path as the tray's Exit row, but passes the result on so the caller learns
// whether everything closed.
bool UpdateWiring::release_for_update()
{
    return app_.frame.close_everything();
}

} // namespace velqa
