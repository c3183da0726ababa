// The child that the kill test ends mid-save: quick saves of one noisy picture into the folder
// given, one after another until killed, each reported on its own line once it is complete.
// Arguments: the save folder, the settings file.
#include "save/save_service.h"
#include "save_test_support.h"
#include "settings/tool_settings_manager.h"

#include <QCoreApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    QSettings store(arguments[2], QSettings::IniFormat);
    velqa::ToolSettingsManager manager(&store, nullptr);
    manager.set_screenshot_save_path(arguments[1]);
    const velqa::SaveService service(&manager);
    const QImage picture = velqa::test::noise_image(400, 300);
    for (;;) {
        const auto outcome = service.save_qimage(picture, {}, {}, {}, "png", velqa::SaveOptions{});
        std::fputs(outcome && outcome->ok ? "saved\n" : "failed\n", stdout);
        std::fflush(stdout);
    }
}
