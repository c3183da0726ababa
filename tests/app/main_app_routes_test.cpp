// The application controller itself, in this process over the platform's doubles on the test
// desktop: what keeps an update from starting (the open recorder, the scrolling capture, a
// running export, a capture), the notice of a release downloaded in the background and its
// retry while a capture runs, the settings window's way into the welcome wizard, and the message
// of a copy whose file could not be written.
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/hotkey_wiring.h"
#include "app/main_app.h"
#include "app/settings_window.h"
#include "app/tray_icon.h"
#include "app/update_wiring.h"
#include "app/welcome_wiring.h"
#include "canvas/canvas_scene.h"
#include "clipboard/clipboard_item.h"
#include "core/environment.h"
#include "core/global_constants.h"
#include "gif/gif_composer.h"
#include "gif/gif_record_window.h"
#include "longshot/scroll_capture_window.h"
#include "platform/base/desktop_entries.h"
#include "platform/fake/fake_integration.h"
#include "save/image_delivery.h"
#include "screenshot/action_tools.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/settings_dialog.h"
#include "tests/app/wizard_looks.h"
#include "tests/gif/gif_test_store.h"
#include "tests/save/copies_saved_into.h"
#include "tests/save/save_test_support.h"
#include "tests/support/desktop_entry_check.h"
#include "tests/support/log_capture.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/update/scripted_helper.h"
#include "ui/i18n.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/standard_dialog.h"
#include "update/release_info.h"
#include "update/update_controller.h"
#include "update/update_dialog.h"
#include "update/updater_cache.h"
#include "update/updater_process.h"
#include "welcome/finish_page.h"
#include "welcome/welcome_page.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velqa::test {

MainApp* the_app = nullptr;
platform::FakeIntegration* the_fakes = nullptr;

