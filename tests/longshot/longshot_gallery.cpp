// Renders the long screenshot's floating toolbar and preview card (mid-capture, with a hint
// badge) at 100 % and 150 % interface scale, for review: longshot_gallery <folder>.
#include "longshot/floating_toolbar.h"
#include "longshot/preview_panel.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>

#include <cstdio>
#include <random>

namespace {

// A page of text-like lines, scaled to the card width as the stitcher would.
QImage page_preview(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&image);
    std::mt19937 random(4);
    for (int y = 8; y < height - 8; y += 9) {
        const int length = 40 + static_cast<int>(random() % static_cast<unsigned>(width - 60));
        painter.fillRect(QRect(10, y, length, 4), y % 90 < 9 ? QColor(0x2f, 0x6f, 0xd0) : QColor(0x55, 0x5a, 0x66));
    }
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("longshot_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings settings;
    velqa::UIScaleManager::instance()->init(&settings);
    for (const int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        velqa::FloatingToolbar toolbar(nullptr);
        toolbar.set_size_text(1280, 5412);
        toolbar.auto_scroll_button()->setChecked(true);
        toolbar.show();
        app.processEvents();
        const QString toolbar_file = QStringLiteral("%1/toolbar_%2.png").arg(folder).arg(percent);
        toolbar.grab().save(toolbar_file);
        std::printf("%s\n", qPrintable(toolbar_file));

        velqa::PreviewPanel panel(nullptr);
        const int card = velqa::ui_px(190);
        const QImage preview = page_preview(card, card * 5);
        panel.set_preview(preview, QStringLiteral("vertical"), std::make_pair(card * 3, card * 4));
        panel.apply_position(0, 0, QRect(0, 0, card, 2000));
        panel.badge()->setText(velqa::tr("Couldn't join. Scroll back a little.", "ScrollCaptureWindow"));
        panel.place_badge();
        panel.badge()->show();
        panel.show();
        app.processEvents();
        // The card is translucent: show it over a desktop-like background.
        QImage shot(panel.content_rect().size() + QSize(24, 24), QImage::Format_RGB32);
        shot.fill(QColor(0x80, 0x88, 0x90));
        QPainter painter(&shot);
        painter.drawPixmap(12, 12, panel.grab(panel.content_rect()));
        painter.end();
        const QString panel_file = QStringLiteral("%1/preview_%2.png").arg(folder).arg(percent);
        shot.save(panel_file);
        std::printf("%s\n", qPrintable(panel_file));
    }
    return 0;
}
