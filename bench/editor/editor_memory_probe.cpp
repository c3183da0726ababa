// The resident memory the capture editor adds when it opens over a 3840 x 2160 desktop, beside
// the size of the desktop image itself (the capture should be held once) and beside the floor of
// a bare window of the desktop's size kept with the image (the window's surface and the pixels
// once); then what stays once the session ended and the event loop deleted what it held. The
// editor lies in a window the resident builds at start-up and keeps (its backing store made and
// touched then), so that window is in the baseline, measured on its own first. The start-up's
// next warm-up step, one throwaway session painted offscreen, fills the process-wide caches the
// first session would otherwise fill (fonts, styles, icons, code run for the first time): it is
// in the baseline too, measured on its own, so the first session shows what a session costs a
// resident that has started as the program does.
#include "platform/base/process_memory.h"
#include "screenshot/editor_surface.h"
#include "screenshot/editor_warm_up.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const QSize kDesktop(3840, 2160);

double resident_mb()
{
    velqa::platform::release_free_heap();
    return velqa::platform::resident_set_bytes() / (1024.0 * 1024);
}

double resident_file_mb()
{
    return velqa::platform::resident_file_bytes() / (1024.0 * 1024);
}

// Turns the event loop (as the resident's does) until done() holds or ten seconds passed.
template <typename Done> void run_loop_until(Done&& done)
{
    const QDeadlineTimer deadline(10000);
    while (!done() && !deadline.hasExpired()) {
        QEventLoop loop;
        QTimer::singleShot(1, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

QImage desktop_image()
{
    QImage desktop(kDesktop, QImage::Format_RGB32);
    desktop.fill(QColor(90, 120, 160));
    return desktop;
}

struct Session {
    double open_mb = 0;       // above the start, with the editor shown
    double after_mb = 0;      // above the start, once the session's objects are gone
    double after_file_mb = 0; // of that, pages that map files (code run for the first time, fonts)
};

Session editor_session(velqa::ToolSettingsManager* settings, velqa::EditorSurface* surface)
{
    Session figures;
    const double before = resident_mb();
    const double before_file = resident_file_mb();
    QPointer<velqa::ScreenshotWindow> window;
    {
        QImage desktop = desktop_image();
        window = new velqa::ScreenshotWindow(settings, desktop, QRectF(QPointF(0, 0), kDesktop), {}, surface);
        desktop = QImage(); // the window's copy is the only one
    }
    window->show();
    // Open as the user sees it: the first frame out and the toolbar built after it.
    run_loop_until([&] { return window->findChild<velqa::Toolbar*>() != nullptr; });
    figures.open_mb = resident_mb() - before;
    window->close_session();
    run_loop_until([&] { return window.isNull(); });
    figures.after_mb = resident_mb() - before;
    figures.after_file_mb = resident_file_mb() - before_file;
    return figures;
}

// A bare window of the desktop's size, shown and painted, beside one image of that size.
double window_with_image_mb()
{
    const double before = resident_mb();
    const QImage desktop = desktop_image();
    auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
    window->setAutoFillBackground(true); // painted, so that its surface is made
    window->setGeometry(QRect(QPoint(0, 0), kDesktop));
    window->show();
    window->repaint();
    QApplication::processEvents();
    return resident_mb() - before;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    velqa::ToolSettingsManager* settings = velqa::ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const double image_mb = kDesktop.width() * 4.0 * kDesktop.height() / (1024 * 1024);

    std::printf("Editor open over a 3840 x 2160 desktop (offscreen window), desktop image %.1f MB:\n", image_mb);
    const double before_surface = resident_mb();
    velqa::EditorSurface surface;
    surface.prepare(QRect(QPoint(0, 0), kDesktop));
    std::printf("  the editor's window built at start-up (in the baseline below): %.1f MB\n",
                resident_mb() - before_surface);
    // The resident's step after the window, the same code, its parts on turns of the loop.
    const double before_warm_up = resident_mb();
    double warm_up_ms = 0;
    double longest_part_ms = 0;
    {
        velqa::EditorWarmUp warm_up(settings);
        for (bool more = true; more;) {
            QElapsedTimer part;
            part.start();
            more = warm_up.run_next();
            const double ms = part.nsecsElapsed() / 1e6;
            warm_up_ms += ms;
            longest_part_ms = std::max(longest_part_ms, ms);
            QApplication::processEvents();
        }
    }
    // What the session handed to deleteLater goes on the next turn, as in the resident.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    std::printf("  the editor's warm-up at start-up, one session painted offscreen (in the baseline below): "
                "%.1f MB, %.1f ms on the GUI thread in parts of at most %.1f ms\n",
                resident_mb() - before_warm_up, warm_up_ms, longest_part_ms);
    const char* const names[] = {"first session in the process", "a later session"};
    for (const char* name : names) {
        const Session session = editor_session(settings, &surface);
        std::printf("  %s: resident growth with the editor open %.1f MB (%.2f x the image); after the session "
                    "%.1f MB above its start (%.1f MB of it maps files, %.1f MB the process's own)\n",
                    name, session.open_mb, session.open_mb / image_mb, session.after_mb, session.after_file_mb,
                    session.after_mb - session.after_file_mb);
    }
    const double floor_mb = window_with_image_mb();
    std::printf("  floor: a bare window of the desktop's size beside the image %.1f MB (%.2f x the image)\n", floor_mb,
                floor_mb / image_mb);
    return 0;
}
