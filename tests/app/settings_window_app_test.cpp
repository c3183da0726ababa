// The settings window as the application keeps it: opened again from the tray after Esc or its
// close button, it is on screen as it paints itself and takes clicks (the pictures for review go
// to VELQA_PICTURE_DIR); a theme switch reaches the screen in every window that is open; a
// language switch, by the window's own save or from elsewhere, makes
// the window anew in the new language at the page the user had (shown again only when it was
// shown), and an imported screenshot hotkey is held at once, so its chord pressed on the desktop
// starts a capture; the OCR engine list offers to download more models only where the build
// downloads.
//
// The application controller takes over the application object, so this test makes its own.
#include "app/capture_triggers.h"
#include "app/clipboard_entries.h"
#include "app/main_app.h"
#include "app/settings_window.h"
#include "clipboard/history/clipboard_controller.h"
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/theme/clipboard_theme.h"
#include "core/global_constants.h"
#include "ocr/download/model_downloads.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/settings_dialog.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/placed.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "ui/i18n.h"
#include "ui/kit/frameless_window.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/navigation_rows.h"
#include "ui/kit/setting_cards.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace velqa::test {
namespace {

MainApp* the_app = nullptr;

bool exposed(SettingsDialog* dialog)
{
    return dialog && dialog->isVisible() && dialog->windowHandle() && dialog->windowHandle()->isExposed();
}

// The share of the window's pixels (inside its rounded corners) that the screen shows as the
// window paints them itself; the screen is read from the X server where the window stands.
double share_on_screen(SettingsDialog* dialog, QImage* screen_out = nullptr)
{
    const QRect frame(dialog->mapToGlobal(QPoint(0, 0)), dialog->size());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = dialog->grab().toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size());
    if (screen_out)
        *screen_out = screen;
    const int inset = dialog->surface_radius() + 2;
    qint64 same = 0, all = 0;
    for (int y = inset; y < screen.height() - inset; ++y) {
        for (int x = inset; x < screen.width() - inset; ++x, ++all) {
            const QRgb a = screen.pixel(x, y), b = own.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 24)
                ++same;
        }
    }
    return all ? static_cast<double>(same) / static_cast<double>(all) : 0.0;
}

// The mean lightness of the window's pixels on screen.
int screen_lightness(QWidget* window)
{
    const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height())
                              .toImage()
                              .scaled(64, 64);
    qint64 sum = 0;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            sum += QColor(screen.pixel(x, y)).lightness();
    return static_cast<int>(sum / (screen.width() * screen.height()));
}

// What the screen shows where a label stands, once it shows what the window paints there: the
// lightness of the card behind its text (the median pixel, as most of a label is background) and
// of its text (the pixel farthest from it).
struct TextOnScreen {
    bool as_painted = false;
    int background = 0;
    int text = 0;
};

TextOnScreen text_on_screen(QWidget* window, QWidget* label)
{
    const QRect in_window(label->mapTo(window, QPoint(0, 0)), label->size());
    const QRect area(window->mapToGlobal(in_window.topLeft()), in_window.size());
    const QImage screen = QGuiApplication::primaryScreen()
                              ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                              .toImage()
                              .convertToFormat(QImage::Format_RGB32);
    const QImage own = window->grab(in_window).toImage().convertToFormat(QImage::Format_RGB32).scaled(screen.size());
    TextOnScreen seen;
    std::vector<int> lightness;
    qint64 same = 0;
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            const QRgb a = screen.pixel(x, y), b = own.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b)) <= 24)
                ++same;
            lightness.push_back(QColor(a).lightness());
        }
    }
    if (lightness.empty())
        return seen;
    seen.as_painted = same >= static_cast<qint64>(lightness.size()) * 98 / 100;
    std::nth_element(lightness.begin(), lightness.begin() + lightness.size() / 2, lightness.end());
    seen.background = lightness[lightness.size() / 2];
    seen.text = *std::max_element(lightness.begin(), lightness.end(), [&seen](int a, int b) {
        return std::abs(a - seen.background) < std::abs(b - seen.background);
    });
    return seen;
}

