// The resident's first start in this process on the desktop's own hotkey backend: a chord typed
// into the welcome wizard's screenshot field, as a user types it, is the one that opens the
// editor once the wizard has closed.
#include "app/main_app.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/hotkey_line_edit.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/app/wizard_looks.h"
#include "tests/support/print_qstring.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "ui/kit/buttons.h"
#include "welcome/hotkey_page.h"
#include "welcome/step_item.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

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

TEST(FirstStartWizard, TheChordTypedIntoTheHotkeyFieldCapturesOnceTheWizardHasClosed)
{
    X11Driver input;
    ASSERT_TRUE(input.ok());
    MainApp& app = *the_app;
    ASSERT_NE(ToolSettingsManager::instance()->global_hotkeys(QStringLiteral("screenshot")).value(0),
              QStringLiteral("ctrl+alt+8"));

    // The wizard runs modally inside the start: it is driven from its own event loop, one step a
    // look, each step waiting for what the one before it did.
    enum class Step { open, hotkey_page, focused, typed, finish_page, finished };
    Step step = Step::open;
    QString field_text;
    bool tray_while_open = true;
    QElapsedTimer running;
    running.start();
    bool gave_up = false;
    QTimer drive;
    look_at_wizard(drive, 20, [&](WelcomeWizard& shown) {
        WelcomeWizard* wizard = &shown;
        // The wait below cannot end while the wizard's loop runs: a step that never comes closes it.
        if (running.elapsed() > 40000) {
            gave_up = true;
            field_text = static_cast<HotkeyPage*>(wizard->pages.value(1))->editors.value(0)->text();
            wizard->reject();
            return;
        }
        HotkeyEdit* field = static_cast<HotkeyPage*>(wizard->pages.value(1))->editors.value(0);
        switch (step) {
        case Step::open:
            tray_while_open = app.tray_icon() != nullptr;
            click(input, wizard->steps[1]);
            step = Step::hotkey_page;
            break;
        case Step::hotkey_page:
            if (wizard->current_index == 1 && field->isVisible()) {
                click(input, field->line_edit());
                step = Step::focused;
            }
            break;
        case Step::focused:
            if (field->line_edit()->hasFocus()) {
                press_chord(input);
                step = Step::typed;
            }
            break;
        case Step::typed:
            if (field->text() == QStringLiteral("ctrl+alt+8")) {
                field_text = field->text();
                click(input, wizard->steps[4]);
                step = Step::finish_page;
            }
            break;
        case Step::finish_page:
            if (wizard->current_index == 4) {
                click(input, wizard->next_button); // Finish
                step = Step::finished;
            }
            break;
        case Step::finished:
            break;
        }
    });
    app.start_resident();
    // The tray icon comes right after the hotkeys, once the wizard has closed.
    const bool closed =
        wait_until([&] { return step == Step::finished && !shown_wizard() && app.tray_icon() != nullptr; }, 60000);
    drive.stop();
    ASSERT_TRUE(closed && !gave_up) << "stopped before step " << static_cast<int>(step) << ", the field showing "
                                    << field_text.toStdString();
    EXPECT_FALSE(tray_while_open);
    EXPECT_EQ(field_text, QStringLiteral("ctrl+alt+8"));
    EXPECT_EQ(ToolSettingsManager::instance()->global_hotkeys(QStringLiteral("screenshot")).value(0),
              QStringLiteral("ctrl+alt+8"));

    press_chord(input);
    ASSERT_TRUE(
        wait_until([&] { return app.screenshot_window() && app.screenshot_window()->session_running(); }, 15000))
        << "the typed chord opens the editor";
    input.tap(kEscape);
    input.sync();
    EXPECT_TRUE(wait_until([&] { return !app.is_capturing(); }, 15000));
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
