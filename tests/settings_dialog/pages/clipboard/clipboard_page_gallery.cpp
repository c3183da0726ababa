// Renders the settings window on its clipboard page over a small clipboard store, light and dark,
// at 100 % and 150 %: every group of the page a screenful at a time, and the theme menu as it
// opens under the theme button: clipboard_page_gallery <folder> [--twice]. With --twice the page is
// also pictured after the window was hidden and shown again ("_second" pictures).
#include "../../../ui/memory_kit_settings.h"
#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "clipboard/clipboard_manager.h"
#include "settings/appearance_settings.h"
#include "ui/i18n.h"
#include "ui/kit/setting_card_group.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;
// Index of the page in the settings window's stack. It is used both to show the page and to fetch
// its scroll area, so it has to follow the order of the stack.
constexpr int kClipboard = 2;

// Five rounds of event handling with a 20 ms wait each, about 100 ms in all, so that layouts and
// repaints set off by a scroll or a popup are through before a picture is taken.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

// Gives a null image when the page has no theme button. The menu is held in a QPointer because it
// deletes itself once closed: the pointer turning null is how the last wait knows that the menu is
// gone and cannot show up in a later picture.
QImage theme_menu_shot(SettingsDialog& dialog)
{
    auto* button = qobject_cast<QWidget*>(dialog.page_context()->named_control(QStringLiteral("_clip_theme_btn")));
    if (!button)
        return {};
    QPointer<QMenu> menu = show_clipboard_theme_menu(dialog.page_context(), button);
    velqa::test::wait_until([&] { return menu && menu->isVisible(); });
    settle();
    const QImage image = menu->grab().toImage();
    menu->close();
    velqa::test::wait_until([&] { return !menu; });
    return image;
}

QList<Shot> grab_page(SettingsDialog& dialog)
{
    dialog.show_page(kClipboard, QStringLiteral("clipboard"));
    velqa::test::wait_for_navigation_at_rest(&dialog);
    auto* size = qobject_cast<QLabel*>(dialog.page_context()->named_control(QStringLiteral("_clipboard_size_label")));
    // The label shows an ellipsis until the store has been measured. Without this wait the picture
    // would depend on how fast the measuring was. A missing label lets the wait run out instead of
    // being dereferenced.
    velqa::test::wait_until([size] { return size && size->text() != QStringLiteral("…"); });
    auto* area = qobject_cast<QScrollArea*>(page_stack(dialog)->widget(kClipboard));
    QList<Shot> shots;
    if (!area)
        return shots;
    QScrollBar* scroll = area->verticalScrollBar();
    for (SettingCardGroup* group : area->widget()->findChildren<SettingCardGroup*>()) {
        // The scroll bar clamps this to its maximum, so a group near the end of the page may not
        // come to the top of the view.
        scroll->setValue(group->y());
        settle();
        shots.append({group->title_label->text(), velqa::test::settled_grab(&dialog)});
        // At the maximum the rest of the page is already in view. With a maximum of 900 and groups
        // at 0, 400, 950 and 1200, the third scrolls to 900 and its picture is the last; the
        // fourth would give the same one again.
        if (scroll->value() == scroll->maximum())
            break;
    }
    // Back to the top before the menu is opened, which is also where a second opening then starts
    // from.
    scroll->setValue(0);
    settle();
    shots.append({QStringLiteral("Theme menu"), theme_menu_shot(dialog)});
    return shots;
}

// The pictures of the first opening and, when asked, of the second.
QList<QList<Shot>> render_all(bool twice)
{
    // A fresh fixture on each call, so that nothing set for one theme and scale reaches the next.
    // It owns the window, which therefore has to be finished with before this function returns.
    velqa::test::DialogFixture fixture;
    install_settings_pages();
    AppearanceSettings::instance().attach(fixture.settings.get());
    fixture.settings->set_value(QStringLiteral("clipboard_theme"), QStringLiteral("blue"));
    // No preset of the separator list has this value, so the page shows the Custom choice together
    // with its text field.
    fixture.settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral(" | "));
    SettingsDialog& dialog = fixture.make_dialog();
    dialog.show();
    // A window that is not exposed in time is reported, but the pictures are still taken.
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "settings window not exposed\n");
    const QList<QList<Shot>> openings = velqa::test::take_openings(&dialog, twice, [&] { return grab_page(dialog); });
    dialog.hide();
    return openings;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("clipboard_page_gallery");
    QDir().mkpath(folder);
    // The page shows where the store lives: one path under the temporary folder on every run, so
    // that pictures of two runs agree.
    QDir data(QDir::temp().filePath(QStringLiteral("clipboard_page_gallery_data")));
    // What an interrupted run left behind would change the size shown on the page, so the folder
    // starts out empty.
    data.removeRecursively();
    data.mkpath(QStringLiteral("."));
    QSettings app_store(data.filePath(QStringLiteral("app.ini")), QSettings::IniFormat);
    ToolSettingsManager::instance(&app_store);
    clipboard::ClipboardManager::instance().reopen(data.filePath(QStringLiteral("clipboard.db")));
    for (int i = 0; i < 50; ++i)
        clipboard::ClipboardManager::instance().add_item(QStringLiteral("item %1").arg(i), QStringLiteral("text"),
                                                         std::nullopt);
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    DialogScaleManager::instance()->init(nullptr);
    set_language(QStringLiteral("en"));
    // Two themes at two scales give four files, from clipboard_page_light_100.png to
    // clipboard_page_dark_150.png.
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QString heading =
                QStringLiteral("Clipboard page: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent);
            const QString file =
                QStringLiteral("%1/clipboard_page_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            velqa::test::save_openings(heading, render_all(twice), file);
        }
    }
    // The store is closed before its folder is removed, since some systems refuse to delete a file
    // that is still open.
    clipboard::ClipboardManager::instance().release_database();
    data.removeRecursively();
    return 0;
}