// A label of the page with a title's text style (not a caption), on screen.
QLabel* title_label_of(QWidget* page)
{
    for (auto* label : page->findChildren<QLabel*>()) {
        const QVariantList spec = label->property("_ui_theme_text_spec").toList();
        if (spec.size() == 4 && !spec[3].toBool() && !label->text().isEmpty() && label->isVisible() &&
            !label->visibleRegion().isEmpty())
            return label;
    }
    return nullptr;
}

// A page's navigation row other than the shown one, visible in the window.
QWidget* another_page_row(SettingsDialog* dialog)
{
    for (auto it = navigation_of(*dialog)->items.begin(); it != navigation_of(*dialog)->items.end(); ++it) {
        QWidget* row = it.value();
        if (it.key() != current_route(*dialog) && row->isVisible() && !row->visibleRegion().isEmpty())
            return row;
    }
    return nullptr;
}

TEST(SettingsWindowApp, OpenedAgainFromTheTrayItIsOnScreenAndTakesClicks)
{
    MainApp& app = *the_app;
    test::X11Driver x;
    ASSERT_TRUE(x.ok());
    const QByteArray pictures = qgetenv("VELQA_PICTURE_DIR");
    // Each opening after the first follows a closing the way a user closes it.
    const std::function<void(SettingsDialog*)> closings[] = {
        [](SettingsDialog*) {},
        [&x](SettingsDialog*) { x.tap(XK_Escape); },
        [&x](SettingsDialog* dialog) {
            TitleBarButton* close = dialog->title_bar->close_button;
            const QPoint centre = close->mapToGlobal(close->rect().center());
            x.move_to(centre.x(), centre.y());
            x.button(1, true);
            x.button(1, false);
            x.sync();
        },
    };
    QPointer<SettingsDialog> first;
    for (int opening = 0; opening < 3; ++opening) {
        SCOPED_TRACE(opening);
        if (opening > 0) {
            closings[opening](first);
            ASSERT_TRUE(wait_until([&] { return !first->isVisible(); })) << "closed";
        }
        // What the tray's "Settings" row runs.
        app.wiring<SettingsWindowWiring>().show();
        SettingsDialog* dialog = app.wiring<SettingsWindowWiring>().window();
        if (!first)
            first = dialog;
        ASSERT_EQ(dialog, first.data()) << "one window, made once";
        ASSERT_TRUE(wait_until([&] { return exposed(dialog) && dialog->isActiveWindow(); }));
        ASSERT_TRUE(wait_placed(dialog)) << places_seen(dialog);
        QImage screen;
        EXPECT_TRUE(wait_until([&] { return share_on_screen(dialog, &screen) > 0.9; }))
            << "on screen as painted: " << share_on_screen(dialog);
        if (!pictures.isEmpty())
            screen.save(QDir(QString::fromLocal8Bit(pictures))
                            .filePath(QStringLiteral("settings_opening_%1.png").arg(opening + 1)));
        // A click on a page's row reaches the window and shows that page.
        QWidget* row = another_page_row(dialog);
        ASSERT_NE(row, nullptr);
        const QString route = current_route(*dialog);
        const QPoint centre = row->mapToGlobal(row->rect().center());
        x.move_to(centre.x(), centre.y());
        x.button(1, true);
        x.button(1, false);
        x.sync();
        EXPECT_TRUE(wait_until([&] { return current_route(*dialog) != route; })) << "the click landed";
    }
    first->hide();
}

