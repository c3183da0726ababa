// Renders the settings window on its clipboard page over a small clipboard store, light and dark,
// at 100 % and 150 %: every group of the page a screenful at a time, and the theme menu as it
// opens under the theme button: clipboard_page_gallery <folder>.
#include "../../../ui/memory_kit_settings.h"
#include "settings_dialog/pages/clipboard_appearance.h"
#include "settings_dialog/pages/settings_pages.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/settings_dialog_peer.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "clipboard/clipboard_manager.h"
#include "settings/appearance_settings.h"
#include "ui/i18n.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/navigation_rows.h"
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
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;
constexpr int kClipboard = 2;

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(20);
    }
}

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

QList<Shot> render_all()
{
    velqa::test::DialogFixture fixture;
    install_settings_pages();
    AppearanceSettings::instance().attach(fixture.settings.get());
    fixture.settings->set_value(QStringLiteral("clipboard_theme"), QStringLiteral("blue"));
    fixture.settings->set_value(QStringLiteral("clipboard_multi_paste_separator"), QStringLiteral(" | "));
    SettingsDialog& dialog = fixture.make_dialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "settings window not exposed\n");
    dialog.show_page(kClipboard, QStringLiteral("clipboard"));
    const NavIndicator* bar = peer(dialog).navigation->indicator;
    velqa::test::wait_until(
        [bar] { return !bar->syncPending && bar->animation.state() != QAbstractAnimation::Running; });
    auto* size = qobject_cast<QLabel*>(dialog.page_context()->named_control(QStringLiteral("_clipboard_size_label")));
    velqa::test::wait_until([size] { return size && size->text() != QStringLiteral("…"); });
    auto* area = qobject_cast<QScrollArea*>(peer(dialog).pages->widget(kClipboard));
    QList<Shot> shots;
    if (!area)
        return shots;
    QScrollBar* scroll = area->verticalScrollBar();
    for (SettingCardGroup* group : area->widget()->findChildren<SettingCardGroup*>()) {
        scroll->setValue(group->y());
        settle();
        shots.append({group->title_label->text(), dialog.grab().toImage()});
        if (scroll->value() == scroll->maximum())
            break;
    }
    scroll->setValue(0);
    settle();
    shots.append({QStringLiteral("Theme menu"), theme_menu_shot(dialog)});
    dialog.hide();
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("clipboard_page_gallery");
    QDir().mkpath(folder);
    QTemporaryDir data;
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
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Clipboard page: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent), render_all());
            const QString file =
                QStringLiteral("%1/clipboard_page_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    clipboard::ClipboardManager::instance().release_database();
    return 0;
}
