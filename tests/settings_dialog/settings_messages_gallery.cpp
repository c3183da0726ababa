// Renders the message boxes of the settings window (the page reset's question, the refused
// shortcut conflict, the two start-at-sign-in corrections, the new log folder, an import that
// returns settings to their defaults and a damaged settings file refused by the import) in the
// light and the dark theme,
// at 100 % and 150 %, in English and Simplified Chinese: settings_messages_gallery <folder>.
#include "../ui/memory_kit_settings.h"
#include "input/editors/mouse_binding_editor.h"
#include "settings_dialog/pages/settings_import.h"
#include "settings_dialog/pages/settings_pages.h"
#include "settings_dialog/pages/startup_options.h"
#include "settings_dialog/settings_page_kit.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;

// Runs the flow that shows one box, pictures the box once it is up and closes it.
QImage grab_box(const std::function<void()>& flow)
{
    // The timer can fire only while the flow runs an event loop, as a modal box does. A flow that
    // shows no StandardDialog leaves the picture null.
    QImage picture;
    QTimer timer;
    timer.setInterval(20);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<StandardDialog*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !QTest::qWaitForWindowExposed(box))
            return;
        // The timer is not started again, so a flow may open one box at most: a second one would
        // find nobody to close it. Rejecting the box ends its loop, which lets the flow return and
        // the picture be handed back.
        timer.stop();
        picture = box->grab().toImage();
        box->reject();
    });
    timer.start();
    flow();
    return picture;
}

// Stands in for a switch of a page that is not built here. The toggle is hidden and belongs to the
// dialog; registering it lets page code that looks controls up by name find it.
QWidget* add_toggle(SettingsDialog& dialog, const char* name, bool on)
{
    auto* toggle = new ToggleSwitch(&dialog);
    toggle->hide();
    toggle->setChecked(on);
    dialog.page_context()->register_named_control(QString::fromLatin1(name), toggle);
    return toggle;
}

// Makes a new fixture and dialog on each call, so the boxes take the language, theme and scales
// that are set at that moment. The shots share this one dialog, and each sets up its own state
// just before its box, so their order matters.
QList<Shot> render_all()
{
    velqa::test::DialogFixture fixture;
    install_settings_pages();
    // Three switches away from their defaults, which a file holding only the log level puts back.
    for (const char* key : {"clipboard_enabled", "auto_select_mosaic", "magnifier_grid"})
        fixture.settings->set_value(QString::fromLatin1(key), !fixture.settings->key_default(key).toBool());
    SettingsDialog& dialog = fixture.make_dialog();
    // Page 10 is the mouse page; the quick-edit binding editor looked up below exists only once
    // this page is built.
    dialog.build_page(10);
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "the settings window was not shown; its pictures may be incomplete\n");
    QList<Shot> shots;
    QFile partial(fixture.dir.filePath(QStringLiteral("partial.json")));
    if (partial.open(QIODevice::WriteOnly))
        partial.write(R"({"format":"velqa-settings","version":1,"settings":{"app/log_level":"DEBUG"}})");
    partial.close();
    shots.append({"Import returning settings to defaults",
                  grab_box([&] { import_settings_from(dialog.page_context(), partial.fileName()); })});
    shots.append({"Reset This Page", grab_box([&] { dialog.confirm_reset_current_page(); })});
    auto* quick_edit = qobject_cast<MouseBindingEditor*>(
        dialog.page_context()->bound_widget(QStringLiteral("mouse_clipboard_quick_edit")));
    // A middle click is already taken in the clipboard window, so the save that follows refuses
    // the binding and shows the conflict.
    quick_edit->set_binding(QStringLiteral("middle"));
    shots.append({"Shortcut Conflict", grab_box([&] { dialog.flush_pending_save(); })});
    StartupOptions startup(dialog.page_context(), add_toggle(dialog, "autostart_toggle", true),
                           add_toggle(dialog, "run_as_admin_toggle", false));
    // The two startup boxes come from the same call on the same toggles. The stored administrator
    // flag and the hook's answer choose between them: stored on and success first, then stored off
    // and failure. The second lambda replaces the first.
    fixture.settings->store_value(QStringLiteral("app/run_as_admin"), true);
    startup_hooks().apply_mode = [](bool, bool, bool, bool) { return true; };
    shots.append({"Run as administrator still on", grab_box([&] { startup.apply_to_system(*fixture.settings); })});
    fixture.settings->store_value(QStringLiteral("app/run_as_admin"), false);
    startup_hooks().apply_mode = [](bool, bool, bool, bool) { return false; };
    shots.append({"Run as administrator not turned on", grab_box([&] { startup.apply_to_system(*fixture.settings); })});
    auto* folder = new QLabel(fixture.settings->log_dir(), &dialog);
    folder->hide();
    dialog.page_context()->register_named_control(QStringLiteral("path_lbl"), folder);
    // Runs after the label is registered with the current folder and before its text changes, so
    // the following save finds the new folder as a difference.
    dialog.take_shown_as_saved();
    folder->setText(fixture.dir.filePath(QStringLiteral("logs")));
    shots.append({"Log folder changed", grab_box([&] { dialog.flush_pending_save(); })});
    // The format name is the one the partial file used; the version 1.5 is what sets this file
    // apart, along with an empty settings object.
    QFile damaged(fixture.dir.filePath(QStringLiteral("damaged.json")));
    if (damaged.open(QIODevice::WriteOnly))
        damaged.write(R"({"format":"velqa-settings","version":1.5,"settings":{}})");
    damaged.close();
    shots.append(
        {"Damaged settings file", grab_box([&] { import_settings_from(dialog.page_context(), damaged.fileName()); })});
    dialog.hide();
    return shots;
}

} // namespace

// Two languages, two themes and two scales give eight pictures, each built by its own call of
// render_all.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings_messages_gallery");
    QDir().mkpath(folder);
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    DialogScaleManager::instance()->init(nullptr);
    for (const char* language : {"en", "zh"}) {
        set_language(QString::fromLatin1(language));
        for (const char* theme : {"light", "dark"}) {
            UIThemeManager::instance()->set_mode(theme, false);
            for (int percent : {100, 150}) {
                UIScaleManager::instance()->set_percent(percent);
                DialogScaleManager::instance()->set_percent(percent);
                // The heading's last percent sign has no digit after it, so arg leaves it alone:
                // "Settings messages: en, light, 100 %". The file for the same round ends in
                // "settings_messages_en_light_100.png".
                const QImage page = velqa::test::compose_gallery_page(
                    QStringLiteral("Settings messages: %1, %2, %3 %").arg(language, theme).arg(percent), render_all());
                const QString file = QStringLiteral("%1/settings_messages_%2_%3_%4.png")
                                         .arg(folder, QString::fromLatin1(language), QString::fromLatin1(theme))
                                         .arg(percent);
                page.save(file);
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
    return 0;
}