namespace {

const QString kRecording =
    QStringLiteral("Finish recording or scrolling and close that window before updating. The download has been kept.");
const QString kExporting = QStringLiteral("Finish exporting before updating. The download has been kept.");
const QString kCapturing = QStringLiteral("Finish capturing or saving before updating. The download has been kept.");
const QRect kRegion(120, 120, 320, 240);

MainApp& app()
{
    return *the_app;
}

// The editor's capture over the doubles' desktop, running until close_capture().
bool start_capture()
{
    app().wiring<CaptureTriggers>().take_screenshot();
    return wait_until(
        [] {
            return app().wiring<CaptureTriggers>().screenshot_window() &&
                   app().wiring<CaptureTriggers>().screenshot_window()->session_running();
        },
        10000);
}

bool close_capture()
{
    if (ScreenshotWindow* editor = app().wiring<CaptureTriggers>().screenshot_window())
        editor->close_session();
    return wait_until([] { return !app().wiring<CaptureTriggers>().is_capturing(); }, 10000);
}

// ---- what keeps an update from starting ---------------------------------------------------

std::vector<std::string> end_names(EndPhase phase)
{
    const std::vector<const char*> names = test::the_app->context().ends.names(phase);
    return {names.begin(), names.end()};
}

// The end as the application registered it, phase by phase and step for step: each step once, at
// its place, whichever wiring made it and whenever. The lists are the order the end must keep;
// end_steps.h says why each of the tree's own steps stands where it does.
TEST(DeclaredEnd, EachPhaseRunsEveryStepOnceInItsOrder)
{
    const struct {
        EndPhase phase;
        std::vector<std::string> steps;
    } phases[] = {
        {EndPhase::close,
         {"放弃启动预加载", "取消等待中的截图", "停止快速截图", "停止显示器变化监听", "结束屏幕标注", "销毁截图窗口",
          "销毁截图窗口", "关闭剪贴板窗口", "停止剪贴板监听", "取消钉图构建", "关闭所有钉图窗口", "等待预加载线程",
          "注销全局热键"}},
        {EndPhase::quit,
         {"取消截图倒计时", "取消等待中的截图", "清除工作集回调", "等待剪贴板写入", "等待后台任务", "停止快速截图",
          "停止前台窗口监听", "释放输入钩子", "停止显示器变化监听", "清理翻译线程", "等待文字识别线程",
          "等待管理员任务修复", "停止元素查找线程", "等待通知身份线程", "关闭 HDR 捕获会话", "停止监听系统声音",
          "停止投递后台结果", "把剪贴板内容交给剪贴板管理器"}},
        {EndPhase::tear_down,
         {"删除剪贴板监听", "移除截图交接", "移除钉图接收", "清除进程回调", "等待通知身份线程", "删除剪贴板窗口",
          "删除设置窗口", "释放截图编辑器"}},
    };
    for (const auto& phase : phases) {
        SCOPED_TRACE(static_cast<int>(phase.phase));
        EXPECT_EQ(end_names(phase.phase), phase.steps);
        const std::vector<const char*> declared = declared_end_names(phase.phase);
        EXPECT_EQ(std::vector<std::string>(declared.begin(), declared.end()), phase.steps);
    }
}

// The start as the application registered it, start by start and step for step: each step once,
// at its place, whichever wiring made it. warm_up_steps.h says why each of the tree's own steps
// stands where it does.
TEST(DeclaredStart, EachStartTakesEveryStepOnceInItsOrder)
{
    const struct {
        WarmUpStart start;
        std::vector<std::string> steps;
    } starts[] = {
        {WarmUpStart::resident,
         {"create_element_finder_pool",
          "resume_prepared_update",
          "repair_admin_task",
          "refresh_explorer_verbs",
          "seed_bundled_runtime",
          "apply_ocr_settings",
          "clean_drag_temp_dir",
          "set_clipboard_monitoring_enabled",
          "install_hotkeys",
          "install_tray",
          "warm_up_recording",
          "warm_capture_engine",
          "prepare_editor_window",
          "warm_up_editor",
          "warm_up_result_windows",
          "preload_toolbar",
          "preload_ocr_engine",
          "preload_settings_window",
          "run_first_start_wizard",
          "finish_first_start_hotkeys",
          "finish_first_start_tray",
          "show_settings_window",
          "mark_has_run_before",
          "start_auto_updater",
          "schedule_working_set_trim"}},
        {WarmUpStart::once, {"create_element_finder_pool", "seed_bundled_runtime", "apply_ocr_settings"}},
    };
    for (const auto& start : starts) {
        SCOPED_TRACE(static_cast<int>(start.start));
        const std::vector<const char*> registered = test::the_app->context().warm_ups.names(start.start);
        EXPECT_EQ(std::vector<std::string>(registered.begin(), registered.end()), start.steps);
        const std::vector<const char*> declared = declared_warm_up_names(start.start);
        EXPECT_EQ(std::vector<std::string>(declared.begin(), declared.end()), start.steps);
    }
}

TEST(UpdateBlockers, EachOpenWindowOfTheApplicationHoldsTheUpdateBackUntilItCloses)
{
    ASSERT_EQ(app().wiring<UpdateWiring>().update_blocker(), QString()) << "nothing runs";
    struct Case {
        const char* name;
        std::function<bool()> open;
        std::function<bool()> close;
        QString reason;
    };
    const Case cases[] = {
        {"a capture in the editor", start_capture, close_capture, kCapturing},
        {"the recorder", [] { return open_gif_recorder(kRegion) && GifRecordWindow::instance_slot(); },
         [] {
             QPointer<GifRecordWindow> recorder = GifRecordWindow::instance_slot();
             if (recorder)
                 recorder->close_window();
             return wait_until([&] { return recorder.isNull() && !GifRecordWindow::instance_slot(); }, 10000);
         },
         kRecording},
        {"the scrolling capture",
         [] { return open_scroll_capture(kRegion, ToolSettingsManager::instance()) != nullptr; },
         [] {
             QPointer<ScrollCaptureWindow> window = current_scroll_capture();
             if (window)
                 window->cancel();
             return wait_until([&] { return window.isNull() && !current_scroll_capture(); }, 10000);
         },
         kRecording},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.open());
        EXPECT_EQ(app().wiring<UpdateWiring>().update_blocker(), c.reason);
        // The hand-over asks the same question first: nothing is suspended or written.
        const UpdatePreparation preparation = app().wiring<UpdateWiring>().prepare_for_update();
        EXPECT_FALSE(preparation.ok);
        EXPECT_EQ(preparation.message, c.reason);
        if (preparation.ok)
            app().wiring<UpdateWiring>().abort_update_preparation(); // the next cases start from a resident at rest
        ASSERT_TRUE(c.close());
        EXPECT_EQ(app().wiring<UpdateWiring>().update_blocker(), QString());
    }
}

