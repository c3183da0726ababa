// Renders the settings window over a test page, on the About page and on the developer page,
// in the light and the dark theme, at 100 % and 150 %, in English and Simplified Chinese:
// settings_dialog_gallery <folder> [--twice]. With --twice each window is also pictured after it was
// hidden and shown again ("_second" pictures).
#include "../ui/memory_kit_settings.h"
#include "tests/settings_dialog/dialog_fixture.h"
#include "tests/settings_dialog/dialog_widgets.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"

#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QStackedWidget>
#include <QTest>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;

QImage grab_page(SettingsDialog& dialog, const std::function<void()>& open)
{
    open();
    // The navigation glides to the new item; picture it where it comes to rest.
    velqa::test::wait_for_navigation_at_rest(&dialog);
    return velqa::test::settled_grab(&dialog);
}

QList<Shot> grab_pages(SettingsDialog& dialog)
{
    QList<Shot> shots;
    shots.append({"Log test page", grab_page(dialog, [&] { dialog.show_page(5, QStringLiteral("log")); })});
    shots.append({"About", grab_page(dialog, [&] { dialog.show_page(kAboutPage, QStringLiteral("about")); })});
    shots.append({"Developer Options", grab_page(dialog, [&] { dialog.show_developer_page(); })});
    return shots;
}

// The pictures of the first opening and, when asked, of the second.
QList<QList<Shot>> render_all(bool twice)
{
    velqa::test::DialogFixture fixture;
    SettingsDialog& dialog = fixture.make_dialog();
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        std::fprintf(stderr, "the settings window was not shown; its pictures may be incomplete\n");
    const QList<QList<Shot>> openings = velqa::test::take_openings(&dialog, twice, [&] { return grab_pages(dialog); });
    dialog.hide();
    return openings;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("settings_dialog_gallery");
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
                const QString heading =
                    QStringLiteral("Settings window: %1, %2, %3 %").arg(language, theme).arg(percent);
                const QString file = QStringLiteral("%1/settings_dialog_%2_%3_%4.png")
                                         .arg(folder, QString::fromLatin1(language), QString::fromLatin1(theme))
                                         .arg(percent);
                velqa::test::save_openings(heading, render_all(twice), file);
            }
        }
    }
    return 0;
}
