// Pictures of the update dialog (a release, a download under way, the installation and a
// failure) in the light and the dark theme, for review:
//   update_dialog_gallery <folder> [100|150]   (150: the dialog scale at 150 %)
#include "tests/support/gallery_page.h"
#include "tests/support/painted.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"
#include "update/update_dialog.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include <cstdio>
#include <functional>

namespace {

velqa::ReleaseInfo sample_release()
{
    velqa::ReleaseInfo release;
    release.tag_name = "v2.3.0";
    release.title = "Velqa 2.3.0";
    release.notes = "What's new\n\n- Scrolling captures stitch long pages faster.\n- Pins remember their "
                    "opacity.\n- The colour picker copies HEX and RGB.\n\nFixes\n\n- The tray menu follows the "
                    "system theme again.\n- Text recognition keeps line breaks in tables.";
    return release;
}

struct State {
    const char* title;
    std::function<void(velqa::UpdateDialog&)> apply;
};

} // namespace

int main(int argc, char** argv)
{
    // The dialog scale, not a display scale: the page is composed in logical pixels, so a
    // display scale would only be drawn back down to the 100 % picture.
    const int percent = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("update_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, &app);
    velqa::DialogScaleManager::instance()->set_percent(percent);

    const State states[] = {
        {"A release is available", [](velqa::UpdateDialog&) {}},
        {"Downloading",
         [](velqa::UpdateDialog& d) {
             d.set_busy(true);
             d.status_label->setText("Downloading update... 42%");
             d.progress_bar->setValue(42);
         }},
        {"Installing",
         [](velqa::UpdateDialog& d) {
             d.installing = true;
             d.set_busy(true);
             d.status_label->setText("Installing update...");
             d.progress_bar->setRange(0, 0);
         }},
        {"Failed",
         [](velqa::UpdateDialog& d) {
             d.set_busy(false);
             d.status_label->setText("Update failed: The update could not be verified, so it was not installed.");
             d.progress_bar->setValue(0);
         }},
    };
    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        QList<velqa::test::GalleryShot> shots;
        for (const State& state : states) {
            velqa::UpdateDialog dialog(sample_release());
            state.apply(dialog);
            dialog.show();
            // The window manager may answer the first placement late: take the picture once the
            // dialog has its own size again and has painted at it.
            const QSize size(velqa::dialog_px(660), velqa::dialog_px(480));
            QDeadlineTimer settled(3000);
            do {
                app.processEvents(QEventLoop::AllEvents, 20);
                if (dialog.size() != size)
                    dialog.resize(size);
            } while (dialog.size() != size && !settled.hasExpired());
            shots.append({state.title, velqa::test::painted_grab(&dialog)});
            dialog.installing = false;
            dialog.finish();
        }
        const QImage page =
            velqa::test::compose_gallery_page(QStringLiteral("Update dialog: %1, %2 %").arg(theme).arg(percent), shots);
        const QString file =
            QStringLiteral("%1/update_dialog_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
        page.save(file);
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