TEST(UpdateBlockers, ARunningExportHoldsTheUpdateBack)
{
    // The export runs behind its modal bar; the question is asked from inside that bar's loop,
    // and only an answer given while the worker was still running counts.
    bool seen_exporting = false;
    QString during;
    QTimer probe;
    probe.setInterval(1);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* bar = qobject_cast<ComposerProgressDialog*>(window);
            if (!bar || seen_exporting)
                continue;
            const QString blocker = app().wiring<UpdateWiring>().update_blocker();
            if (bar->is_exporting()) {
                seen_exporting = true;
                during = blocker;
            }
        }
    });
    probe.start();
    ComposeRequest request;
    request.store = filled_store(640, 480, 80);
    const ComposeResult result = ComposerProgressDialog::run(std::move(request), nullptr, QPoint(400, 300));
    probe.stop();
    ASSERT_TRUE(std::holds_alternative<QByteArray>(result));
    ASSERT_TRUE(seen_exporting) << "the export ended before the bar's loop turned";
    EXPECT_EQ(during, kExporting);
    EXPECT_TRUE(wait_until([] { return app().wiring<UpdateWiring>().update_blocker().isEmpty(); }, 10000))
        << "the bar has gone";
}

ReleaseInfo downloaded(const QString& tag)
{
    ReleaseInfo release;
    release.tag_name = tag;
    release.title = "Velqa " + tag;
    return release;
}

// "Update and Restart" over the application itself: the helper's download is ready at once, and
// the installation the open recorder refuses keeps it for the next try.
TEST(UpdateBlockers, UpdateAndRestartDuringARecordingFailsAndKeepsTheDownload)
{
    qputenv("VELQA_CACHE_ROOT", QFile::encodeName(updater_cache_root()));
    ScriptedHelper helper("[ \"$1\" = download ] || exit 1\n"
                          "for last in \"$@\"; do :; done\n"
                          "ev() { printf '{\"protocol\":1,\"event\":\"%s\",\"transaction\":\"%s\",\"data\":{}}\\n' "
                          "\"$1\" \"$last\"; }\n"
                          "ev started\n"
                          "mkdir -p \"$VELQA_CACHE_ROOT/$last\"; : > \"$VELQA_CACHE_ROOT/$last/app.exe\"\n"
                          "ev downloaded\n");
    ASSERT_TRUE(open_gif_recorder(kRegion));
    QPointer<GifRecordWindow> recorder = GifRecordWindow::instance_slot();
    {
        UpdateController controller(&app().wiring<UpdateWiring>(), nullptr);
        ReleaseInfo release = downloaded("v2.3.0");
        release.asset_name = "velqa_lite-v2.3.0-x64.zip";
        release.arch = "x64";
        release.artifact = QJsonObject{{"size", 10}};
        release.update_available = true;
        controller.show_release(release);
        UpdateDialog* dialog = controller.dialog();
        ASSERT_NE(dialog, nullptr);
        emit dialog->update_requested();
        const QString failed = "Update failed: " + kRecording;
        EXPECT_TRUE(wait_until([&] { return dialog->status_label->text() == failed; }, 15000))
            << dialog->status_label->text().toStdString();
        EXPECT_TRUE(wait_until([&] { return !controller.updater()->is_running(); }, 15000));
        EXPECT_TRUE(dialog->update_button->isEnabled());
        const QString transaction = controller.transaction_id();
        ASSERT_TRUE(is_update_identifier(transaction));
        EXPECT_TRUE(QDir(updater_cache_root()).exists(transaction + "/app.exe")) << "the download is kept";
        EXPECT_TRUE(recorder) << "the recording goes on";
        dialog->close();
    }
    recorder->close_window();
    EXPECT_TRUE(wait_until([&] { return recorder.isNull(); }, 10000));
    qunsetenv("VELQA_CACHE_ROOT");
}

