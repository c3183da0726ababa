// Pictures of the wizard's five steps at fixed demonstration times, in the light and the dark
// theme, for review:
//   welcome_gallery <folder> [100|150] [zh|en|ja|ko|zh_TW]   (150: the dialog scale at 150 %)
#include "settings/tool_settings_manager.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "welcome/base_page.h"
#include "welcome/looping_demo.h"
#include "welcome/step_item.h"
#include "welcome/welcome_wizard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One picture to take. `page` indexes both `wizard.steps` and `wizard.pages`, so it must stay
// within the wizard's five steps (0 to 4); `time_ms` is a position in that page's demonstration
// loop.
struct Shot {
    int page;
    int time_ms;
    const char* title;
};

// The times of the finish page come in pairs, 1799/1800 and 2699/2700, to show the last frame
// before a change next to the first one after it.
constexpr Shot kShots[] = {
    {0, 0, "Welcome, fireworks at 0 ms"},
    {0, 600, "Welcome, fireworks at 600 ms"},
    {1, 1400, "Hotkeys, the capture at 1400 ms"},
    {2, 1600, "Mouse shortcuts, the drag at 1600 ms"},
    {3, 0, "Storage at 0 ms (and 9000 ms)"},
    {3, 3000, "Storage at 3000 ms"},
    {3, 6000, "Storage at 6000 ms"},
    {4, 1799, "Finish at 1799 ms"},
    {4, 1800, "Finish at 1800 ms"},
    {4, 2699, "Finish at 2699 ms"},
    {4, 2700, "Finish at 2700 ms"},
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("welcome_gallery");
    const int percent = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    const QString language = argc > 3 ? QString::fromLatin1(argv[3]) : QStringLiteral("zh");
    QDir().mkpath(folder);
    QTemporaryDir sandbox;
    // Set before any settings object or manager exists, so whatever they run can already read it.
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toLocal8Bit());
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, &app);
    velqa::DialogScaleManager::instance()->set_percent(percent);
    velqa::set_language(language);
    // On the manual clock the demonstrations start no timer: a picture depends on `set_elapsed`
    // alone and not on how long the drawing took.
    velqa::welcome_demo::set_manual_clock(true);
    QSettings store(QDir(sandbox.path()).filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    velqa::ToolSettingsManager settings(&store, nullptr);
    settings.set_value(QStringLiteral("language"), language);

    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        QList<velqa::test::GalleryShot> shots;
        // Built after `set_mode`, one wizard for each theme, so each starts out in the theme it is
        // pictured in.
        velqa::WelcomeWizard wizard(settings);
        wizard.show();
        QDeadlineTimer shown(3000);
        while (!wizard.isVisible() && !shown.hasExpired())
            app.processEvents(QEventLoop::AllEvents, 20);
        for (const Shot& shot : kShots) {
            // Emits the step's own signal, so the page changes the way a click changes it. The
            // events are run before the time is set and again before the grab, which lets pending
            // layout and repaints finish. A page whose `demo` is null is grabbed as it stands.
            wizard.steps[shot.page]->clicked(shot.page);
            app.processEvents();
            if (auto* demo = wizard.pages[shot.page]->illustration->demo.data())
                demo->set_elapsed(shot.time_ms);
            app.processEvents();
            shots.append({shot.title, wizard.grab().toImage()});
        }
        wizard.hide();
        const QImage page = velqa::test::compose_gallery_page(
            QStringLiteral("Welcome wizard: %1, %2 %, %3").arg(theme).arg(percent).arg(language), shots);
        // Without arguments the first file is `welcome_gallery/welcome_light_100_zh.png`.
        const QString file = QStringLiteral("%1/welcome_%2_%3_%4.png")
                                 .arg(folder, QString::fromLatin1(theme))
                                 .arg(percent)
                                 .arg(language);
        page.save(file);
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
