// Renders the playback cursor overlay (arrow, click ring, wheel chevrons) over a frame and the
// export's progress bar, in the light and the dark theme at 100 % and 150 %, for review:
// gif_gallery <folder>.
#include "gif/cursor_overlay.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/busy_indicators.h"
#include "ui/kit/fluent_icon.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QPainter>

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

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("gif_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings settings;
    velqa::UIScaleManager::instance()->init(&settings);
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
        }
    }
    return 0;
}
