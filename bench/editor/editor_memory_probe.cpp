// The resident memory the capture editor adds when it opens over a 3840 x 2160 desktop, beside
// the size of the desktop image itself: the capture should be held once.
#include "platform/base/process_memory.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager* settings = velqa::ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QSize size(3840, 2160);
    const double image_mb = size.width() * 4.0 * size.height() / (1024 * 1024);

    velqa::platform::release_free_heap();
    const double before = velqa::platform::resident_set_bytes() / (1024.0 * 1024);
    {
        QImage desktop(size, QImage::Format_RGB32);
        desktop.fill(QColor(90, 120, 160));
        auto* window = new velqa::ScreenshotWindow(settings, desktop, QRectF(QPointF(0, 0), size));
        desktop = QImage(); // the window's copy is the only one
        window->show();
        // Open as the user sees it: the first frame out and the toolbar built after it.
        QElapsedTimer waited;
        waited.start();
        do
            QApplication::processEvents();
        while (!window->findChild<velqa::Toolbar*>() && waited.elapsed() < 5000);
        const double open = velqa::platform::resident_set_bytes() / (1024.0 * 1024);
        std::printf("Editor open over a 3840 x 2160 desktop (offscreen window):\n");
        std::printf("  desktop image %.1f MB; resident growth with the editor open %.1f MB (%.2f x the image)\n",
                    image_mb, open - before, (open - before) / image_mb);
        window->close_session();
        QApplication::processEvents();
    }
    velqa::platform::release_free_heap();
    const double after = velqa::platform::resident_set_bytes() / (1024.0 * 1024);
    std::printf("  after the session: %.1f MB above the start\n", after - before);
    return 0;
}
