// Renders the playback cursor overlay (arrow, click ring, wheel chevrons) over a frame and the
// export's progress bar, the recorder (region frame and recording toolbar, with a tool panel
// open, preparing and recording) and the playback window with its trim timeline, in the light and the dark theme at
// 100 % and 150 %, and in MP4 mode the toolbar (its audio button on and off), its saved-video
// row, the video settings dialog and where it opens beside the region, for review:
// gif_gallery <folder> [--twice].
#include "gif/capture_overlay.h"
#include "gif/cursor_overlay.h"
#include "gif/playback_toolbar.h"
#include "gif/range_slider.h"
#include "gif/record_drawing_controls.h"
#include "gif/record_saved_row.h"
#include "gif/record_state_controls.h"
#include "gif/record_tool_panels.h"
#include "gif/record_toolbar.h"
#include "gif/record_video_options.h"
#include "settings/tool_settings_manager.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QPen>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// A recorded frame: a window with a title bar and text-like lines.
void paint_frame(QPainter& painter, const QRect& area, bool dark)
{
    painter.fillRect(area, dark ? QColor(0x20, 0x22, 0x26) : QColor(0xf4, 0xf5, 0xf7));
    painter.fillRect(QRect(area.topLeft(), QSize(area.width(), 26)),
                     dark ? QColor(0x2c, 0x2f, 0x36) : QColor(0xdf, 0xe3, 0xe8));
    for (int y = 44, i = 0; y < area.height() - 10; y += 16, ++i)
        painter.fillRect(QRect(area.left() + 14, area.top() + y, std::min(50 + (i * 37) % 90, area.width() - 28), 6),
                         dark ? QColor(0x9a, 0xa0, 0xaa) : QColor(0x55, 0x5a, 0x66));
}