// ---- the mouse gestures under a pause of the global hotkeys ---------------------------------

// The gestures are global shortcuts too: "Disable Global Hotkeys" and the game-mode pause take
// them off and give them back.
TEST(QuickCaptureGestures, FollowEveryPauseOfTheGlobalHotkeys)
{
    auto* gestures = app().findChild<QuickCaptureController*>();
    ASSERT_NE(gestures, nullptr);
    gestures->apply_bindings();
    ASSERT_FALSE(gestures->bindings().empty()) << "the default bindings";
    ASSERT_TRUE(gestures->is_enabled());
    const struct {
        const char* name;
        std::function<void(bool)> pause;
    } cases[] = {
        {"Disable Global Hotkeys", [](bool on) { app().wiring<HotkeyWiring>().set_global_hotkeys_disabled(on); }},
        {"a game in front", [](bool on) { app().wiring<HotkeyWiring>().on_game_mode_changed(on); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.pause(true);
        EXPECT_FALSE(gestures->is_enabled());
        c.pause(false);
        EXPECT_TRUE(gestures->is_enabled());
    }
}

// ---- the notice of a background download ---------------------------------------------------

QTimer* ready_retry()
{
    return app().findChild<QTimer*>(QStringLiteral("update_ready_retry"));
}

// The retry fired now instead of after its 30 s; true once it has run.
bool fire_retry_now()
{
    QTimer* retry = ready_retry();
    if (!retry || !retry->isActive())
        return false;
    QSignalSpy fired(retry, &QTimer::timeout);
    retry->start(0);
    return wait_until([&] { return !fired.isEmpty(); }, 5000);
}

TEST(UpdateReadyNotice, IsToldAtOnceOrOnceTheCaptureHasEnded)
{
    the_fakes->windows->balloon_available = true;
    app().wiring<AppTray>().create_icon();
    ASSERT_NE(app().wiring<AppTray>().icon(), nullptr) << "the test desktop has a tray";
    const QString told = QStringLiteral("Version 2.3.0 downloaded, installs at the next start");

    the_fakes->windows->balloon_text.clear();
    app().wiring<UpdateWiring>().notify_update_ready(downloaded("v2.3.0"));
    EXPECT_EQ(the_fakes->windows->balloon_text, told);

    // During a capture it waits 30 s, and again while the capture still runs then.
    the_fakes->windows->balloon_text.clear();
    ASSERT_TRUE(start_capture());
    app().wiring<UpdateWiring>().notify_update_ready(downloaded("v2.3.0"));
    EXPECT_EQ(the_fakes->windows->balloon_text, QString());
    ASSERT_NE(ready_retry(), nullptr);
    EXPECT_TRUE(ready_retry()->isActive());
    EXPECT_EQ(ready_retry()->interval(), 30000);
    EXPECT_TRUE(ready_retry()->isSingleShot());
    ASSERT_TRUE(fire_retry_now());
    EXPECT_EQ(the_fakes->windows->balloon_text, QString());
    EXPECT_TRUE(ready_retry()->isActive()) << "waits again";
    EXPECT_EQ(ready_retry()->interval(), 30000);

    // A newer download while it waits replaces the older one: one notice, of the newer.
    app().wiring<UpdateWiring>().notify_update_ready(downloaded("v2.4.0"));
    ASSERT_TRUE(close_capture());
    EXPECT_EQ(the_fakes->windows->balloon_text, QString()) << "told by the retry, not by the capture's end";
    ASSERT_TRUE(fire_retry_now());
    EXPECT_EQ(the_fakes->windows->balloon_text, QStringLiteral("Version 2.4.0 downloaded, installs at the next start"));
    EXPECT_FALSE(ready_retry()->isActive());
}

// ---- the welcome wizard from the settings window ---------------------------------------------

bool logged(const QString& text, const char* source, const char* english)
{
    return text.contains(QString::fromUtf8(source)) || text.contains(QString::fromUtf8(english));
}

TEST(WelcomeWizardEntry, TheSettingsWindowsRequestRunsItWithTheHotkeysOff)
{
    ToolSettingsManager::instance()->set_global_hotkeys(QStringLiteral("screenshot"), {"ctrl+alt+7", "", "", ""});
    app().wiring<HotkeyWiring>().update_hotkey(false);
    const auto registered = the_fakes->hotkeys->registered;
    ASSERT_FALSE(registered.empty());
    app().wiring<SettingsWindowWiring>().show();
    SettingsDialog* settings = app().wiring<SettingsWindowWiring>().window();
    ASSERT_NE(settings, nullptr);
    ASSERT_TRUE(wait_until([&] { return settings->isVisible(); }, 10000));

    LogCapture log;
    bool settings_hidden = false;
    bool hotkeys_off = false;
    bool modal = false;
    QTimer look;
    look_at_wizard(look, 10, [&](WelcomeWizard& wizard) {
        look.stop();
        settings_hidden = !settings->isVisible();
        hotkeys_off = the_fakes->hotkeys->registered.empty();
        modal = wizard.isModal();
        wizard.reject(); // Escape: nothing of the wizard is saved
    });
    emit settings->wizard_requested();
    look.stop();

    EXPECT_TRUE(settings_hidden);
    EXPECT_TRUE(hotkeys_off) << "the user's chords reach the wizard, not a capture";
    EXPECT_TRUE(modal);
    EXPECT_EQ(shown_wizard(), nullptr);
    EXPECT_TRUE(wait_until([&] { return settings->isVisible(); })) << "the settings window comes back";
    EXPECT_EQ(the_fakes->hotkeys->registered, registered) << "the hotkeys are back once it has closed";
    const QString text = log.text();
    EXPECT_TRUE(logged(text, "向导请求：隐藏设置窗口并注销热键",
                       "Wizard requested: hiding the settings window and unregistering hotkeys"))
        << text.toStdString();
    EXPECT_TRUE(logged(text, "向导完成，热键已恢复", "Wizard finished, hotkeys restored")) << text.toStdString();
}

// A language chosen in the wizard rebuilds the hidden settings window in it; the rebuilt window
// comes back on the page it was left on once the wizard has ended.
TEST(WelcomeWizardEntry, TheSettingsWindowComesBackInTheLanguageChosenInTheWizard)
{
    const QString running = current_language_code();
    app().wiring<SettingsWindowWiring>().show();
    QPointer<SettingsDialog> before = app().wiring<SettingsWindowWiring>().window();
    ASSERT_NE(before, nullptr);
    ASSERT_TRUE(wait_until([&] { return before->isVisible(); }, 10000));
    const int page = before->capture_view_state().page;
    const QString other = running == QLatin1String("ja") ? QStringLiteral("en") : QStringLiteral("ja");
    QTimer look;
    look_at_wizard(look, 10, [&](WelcomeWizard& wizard) {
        look.stop();
        auto* welcome = qobject_cast<WelcomePage*>(wizard.pages.value(0));
        welcome->language_combo->setCurrentIndex(welcome->language_combo->findData(other));
        wizard.reject();
    });
    emit before->wizard_requested();
    look.stop();
    SettingsDialog* after = app().wiring<SettingsWindowWiring>().window();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before.data()) << "rebuilt in the new language";
    EXPECT_TRUE(wait_until([&] { return after->isVisible(); })) << "the settings window comes back";
    EXPECT_EQ(after->capture_view_state().page, page);
    EXPECT_EQ(current_language_code(), other);
    ToolSettingsManager::instance()->set_value(QStringLiteral("language"), running);
    set_language(running);
    app().wiring<SettingsWindowWiring>().window()->hide();
}

TEST(WelcomeWizardEntry, IsRefusedWhileAnUpdateIsBeingHandedOver)
{
    app().wiring<HotkeyWiring>().update_hotkey(false);
    const auto registered = the_fakes->hotkeys->registered;
    ASSERT_TRUE(app().wiring<UpdateWiring>().prepare_for_update().ok);
    LogCapture log;
    bool opened = false;
    QTimer look;
    look_at_wizard(look, 10, [&](WelcomeWizard& wizard) {
        opened = true;
        wizard.reject();
    });
    app().wiring<WelcomeWiring>().run_welcome_wizard();
    look.stop();
    app().wiring<UpdateWiring>().abort_update_preparation();
    EXPECT_FALSE(opened);
    EXPECT_EQ(the_fakes->hotkeys->registered, registered) << "nothing was unregistered";
    EXPECT_FALSE(logged(log.text(), "向导请求", "Wizard requested"));
}

// The finish page's start at sign-in through the application's own services: the entry in the
// sandbox's autostart folder, valid, for this program, and gone again once it is switched off.
TEST(WelcomeWizardEntry, FinishingWritesOrRemovesTheStartAtSignInEntry)
{
    const QString entry = QDir(platform::autostart_dir()).filePath(QStringLiteral("Velqa.desktop"));
    ASSERT_TRUE(entry.startsWith(qEnvironmentVariable("VELQA_TEST_SANDBOX")));
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        QTimer look;
        look_at_wizard(look, 10, [&](WelcomeWizard& wizard) {
            look.stop();
            auto* finish = qobject_cast<FinishPage*>(wizard.pages.value(4));
            finish->autostart_switch->setChecked(on);
            finish->shortcut_switch->setChecked(false);
            wizard.finish();
            wizard.accept();
        });
        app().wiring<WelcomeWiring>().run_welcome_wizard();
        look.stop();
        ASSERT_TRUE(wait_until([&] { return QFileInfo::exists(entry) == on; }, 10000));
        EXPECT_EQ(ToolSettingsManager::instance()->autostart_enabled(), on);
        if (!on)
            continue;
        EXPECT_EQ(read_startup_entry(), QDir::toNativeSeparators(QCoreApplication::applicationFilePath()));
        EXPECT_EQ(desktop_entry_errors(entry), QString());
    }
}

