// Renders the long screenshot's floating toolbar and preview card (mid-capture, with a hint
// badge) at 100 % and 150 % interface scale, and a whole session on the test desktop (the border
// over a page, the toolbar and the card after the first frame) on a light and a dark page in the
// light and the dark theme, for review: longshot_gallery <folder> [--twice]. With --twice each
// session is also pictured in a second session opened after the first ended ("_second").
#include "longshot/floating_toolbar.h"
#include "longshot/incremental_stitcher.h"
#include "longshot/preview_panel.h"
#include "longshot/scroll_capture_window.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/i18n.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>

#include <cstdio>
#include <random>

namespace {

// A page of text-like lines, scaled to the card width as the stitcher would; `step` apart.
QImage page_preview(int width, int height, bool dark = false, int step = 9)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(dark ? QColor(0x1e, 0x20, 0x26) : QColor(0xfa, 0xfa, 0xfa));
    QPainter painter(&image);
    std::mt19937 random(4);
    const QColor heading = dark ? QColor(0x6a, 0xa8, 0xff) : QColor(0x2f, 0x6f, 0xd0);
    const QColor text = dark ? QColor(0xc8, 0xcc, 0xd4) : QColor(0x55, 0x5a, 0x66);
    for (int y = 8; y < height - 8; y += step) {
        const int length = 40 + static_cast<int>(random() % static_cast<unsigned>(width - 60));
        painter.fillRect(QRect(10, y, length, step * 4 / 9), y % (step * 10) < step ? heading : text);
    }
    return image;
}

// The page a session captures: a long picture in a scroll area at a fixed place.
struct Page {
    explicit Page(bool dark)
    {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(page_preview(420, 2400, dark, 18)));
        area.setWidget(label);
        area.setFrameShape(QFrame::NoFrame);
        area.setGeometry(520, 300, 440, 320);
        area.show();
        area.raise();
    }

    QRect viewport_on_screen() const { return {area.viewport()->mapToGlobal(QPoint(0, 0)), area.viewport()->size()}; }

    QScrollArea area;
};

// The screen around the session once its first frame is stitched and the picture stays the same.
QImage session_picture(const QRect& region)
{
    QPointer<velqa::ScrollCaptureWindow> window = velqa::open_scroll_capture(region, nullptr);
    if (!window)
        return {};
    int frames = 0;
    QObject::connect(window->stitcher(), &velqa::IncrementalStitcher::frame_done, window, [&frames] { ++frames; });
    velqa::test::wait_until([&] { return frames >= 1; });
    // The border, the toolbar and the card, wherever their placement put them.
    QRect around = window->frameGeometry().united(window->toolbar()->frameGeometry());
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* card = qobject_cast<velqa::PreviewPanel*>(widget); card != nullptr && card->isVisible())
            around = around.united(card->frameGeometry());
    around = around.adjusted(-24, -24, 24, 24).intersected(QGuiApplication::primaryScreen()->geometry());
    QImage last;
    velqa::test::wait_until([&] {
        const QImage shot = QGuiApplication::primaryScreen()
                                ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
                                .toImage();
        const bool same = shot == last;
        last = shot;
        return same;
    });
    window->cancel();
    velqa::test::wait_until([&] { return window.isNull(); });
    return last;
}

void save_sessions(const QString& folder, bool twice)
{
    for (const int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        for (const char* theme : {"light", "dark"}) {
            velqa::UIThemeManager::instance()->set_mode(theme, false);
            const Page page(QLatin1String(theme) == QLatin1String("dark"));
            velqa::test::wait_until([&] { return page.area.isVisible(); });
            const QString first = QStringLiteral("%1/session_%2_%3.png").arg(folder, QLatin1String(theme)).arg(percent);
            for (const bool second : {false, true}) {
                if (second && !twice)
                    break;
                const QString file = second ? velqa::test::second_opening_file(first) : first;
                session_picture(page.viewport_on_screen()).save(file);
                std::printf("%s\n", qPrintable(file));
            }
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = velqa::test::take_twice_option(argc, argv);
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
    velqa::UIThemeManager::instance()->init(&settings, &app);
    save_sessions(folder, twice);
    return 0;
}