void render_window(QPainter& painter, QWidget& widget, QPoint at, bool adjust = true)
{
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
    if (adjust)
        widget.adjustSize();
    QCoreApplication::processEvents();
    widget.render(&painter, at, QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
}

// The interface scale sizes the toolbars themselves; the picture is drawn at one device pixel a
// pixel, its size grown with the scale.
QImage canvas_image(QSize logical, double scale, bool dark)
{
    QImage shot((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
    shot.fill(dark ? QColor(0x18, 0x19, 0x1c) : QColor(0xe8, 0xea, 0xee));
    return shot;
}

enum class RecorderPhase { idle, preparing, recording };

// The recorder: the frame around a recorded window, the toolbar below it with the pen panel
// while idle, its status where the time stands while it prepares, its time while it records.
void recorder_picture(const QString& file, double scale, bool dark, RecorderPhase phase)
{
    const bool recording = phase == RecorderPhase::recording;
    QImage shot = canvas_image(QSize(760, 360), scale, dark);
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect region(QPoint(60, 30) * scale, QSize(420, 220) * scale);
    paint_frame(painter, region, dark);
    velqa::CaptureOverlay overlay(region);
    overlay.set_state_colour(recording, false);
    render_window(painter, overlay, region.topLeft() - QPoint(4, 4));
    velqa::RecordToolbar toolbar;
    if (recording) {
        toolbar.parts().state->show_recording();
        toolbar.parts().state->set_elapsed(7.4);
    } else if (phase == RecorderPhase::preparing) {
        toolbar.parts().state->show_status(velqa::tr("正在准备…", "GifRecordWindow"), false);
    }
    const QPoint bar_at(region.left(), region.bottom() + int(8 * scale));
    render_window(painter, toolbar, bar_at);
    if (phase == RecorderPhase::idle) {
        toolbar.parts().drawing->request_tool(QStringLiteral("pen"));
        QWidget* panel = toolbar.parts().panels->panel(QStringLiteral("pen"));
        panel->adjustSize();
        const int x = bar_at.x() + (toolbar.width() - panel->sizeHint().width()) / 2;
        render_window(painter, *panel, QPoint(x, bar_at.y() + toolbar.height() + int(4 * scale)));
    }
    painter.end();
    shot.save(file);
    std::printf("%s\n", qPrintable(file));
}

// Playback: the black preview over the region, the toolbar with a trimmed range below it.
void playback_picture(const QString& file, double scale, bool dark)
{
    QImage shot = canvas_image(QSize(560, 340), scale, dark);
    QPainter painter(&shot);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect region(QPoint(40, 20) * scale, QSize(460, 220) * scale);
    painter.fillRect(region, Qt::black);
    paint_frame(painter, region.adjusted(10, 4, -10, -4), dark);
    velqa::PlaybackToolbar toolbar;
    toolbar.set_info(120, 10, 11900);
    toolbar.slider()->trim_start = 18;
    toolbar.slider()->trim_end = 96;
    toolbar.update_time(42, std::nullopt, std::nullopt, 4200);
    toolbar.setAttribute(Qt::WA_DontShowOnScreen);
    toolbar.show();
    toolbar.resize(region.width(), toolbar.height());
    render_window(painter, toolbar, QPoint(region.left(), region.bottom() + int(8 * scale)), false);
    painter.end();
    shot.save(file);
    std::printf("%s\n", qPrintable(file));
}

// MP4 mode: the toolbar with the video controls above its saved-video row, and the video settings
// dialog opened from it.
void video_pictures(const QString& toolbar_file, const QString& dialog_file, double scale, bool dark)
{
    QSettings* store = velqa::ToolSettingsManager::instance()->store();
    store->setValue("app/recording_format", "mp4");
    velqa::RecordToolbar toolbar;
    store->setValue("app/video_record_system_audio", false);
    velqa::RecordToolbar silent; // the audio button off, beside the one on above it
    store->setValue("app/video_record_system_audio", true);
    velqa::RecordToolbar saved;
    saved.parts().saved->show_video_saved(QStringLiteral("/home/user/Videos/recording.mp4"));
    QImage shot = canvas_image(QSize(760, 160), scale, dark);
    QPainter painter(&shot);
    render_window(painter, toolbar, QPoint(int(10 * scale), int(10 * scale)));
    render_window(painter, silent, QPoint(int(10 * scale), int(60 * scale)));
    render_window(painter, saved, QPoint(int(10 * scale), int(110 * scale)));
    painter.end();
    shot.save(toolbar_file);
    std::printf("%s\n", qPrintable(toolbar_file));

    toolbar.parts().video->video_button()->click();
    QDialog* dialog = toolbar.parts().video->video_dialog();
    dialog->adjustSize();
    QCoreApplication::processEvents();
    QImage form = canvas_image(dialog->size() / scale + QSize(20, 20), scale, dark);
    QPainter form_painter(&form);
    dialog->render(&form_painter, QPoint(int(10 * scale), int(10 * scale)));
    form_painter.end();
    dialog->reject();
    form.save(dialog_file);
    std::printf("%s\n", qPrintable(dialog_file));

    // Where the dialog opens for a region that leaves room on its right, drawn at half size: the
    // screen, the region's frame, the toolbar under the region and the dialog beside it.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect region(screen.left() + 80, screen.top() + 80, screen.width() / 2, screen.height() / 2);
    velqa::RecordToolbar placed;
    placed.set_capture_rect(region);
    placed.setAttribute(Qt::WA_DontShowOnScreen);
    placed.show();
    placed.adjustSize();
    placed.move(region.left(), region.bottom() + 12);
    placed.parts().video->video_button()->click();
    QDialog* opened = placed.parts().video->video_dialog();
    QImage map = canvas_image(screen.size() / 2, scale, dark);
    QPainter map_painter(&map);
    map_painter.scale(scale / 2, scale / 2);
    map_painter.translate(-screen.topLeft());
    map_painter.setPen(QPen(QColor("#2196F3"), 3));
    map_painter.drawRect(region.adjusted(-2, -2, 2, 2));
    placed.render(&map_painter, placed.pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    opened->render(&map_painter, opened->pos(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    map_painter.end();
    opened->reject();
    const QString placement_file =
        QString(dialog_file).replace(QStringLiteral("video_settings"), QStringLiteral("video_settings_placement"));
    map.save(placement_file);
    std::printf("%s\n", qPrintable(placement_file));
    velqa::ToolSettingsManager::instance()->store()->setValue("app/recording_format", "gif");
}

void render_all(QApplication& app, const QString& folder)
{
    for (const char* theme : {"light", "dark"}) {
        velqa::UIThemeManager::instance()->set_mode(theme, false);
        const bool dark = QLatin1String(theme) == QLatin1String("dark");
        for (const int percent : {100, 150}) {
            velqa::UIScaleManager::instance()->set_percent(percent);
            const double scale = percent / 100.0;
            const QSize logical(420, 190);
            QImage shot((QSizeF(logical) * scale).toSize(), QImage::Format_RGB32);
            shot.setDevicePixelRatio(scale);
            shot.fill(dark ? QColor(0x18, 0x19, 0x1c) : QColor(0xe8, 0xea, 0xee));
            QPainter painter(&shot);
            painter.setRenderHint(QPainter::Antialiasing);
            const struct {
                QPoint origin;
                velqa::FrameCursor cursor;
                int presses;
            } panels[] = {
                {{0, 0}, {{50, 60, 0, true, 0}, true}, 0},
                {{140, 0}, {{50, 60, 1, true, 0}, true}, 1},
                {{280, 0}, {{40, 70, 0, true, 1}, true}, 0},
            };
            for (const auto& panel : panels) {
                paint_frame(painter, QRect(panel.origin, QSize(136, 150)), dark);
                velqa::CursorOverlay overlay;
                overlay.resize(136, 150);
                overlay.set_sample(panel.cursor);
                overlay.render(&painter, panel.origin, QRegion(), QWidget::DrawChildren);
            }
            velqa::WaitBar bar(nullptr, QSize(260, 14));
            bar.setProgress(12, 20);
            bar.setAttribute(Qt::WA_DontShowOnScreen);
            bar.show();
            app.processEvents();
            painter.fillRect(QRect(0, 150, 420, 40), dark ? QColor(0x18, 0x19, 0x1c) : QColor(0xe8, 0xea, 0xee));
            bar.render(&painter, QPoint(80, 163));
            painter.end();
            const QString file = QStringLiteral("%1/playback_cursor_%2_%3.png").arg(folder, theme).arg(percent);
            shot.save(file);
            std::printf("%s\n", qPrintable(file));
            const QString suffix = QStringLiteral("%1_%2.png").arg(theme).arg(percent);
            recorder_picture(QStringLiteral("%1/recorder_idle_%2").arg(folder, suffix), scale, dark,
                             RecorderPhase::idle);
            recorder_picture(QStringLiteral("%1/recorder_preparing_%2").arg(folder, suffix), scale, dark,
                             RecorderPhase::preparing);
            recorder_picture(QStringLiteral("%1/recorder_recording_%2").arg(folder, suffix), scale, dark,
                             RecorderPhase::recording);
            playback_picture(QStringLiteral("%1/playback_window_%2").arg(folder, suffix), scale, dark);
            video_pictures(QStringLiteral("%1/recorder_mp4_toolbar_%2").arg(folder, suffix),
                           QStringLiteral("%1/recorder_video_settings_%2").arg(folder, suffix), scale, dark);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QString first = QStringLiteral("gif_gallery");
    bool twice = false;
    for (int i = 1; i < argc; ++i) {
        if (QLatin1String(argv[i]) == QLatin1String("--twice"))
            twice = true;
        else
            first = QString::fromLocal8Bit(argv[i]);
    }
    velqa::test::MemoryKitSettings settings;
    velqa::set_language(QStringLiteral("en")); // the texts as an English system shows them
    velqa::UIScaleManager::instance()->init(&settings);
    // The theme reaches plain Qt widgets (the video settings dialog) through the application's
    // palette, as in the program.
    velqa::UIThemeManager::instance()->init(&settings, &app);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&store);
    // --twice: every picture again into <folder>/again, its windows made a second time in the
    // same process, over the settings the first pass left.
    for (int pass = 0; pass < (twice ? 2 : 1); ++pass) {
        const QString folder = pass == 0 ? first : first + QStringLiteral("/again");
        QDir().mkpath(folder);
        render_all(app, folder);
    }
    return 0;
}