TEST(SettingsWindowApp, AThemeSwitchReachesTheScreenInEveryOpenWindow)
{
    MainApp& app = *the_app;
    UIThemeManager* themes = UIThemeManager::instance();
    themes->set_mode(QStringLiteral("dark"), false);
    app.wiring<SettingsWindowWiring>().show();
    SettingsDialog* settings_window = app.wiring<SettingsWindowWiring>().window();
    ASSERT_TRUE(wait_until([&] { return exposed(settings_window); }));
    // The first page is built and hidden through the switches below.
    settings_window->show_page(5, QStringLiteral("log"));
    // Deletes itself once closed.
    QPointer<StandardDialog> message =
        StandardDialog::showNonModal(nullptr, QStringLiteral("Theme"), QStringLiteral("A message"), false);
    message->move(settings_window->geometry().topLeft() + QPoint(40, 40));
    ASSERT_TRUE(wait_until([&] { return message->windowHandle() && message->windowHandle()->isExposed(); }));
    const std::vector<QWidget*> windows = {settings_window, message.data()};
    for (QWidget* window : windows)
        ASSERT_TRUE(wait_until([&] { return screen_lightness(window) < 100; })) << "dark first";
    themes->set_mode(QStringLiteral("light"), false);
    for (QWidget* window : windows) {
        SCOPED_TRACE(window->metaObject()->className());
        EXPECT_TRUE(wait_until([&] { return screen_lightness(window) > 160; })) << screen_lightness(window);
    }
    message->close();

    // A page that was built but hidden at a switch takes the theme when it opens: its titles are
    // dark on light after the switch to light, and light on dark after the switch back.
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "to dark" : "to light");
        if (dark) {
            settings_window->show_page(5, QStringLiteral("log"));
            themes->set_mode(QStringLiteral("dark"), false);
        }
        settings_window->show_page(0, QStringLiteral("shortcuts"));
        QLabel* title = nullptr;
        QStackedWidget* pages = page_stack(*settings_window);
        ASSERT_TRUE(
            wait_until([&] { return pages->currentIndex() == 0 && (title = title_label_of(pages->widget(0))); }));
        TextOnScreen seen;
        ASSERT_TRUE(wait_until([&] { return (seen = text_on_screen(settings_window, title)).as_painted; }));
        if (dark)
            EXPECT_TRUE(seen.background < 100 && seen.text > seen.background + 100)
                << title->text().toStdString() << ": text " << seen.text << " on " << seen.background;
        else
            EXPECT_TRUE(seen.background > 160 && seen.text < seen.background - 100)
                << title->text().toStdString() << ": text " << seen.text << " on " << seen.background;
    }
    settings_window->hide();
    themes->set_mode(QStringLiteral("system"), false);
}

TEST(SettingsWindowApp, ALanguageSwitchRemakesTheWindowAtItsPage)
{
    MainApp& app = *the_app;
    app.wiring<SettingsWindowWiring>().preload();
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
        app.wiring<SettingsWindowWiring>().show();
        QPointer<SettingsDialog> old = app.wiring<SettingsWindowWiring>().window();
        ASSERT_TRUE(wait_until([&] { return exposed(old); }));
        old->show_page(5, QStringLiteral("log"));
        if (!c.shown)
            old->hide();
        if (c.by_its_save) {
            // The language row sits on another page than the one shown.
            old->build_page(3);
            QComboBox* combo = old->page_context()->combo_control(QStringLiteral("language_combo"));
            ASSERT_NE(combo, nullptr);
            const int item = combo->findData(c.language);
            ASSERT_GE(item, 0);
            combo->setCurrentIndex(item);
            old->flush_pending_save();
        } else {
            set_language(c.language);
        }
        ASSERT_TRUE(wait_until([&] { return old.isNull() && app.wiring<SettingsWindowWiring>().window(); }));
        SettingsDialog* remade = app.wiring<SettingsWindowWiring>().window();
        EXPECT_EQ(current_language_code(), c.language);
        if (!c.shown) {
            // Made anew for the next opening, which starts where any first opening does.
            EXPECT_FALSE(remade->isVisible());
            continue;
        }
        EXPECT_TRUE(wait_until([&] { return exposed(remade); }));
        EXPECT_EQ(page_stack(*remade)->currentIndex(), 5);
        EXPECT_EQ(current_route(*remade), QStringLiteral("log"));
        remade->hide();
    }
}