// ---- the clipboard history during a hand-over -------------------------------------------------

// The preparation pauses the clipboard history's capture; abandoning it must let the history
// record again.
TEST(UpdateHandOver, TheClipboardHistoryRecordsAgainOnceAPreparationIsAbandoned)
{
    ASSERT_TRUE(app().wiring<ClipboardEntries>().set_monitoring_enabled(true));
    QStringList recorded;
    const QMetaObject::Connection recording =
        QObject::connect(&app().wiring<ClipboardEntries>(), &ClipboardEntries::item_received,
                         [&recorded](const clipboard::ClipboardItem& item) { recorded << item.content; });
    const auto copy = [](const std::string& text) {
        the_fakes->clipboard_service->copy({{"UTF8_STRING", {text.begin(), text.end()}}});
    };
    copy("before the update");
    ASSERT_TRUE(wait_until([&] { return recorded.contains(QStringLiteral("before the update")); }));
    // The item reaches the window before the store's capture has ended, which holds an update
    // back until then.
    ASSERT_TRUE(wait_until([] { return app().wiring<UpdateWiring>().update_blocker().isEmpty(); }, 10000))
        << app().wiring<UpdateWiring>().update_blocker().toStdString();
    const UpdatePreparation preparation = app().wiring<UpdateWiring>().prepare_for_update();
    ASSERT_TRUE(preparation.ok) << preparation.message.toStdString();
    app().wiring<UpdateWiring>().abort_update_preparation();
    copy("after it was abandoned");
    EXPECT_TRUE(wait_until([&] { return recorded.contains(QStringLiteral("after it was abandoned")); }));
    QObject::disconnect(recording);
    EXPECT_TRUE(app().wiring<ClipboardEntries>().set_monitoring_enabled(false));
}

