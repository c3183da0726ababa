// The settings window as the application keeps it: a language switch, by the window's own save
// or from elsewhere, makes the window anew in the new language at the page the user had (shown
// again only when it was shown), and an imported screenshot hotkey is held at once, so its chord
// pressed on the desktop starts a capture.
//
// The application controller takes over the application object, so this test makes its own.
#include "app/main_app.h"
#include "clipboard/clipboard_controller.h"
#include "clipboard/clipboard_item_delegate.h"
#include "clipboard/clipboard_window.h"
#include "core/global_constants.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "screenshot/screenshot_window.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/settings_dialog.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "ui/i18n.h"
#include "ui/kit/setting_cards.h"

#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QStackedWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <memory>

namespace velqa::test {
namespace {

MainApp* the_app = nullptr;

bool exposed(SettingsDialog* dialog)
{
    return dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed();
}

TEST(SettingsWindowApp, ALanguageSwitchRemakesTheWindowAtItsPage)
{
    MainApp& app = *the_app;
    app.preload_settings_window();
    struct Case {
        const char* name;
        QString language;
        bool by_its_save; // otherwise from elsewhere, as the welcome wizard switches
        bool shown;
    };
    const Case cases[] = {
        {"the window's own save", QStringLiteral("zh"), true, true},
        {"a switch made elsewhere", QStringLiteral("ja"), false, true},
        {"a switch made elsewhere while the window is hidden", QStringLiteral("en"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(current_language_code(), c.language);
        app.show_settings_window();
        QPointer<SettingsDialog> old = app.settings_window();
        ASSERT_TRUE(wait_until([&] { return exposed(old); }));
        old->show_page(5, QStringLiteral("log"));
        if (!c.shown)
            old->hide();
        if (c.by_its_save) {
            // The language row sits on another page than the one shown.
            old->build_page(3);
            QComboBox* combo = old->combo_control(QStringLiteral("language_combo"));
            ASSERT_NE(combo, nullptr);
            const int item = combo->findData(c.language);
            ASSERT_GE(item, 0);
            combo->setCurrentIndex(item);
            old->flush_pending_save();
        } else {
            set_language(c.language);
        }
        ASSERT_TRUE(wait_until([&] { return old.isNull() && app.settings_window(); }));
        SettingsDialog* remade = app.settings_window();
        EXPECT_EQ(current_language_code(), c.language);
        if (!c.shown) {
            // Made anew for the next opening, which starts where any first opening does.
            EXPECT_FALSE(remade->isVisible());
            continue;
        }
        EXPECT_TRUE(wait_until([&] { return exposed(remade); }));
        EXPECT_EQ(remade->pages->currentIndex(), 5);
        EXPECT_EQ(remade->current_route, QStringLiteral("log"));
        remade->hide();
    }
}

TEST(SettingsWindowApp, AnImportedScreenshotHotkeyCapturesAtOnce)
{
    MainApp& app = *the_app;
    app.show_settings_window();
    ASSERT_TRUE(wait_until([&] { return exposed(app.settings_window()); }));
    // Nothing has registered a hotkey in this process before: the import's save does.
    ASSERT_TRUE(static_cast<bool>(imported_settings_applier()));
    imported_settings_applier()(app.settings_window(),
                                QVariantMap{{QStringLiteral("app/hotkey"), QStringLiteral("ctrl+shift+9")}});
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+shift+9"}), 0);
    ASSERT_TRUE(wait_until([&] { return app.is_capturing(); }, 15000)) << "the chord started a capture";
    // The editor takes the keyboard once the window manager has made it the active window.
    ASSERT_TRUE(
        wait_until([&] { return app.screenshot_window() && app.screenshot_window()->isActiveWindow(); }, 15000));
    QProcess::execute(QStringLiteral("xdotool"), {"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return !app.is_capturing(); }, 15000));
}

// The history window built before the save shows the saved list and paste choices at once.
TEST(SettingsWindowApp, ASaveReachesTheOpenClipboardWindow)
{
    MainApp& app = *the_app;
    app.toggle_clipboard_window();
    clipboard::ClipboardWindow* history = nullptr;
    ASSERT_TRUE(wait_until([&] {
        for (QWidget* window : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<clipboard::ClipboardWindow*>(window); found && found->isVisible())
                history = found;
        return history != nullptr;
    }));
    app.show_settings_window();
    SettingsDialog* dialog = app.settings_window();
    ASSERT_TRUE(wait_until([&] { return exposed(dialog); }));
    dialog->build_page(2);
    auto* paste_html =
        qobject_cast<SwitchSettingCard*>(dialog->bound_widget(QStringLiteral("clipboard_paste_with_html")));
    auto* show_time = qobject_cast<SwitchSettingCard*>(dialog->bound_widget(QStringLiteral("clipboard_show_metadata")));
    ASSERT_NE(paste_html, nullptr);
    ASSERT_NE(show_time, nullptr);
    for (const bool flipped : {true, false}) {
        SCOPED_TRACE(flipped);
        const bool html = history->controller()->paste_with_html();
        const bool time = history->delegate()->show_metadata;
        paste_html->setChecked(!html);
        show_time->setChecked(!time);
        dialog->flush_pending_save();
        EXPECT_TRUE(wait_until([&] {
            return history->controller()->paste_with_html() == !html && history->delegate()->show_metadata == !time;
        }));
    }
    dialog->hide();
    history->close();
}

} // namespace
} // namespace velqa::test

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Every setting of this process is read from the sandbox, so it is in place before anything.
    const velqa::test::Sandbox sandbox;
    {
        QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
        stored.setValue(QStringLiteral("app/language"), QStringLiteral("en"));
        stored.setValue(QStringLiteral("app/capture_include_cursor"), false);
    }
    auto application = std::make_unique<QApplication>(argc, argv);
    velqa::platform::integration().window_system()->watch_window_placement();
    velqa::MainApp app(std::move(application), velqa::platform::integration());
    velqa::test::the_app = &app;
    return RUN_ALL_TESTS();
}
