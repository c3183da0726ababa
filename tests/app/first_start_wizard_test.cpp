// The resident's first start in this process on the desktop's own hotkey backend: a chord typed
// into the welcome wizard's screenshot field, as a user types it, is the one that opens the
// editor once the wizard has closed.
#include "app/capture_triggers.h"
#include "app/main_app.h"
#include "app/tray_icon.h"

#include "core/logger.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/hotkey_line_edit.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/app/program_run.h"
#include "tests/app/wizard_looks.h"
#include "tests/support/placed.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "ui/kit/buttons.h"
#include "ui/ui_scale_manager.h"
#include "welcome/hotkey_page.h"
#include "welcome/step_item.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {

MainApp* the_app = nullptr;

namespace {

constexpr std::uint32_t kControl = 0xffe3; // Control_L
constexpr std::uint32_t kAlt = 0xffe9;     // Alt_L
constexpr std::uint32_t kEight = '8';
constexpr std::uint32_t kEscape = 0xff1b;

void click(X11Driver& input, QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    input.move_to(at.x(), at.y());
    input.button(1, true);
    input.button(1, false);
    input.sync();
}

void press_chord(X11Driver& input)
{
    input.chord({kControl, kAlt}, kEight);
}

// Built before any window, the controller has stored the system's scale for both kinds of
// window and told the log what it suggested.
TEST(FirstStart, TheSystemsScaleIsStoredForBothKindsOfWindowBeforeAnyWindow)
{
    const int percent = UIScaleManager::instance()->percent();
    for (const char* key : {"app/ui_scale_percent", "app/dialog_scale_percent"}) {
        SCOPED_TRACE(key);
        const QString path = QString::fromLatin1(key);
        EXPECT_EQ(ToolSettingsManager::instance()->store_for_path(path)->value(path).toInt(), percent);
    }
    EXPECT_EQ(DialogScaleManager::instance()->percent(), percent);
    const QRegularExpression line(QStringLiteral("\\[INFO\\] \\[DPI\\] .*\\b%1%\\n").arg(percent));
    EXPECT_TRUE(line.match(read_text(Logger::instance().open_file_path())).hasMatch())
        << read_text(Logger::instance().open_file_path()).toStdString();
}

TEST(FirstStartWizard, TheChordTypedIntoTheHotkeyFieldCapturesOnceTheWizardHasClosed)
{
    X11Driver input;
    ASSERT_TRUE(input.ok());
    MainApp& app = *the_app;
    ASSERT_NE(ToolSettingsManager::instance()->global_hotkeys(QStringLiteral("screenshot")).value(0),
              QStringLiteral("ctrl+alt+8"));

    // The wizard runs modally inside the start: it is driven from its own event loop. Each step
    // acts and waits for its outcome; a click or chord that reached the window before it was
    // ready is given again now and then (every one of them may come twice without harm).
    enum class Step { shown, hotkey_page, focused, typed, finish_page, finished };
    Step step = Step::shown;
    int looks_in_step = 0;
    QString field_text;
    bool tray_while_open = true;
    QElapsedTimer running;
    running.start();
    bool gave_up = false;
    QTimer drive;
    look_at_wizard(drive, 20, [&](WelcomeWizard& wizard) {
        HotkeyEdit* field = static_cast<HotkeyPage*>(wizard.pages.value(1))->editors.value(0);
        // The wait below cannot end while the wizard's loop runs: a step that never comes closes it.
        if (running.elapsed() > 40000) {
            gave_up = true;
            field_text = field->text();
            wizard.reject();
            return;
        }
        const auto reached = [&](bool outcome) {
            if (!outcome)
                return false;
            step = static_cast<Step>(static_cast<int>(step) + 1);
            looks_in_step = 0;
            return true;
        };
        const bool act = looks_in_step++ % 25 == 0;
        switch (step) {
        case Step::shown:
            tray_while_open = app.wiring<AppTray>().icon() != nullptr;
            // The clicks below are reckoned from where Qt has the wizard.
            reached(wizard.isActiveWindow() && placed_as_on_server(&wizard));
            break;
        case Step::hotkey_page:
            if (!reached(wizard.current_index == 1 && field->isVisible()) && act)
                click(input, wizard.steps[1]);
            break;
        case Step::focused:
            if (!reached(field->line_edit()->hasFocus()) && act)
                click(input, field->line_edit());
            break;
        case Step::typed:
            field_text = field->text();
            if (!reached(field_text == QStringLiteral("ctrl+alt+8")) && act)
                press_chord(input);
            break;
        case Step::finish_page:
            if (!reached(wizard.current_index == 4) && act)
                click(input, wizard.steps[4]);
            break;
        case Step::finished:
            if (act)
                click(input, wizard.next_button); // Finish
            break;
        }
    });
    app.start_resident();
    // The tray icon comes right after the hotkeys, once the wizard has closed.
    const bool closed = wait_until(
        [&] { return step == Step::finished && !shown_wizard() && app.wiring<AppTray>().icon() != nullptr; }, 60000);
    drive.stop();
    ASSERT_TRUE(closed && !gave_up) << "stopped before step " << static_cast<int>(step) << ", the field showing "
                                    << field_text.toStdString();
    EXPECT_FALSE(tray_while_open);
    EXPECT_EQ(field_text, QStringLiteral("ctrl+alt+8"));
    EXPECT_EQ(ToolSettingsManager::instance()->global_hotkeys(QStringLiteral("screenshot")).value(0),
              QStringLiteral("ctrl+alt+8"));

    press_chord(input);
    ASSERT_TRUE(wait_until(
        [&] {
            return app.wiring<CaptureTriggers>().screenshot_window() &&
                   app.wiring<CaptureTriggers>().screenshot_window()->session_running();
        },
        15000))
        << "the typed chord opens the editor";
    input.tap(kEscape);
    input.sync();
    EXPECT_TRUE(wait_until([&] { return !app.wiring<CaptureTriggers>().is_capturing(); }, 15000));
}

} // namespace
} // namespace velqa::test

// The controller takes over the application object, as the program's start hands it over, over
// this system's own services.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const velqa::test::Sandbox sandbox;
    const std::unique_ptr<velqa::platform::Integration> integration = velqa::platform::make_native_integration();
    const velqa::platform::IntegrationScope installed(*integration);
    auto application = std::make_unique<QApplication>(argc, argv);
    velqa::platform::integration().window_system()->watch_window_placement();
    int result = 0;
    {
        velqa::MainApp app(std::move(application), *integration);
        velqa::test::the_app = &app;
        result = RUN_ALL_TESTS();
        velqa::test::the_app = nullptr;
    }
    return result;
}