// ---- a settings window that will not close ---------------------------------------------------

// Refuses every close, as a window holding something it cannot give up would.
class RefusesToClose : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close)
            return false;
        event->ignore();
        return true;
    }
};

// Last in this file: without the refusal the exit below would close the application down.
TEST(UpdateHandOver, ASettingsWindowThatWillNotCloseCancelsTheUpdateAndTheExit)
{
    app().wiring<SettingsWindowWiring>().show();
    QPointer<SettingsDialog> dialog = app().wiring<SettingsWindowWiring>().window();
    ASSERT_TRUE(wait_until([&] { return dialog && dialog->isVisible(); }));
    RefusesToClose refusal;
    dialog->installEventFilter(&refusal);
    ASSERT_TRUE(wait_until([] { return app().wiring<UpdateWiring>().update_blocker().isEmpty(); }, 10000))
        << app().wiring<UpdateWiring>().update_blocker().toStdString();
    const UpdatePreparation preparation = app().wiring<UpdateWiring>().prepare_for_update();
    EXPECT_FALSE(preparation.ok);
    EXPECT_EQ(preparation.message, QStringLiteral("Update cancelled because the settings window was not closed."));
    EXPECT_TRUE(dialog && dialog->isVisible());
    // Everything resumes: a capture starts again.
    ASSERT_TRUE(start_capture());
    ASSERT_TRUE(close_capture());
    EXPECT_FALSE(app().close_everything()) << "the tray's Exit does nothing either";
    EXPECT_TRUE(dialog && dialog->isVisible());
    dialog->removeEventFilter(&refusal);
    dialog->hide();
}