TEST(SettingsWindowApp, AnImportedScreenshotHotkeyCapturesAtOnce)
{
    MainApp& app = *the_app;
    app.wiring<SettingsWindowWiring>().show();
    ASSERT_TRUE(wait_until([&] { return exposed(app.wiring<SettingsWindowWiring>().window()); }));
    // Nothing has registered a hotkey in this process before: the import's save does.
    ASSERT_TRUE(static_cast<bool>(imported_settings_applier()));
    // The file holds every other setting as it is stored, so nothing returns to its default and
    // the import asks nothing: only the hotkey changes.
    QVariantMap imported;
    QSettings* store = app.wiring<SettingsWindowWiring>().window()->page_context()->settings()->store();
    for (const QString& path : store->allKeys())
        imported.insert(path, store->value(path));
    imported.insert(QStringLiteral("app/hotkey"), QStringLiteral("ctrl+shift+9"));
    ASSERT_TRUE(imported_settings_applier()(app.wiring<SettingsWindowWiring>().window()->page_context(), imported));
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), {"key", "ctrl+shift+9"}), 0);
    ASSERT_TRUE(wait_until([&] { return app.wiring<CaptureTriggers>().is_capturing(); }, 15000))
        << "the chord started a capture";
    // The editor takes the keyboard once the window manager has made it the active window.
    ASSERT_TRUE(wait_until(
        [&] {
            return app.wiring<CaptureTriggers>().screenshot_window() &&
                   app.wiring<CaptureTriggers>().screenshot_window()->isActiveWindow();
        },
        15000));
    QProcess::execute(QStringLiteral("xdotool"), {"key", "Escape"});
    EXPECT_TRUE(wait_until([&] { return !app.wiring<CaptureTriggers>().is_capturing(); }, 15000));
}

// An imported file that changes the window scale or the language makes the window anew; the
// import's "Settings imported." stays until the user closes it, and the new window comes then.
TEST(SettingsWindowApp, AnImportThatRemakesTheWindowKeepsItsMessageUntilItIsClosed)
{
    MainApp& app = *the_app;
    app.wiring<SettingsWindowWiring>().show();
    QPointer<SettingsDialog> old = app.wiring<SettingsWindowWiring>().window();
    ASSERT_TRUE(wait_until([&] { return exposed(old); }));
    QSettings* store = old->page_context()->settings()->store();
    const int scale = store->value(QStringLiteral("app/dialog_scale_percent"), 100).toInt() == 125 ? 100 : 125;
    const QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("settings.ini"));
    {
        QSettings file(path, QSettings::IniFormat);
        for (const QString& key : store->allKeys())
            file.setValue(key, store->value(key));
        file.setValue(QStringLiteral("app/dialog_scale_percent"), scale);
    }
    // The message is closed only once it has been seen over several turns of its event loop, so
    // that a rebuild waiting for one turn would have taken it away first.
    int turns_seen = 0;
    bool closed_by_click = false;
    QTimer answering;
    QObject::connect(&answering, &QTimer::timeout, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* message = qobject_cast<StandardDialog*>(widget);
            if (!message || !message->isVisible())
                continue;
            bool imported = false;
            for (QLabel* label : message->findChildren<QLabel*>())
                imported = imported || label->text() == QStringLiteral("Settings imported.");
            if (!imported || ++turns_seen < 3)
                continue;
            for (QAbstractButton* button : message->findChildren<QAbstractButton*>())
                if (button->text() == QStringLiteral("OK") && !closed_by_click) {
                    closed_by_click = true;
                    button->click();
                }
        }
    });
    answering.start(5);
    EXPECT_TRUE(import_settings_from(old->page_context(), path));
    answering.stop();
    EXPECT_TRUE(closed_by_click) << "the message went before the user closed it";
    ASSERT_TRUE(wait_until([&] { return old.isNull() && app.wiring<SettingsWindowWiring>().window(); }));
    SettingsDialog* remade = app.wiring<SettingsWindowWiring>().window();
    EXPECT_TRUE(wait_until([&] { return exposed(remade); }));
    EXPECT_EQ(remade->page_context()->settings()->store()->value(QStringLiteral("app/dialog_scale_percent")).toInt(),
              scale);
    remade->hide();
}

// The history window built before the save shows the saved list and paste choices at once.
// The history window opened from the tray and the settings window at its clipboard page; null
// members when either does not come up.
struct HistoryAndSettings {
    clipboard::ClipboardWindow* history = nullptr;
    SettingsDialog* dialog = nullptr;
};

HistoryAndSettings open_history_and_clipboard_page()
{
    MainApp& app = *the_app;
    app.wiring<ClipboardEntries>().toggle_window();
    HistoryAndSettings opened;
    if (!wait_until([&] {
            for (QWidget* window : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<clipboard::ClipboardWindow*>(window); found && found->isVisible())
                    opened.history = found;
            return opened.history != nullptr;
        }))
        return {};
    app.wiring<SettingsWindowWiring>().show();
    SettingsDialog* dialog = app.wiring<SettingsWindowWiring>().window();
    if (!wait_until([&] { return exposed(dialog); }))
        return {};
    dialog->build_page(2);
    opened.dialog = dialog;
    return opened;
}