// ---- a copy whose file cannot be written ------------------------------------------------------

// The "Save Failed" boxes shown now, each as "title: text".
QStringList shown_save_failures()
{
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<StandardDialog*>(window);
            box && box->isVisible() && box->title_label->text() == QStringLiteral("Save Failed"))
            shown << box->title_label->text() + QStringLiteral(": ") + box->text_label->text();
    return shown;
}

// The editor's copy names the file its save writes; when the save meets a full disk the resident
// says so with the file's path and the reason, as a failed quick save does: in one box however
// many saves fail, brought forward with the latest.
TEST(FailedSaveOfACopy, TheResidentSaysItWithTheFilesPathInOneBox)
{
    QTemporaryDir root;
    const SmallDisk disk(root.filePath(QStringLiteral("disk")), 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    disk.fill(QStringLiteral("filler"));
    {
        const CopiesSavedInto saving(ToolSettingsManager::instance(), disk.folder());
        const LogCapture log;
        for (int copy = 1; copy <= 2; ++copy) {
            SCOPED_TRACE(copy);
            ASSERT_TRUE(start_capture());
            ScreenshotWindow* editor = app().wiring<CaptureTriggers>().screenshot_window();
            editor->scene()->confirm_selection(QRectF(kRegion));
            EXPECT_TRUE(editor->actions()->run_action(QStringLiteral("copy")));
            EXPECT_TRUE(wait_until([&] { return log.text().count(QStringLiteral("Save failed")) == copy; }, 10000));
            EXPECT_TRUE(wait_until([&] { return !shown_save_failures().isEmpty(); }, 10000));
            EXPECT_TRUE(close_capture());
        }
    }
    const QStringList boxes = shown_save_failures();
    ASSERT_EQ(boxes.size(), 1) << boxes.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(boxes[0].startsWith(QStringLiteral("Save Failed: ") + disk.folder() + QLatin1Char('/')))
        << boxes[0].toStdString();
    // And why, as the log has it.
    EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("\nNo space left on device"))) << boxes[0].toStdString();
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("filler")});
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<StandardDialog*>(window); box && box->isVisible())
            box->accept();
}

} // namespace
} // namespace velqa::test

// The controller takes over the application object, as the program's start hands it over.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const velqa::test::Sandbox sandbox;
    velqa::platform::FakeIntegration fakes;
    const velqa::platform::IntegrationScope installed(fakes);
    // The start at sign-in is written, as the sandbox moves it: into its own autostart folder.
    auto application = std::make_unique<QApplication>(argc, argv);
    QImage desktop(QApplication::primaryScreen()->virtualGeometry().size(), QImage::Format_RGB32);
    desktop.fill(QColor(90, 120, 150));
    fakes.screen->set_desktop(desktop, QApplication::primaryScreen()->virtualGeometry().topLeft());
    velqa::ToolSettingsManager::instance()->store()->setValue(QStringLiteral("app/language"), QStringLiteral("en"));
    int result = 0;
    {
        velqa::MainApp app(std::move(application), fakes);
        velqa::test::the_app = &app;
        velqa::test::the_fakes = &fakes;
        result = RUN_ALL_TESTS();
        velqa::test::the_app = nullptr;
        // As the program's end does before the application object goes: a copy still being
        // written holds a lock on the application, which must be there when the lock is let go.
        velqa::wait_for_clipboard_writes(10.0);
    }
    return result;
}