// The test build names no download hosts, as a build without downloads: its engine list offers
// none, while a build that downloads offers "Download more models...".
TEST(SettingsWindowApp, TheOcrEngineListOffersDownloadsOnlyWhereTheBuildDownloads)
{
    MainApp& app = *the_app;
    app.wiring<SettingsWindowWiring>().show();
    SettingsDialog* dialog = app.wiring<SettingsWindowWiring>().window();
    ASSERT_TRUE(wait_until([&] { return exposed(dialog); }));
    dialog->build_page(1);
    QComboBox* engines = dialog->page_context()->combo_control(QStringLiteral("ocr_engine_combo"));
    ASSERT_NE(engines, nullptr);
    EXPECT_EQ(engines->findData(QStringLiteral("manage_models")) >= 0, ModelDownloads::available());
    EXPECT_EQ(engines->findText(QStringLiteral("Download more models...")) >= 0, ModelDownloads::available());
    if (!ModelDownloads::available()) {
        EXPECT_NE(dialog->page_context()->named_control(QStringLiteral("ocr_manage_models_btn")), nullptr)
            << "the model manager stays: a model of one's own is added there";
    }
    dialog->hide();
}

TEST(SettingsWindowApp, ASaveReachesTheOpenClipboardWindow)
{
    const HistoryAndSettings opened = open_history_and_clipboard_page();
    clipboard::ClipboardWindow* history = opened.history;
    SettingsDialog* dialog = opened.dialog;
    ASSERT_NE(history, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto* paste_html = qobject_cast<SwitchSettingCard*>(
        dialog->page_context()->bound_widget(QStringLiteral("clipboard_paste_with_html")));
    auto* show_time = qobject_cast<SwitchSettingCard*>(
        dialog->page_context()->bound_widget(QStringLiteral("clipboard_show_metadata")));
    ASSERT_NE(paste_html, nullptr);
    ASSERT_NE(show_time, nullptr);
    for (const bool flipped : {true, false}) {
        SCOPED_TRACE(flipped);
        const bool html = history->controller()->paste().paste_with_html();
        const bool time = history->delegate()->show_metadata;
        paste_html->setChecked(!html);
        show_time->setChecked(!time);
        dialog->flush_pending_save();
        EXPECT_TRUE(wait_until([&] {
            return history->controller()->paste().paste_with_html() == !html &&
                   history->delegate()->show_metadata == !time;
        }));
    }
    dialog->hide();
    history->close();
}

// The clipboard page's look reaches the open history window: the theme and the font size saved
// in the settings window restyle it.
TEST(SettingsWindowApp, AClipboardLookSavedInTheWindowRestylesTheOpenHistory)
{
    const HistoryAndSettings opened = open_history_and_clipboard_page();
    clipboard::ClipboardWindow* history = opened.history;
    SettingsDialog* dialog = opened.dialog;
    ASSERT_NE(history, nullptr);
    ASSERT_NE(dialog, nullptr);
    QComboBox* font = dialog->page_context()->combo_control(QStringLiteral("_clip_font_combo"));
    ASSERT_NE(font, nullptr);
    ClipboardThemeChoice* theme = dialog->page_context()->page_part<ClipboardThemeChoice>();
    ASSERT_NE(theme, nullptr);
    QString other;
    for (const auto& [id, theme] : clipboard::builtin_themes())
        if (id != history->theme().name && other.isEmpty())
            other = id;
    ASSERT_FALSE(other.isEmpty());
    theme->choose(other);
    font->setCurrentIndex((font->currentIndex() + 1) % font->count());
    const int size = font->currentData().toInt();
    ASSERT_NE(size, history->delegate()->font_size);
    dialog->flush_pending_save();
    EXPECT_TRUE(wait_until([&] { return history->theme().name == other; }));
    EXPECT_TRUE(wait_until([&] { return history->delegate()->font_size == size; }));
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
