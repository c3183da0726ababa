// Renders a pin (with its zoom indicator and border), its click-through bar, its toolbar, the
// pin locked (orange frame), a region of it in thumbnail mode and its context menu over a light
// and a dark desktop at 100 % and 150 % interface scale, for review: pin_gallery <folder> [--twice].
// With --twice the pin, its bar, toolbar and menu are also pictured after the pin was hidden and
// shown again ("_second" pictures).
#include "pin/pin_click_through_bar.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "tests/support/gallery_page.h"
#include "tests/ui/memory_kit_settings.h"
#include "toolbar/toolbar.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QPainter>

#include <cstdio>

namespace {

// A captured note: a title bar, lines of text and a chart.
QImage sample_capture()
{
    QImage image(360, 220, QImage::Format_RGB32);
    image.fill(QColor(0xfd, 0xfd, 0xfb));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 360, 28), QColor(0x2f, 0x6f, 0xd0));
    painter.setPen(Qt::white);
    painter.drawText(QRect(10, 0, 340, 28), Qt::AlignVCenter, QStringLiteral("Quarterly notes"));
    painter.setPen(QColor(0x33, 0x36, 0x3d));
    for (int i = 0; i < 6; ++i)
        painter.drawText(QPoint(12, 50 + i * 18), QStringLiteral("Line %1 of the captured page").arg(i + 1));
    const int heights[] = {40, 70, 55, 90, 65};
    for (int i = 0; i < 5; ++i)
        painter.fillRect(QRect(250 + i * 20, 200 - heights[i], 14, heights[i]), QColor(0xe6, 0x7e, 0x22));
    return image;
}

// The bar above the pin, its toolbar below it, the menu on the right, as on the desktop.
QImage compose(const QColor& desktop, const QList<QPixmap>& column, const QPixmap& menu)
{
    const int gap = 24;
    int column_width = 0;
    int column_height = gap;
    for (const QPixmap& part : column) {
        column_width = qMax(column_width, qRound(part.width() / part.devicePixelRatio()));
        column_height += qRound(part.height() / part.devicePixelRatio()) + gap;
    }
    const QSize logical(gap * 3 + column_width + qRound(menu.width() / menu.devicePixelRatio()),
                        qMax(column_height, gap * 2 + qRound(menu.height() / menu.devicePixelRatio())));
    QImage sheet(logical, QImage::Format_RGB32);
    sheet.fill(desktop);
    QPainter painter(&sheet);
    int y = gap;
    for (const QPixmap& part : column) {
        painter.drawPixmap(QPoint(gap, y), part);
        y += qRound(part.height() / part.devicePixelRatio()) + gap;
    }
    painter.drawPixmap(QPoint(gap * 2 + column_width, gap), menu);
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = velqa::test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pin_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIScaleManager::instance()->init(&kit);
    for (const int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        // A pin shows its pixels as they are; the interface scale sizes its bar and indicator.
        auto* pin = new velqa::PinWindow(sample_capture(), QPoint(200, 200), nullptr);
        pin->apply_wheel_action(QStringLiteral("zoom"), 120);
        velqa::test::activate_window(pin);
        app.processEvents();
        velqa::PinClickThroughBar bar(*pin, *pin, *pin);
        bar.set_opacity(0.5);
        bar.show();
        app.processEvents();
        QMenu menu;
        velqa::PinContextMenu(&pin->parts()).fill(&menu, pin->geometry().center());
        menu.adjustSize();
        menu.show();
        app.processEvents();
        pin->parts().toolbar->show_toolbar();
        app.processEvents();
        QWidget* toolbar = pin->context().toolbar;
        const QPixmap toolbar_shot = toolbar ? toolbar->grab() : QPixmap();
        const QPixmap pin_shot = pin->grab();
        const QPixmap bar_shot = bar.grab();
        const QPixmap menu_shot = menu.grab();
        pin->set_locked(true);
        app.processEvents();
        const QPixmap locked_shot = pin->grab();
        pin->set_locked(false);
        // The same pin hidden and shown again, its toolbar and menu asked for anew.
        QList<QPixmap> second_column;
        QPixmap second_menu;
        if (twice) {
            menu.hide();
            velqa::test::reopen_window(pin);
            pin->parts().toolbar->show_toolbar();
            app.processEvents();
            QMenu again;
            velqa::PinContextMenu(&pin->parts()).fill(&again, pin->geometry().center());
            again.adjustSize();
            again.show();
            app.processEvents();
            QWidget* shown_toolbar = pin->context().toolbar;
            second_column = {bar.grab(), pin->grab(), shown_toolbar ? shown_toolbar->grab() : QPixmap()};
            second_menu = again.grab();
            again.hide();
        }
        // A fresh pin, without the indicators of the ones above.
        auto* thumbnail = new velqa::PinWindow(sample_capture(), QPoint(200, 500), nullptr);
        thumbnail->parts().thumbnail->enter_region(QRectF(240, 100, 120, 110)); // the chart
        velqa::test::activate_window(thumbnail);
        app.processEvents();
        const QPixmap thumbnail_shot = thumbnail->grab();
        thumbnail->close_pin();
        for (const auto& [name, colour] :
             {std::pair{"light", QColor(0xe9, 0xed, 0xf2)}, std::pair{"dark", QColor(0x1f, 0x22, 0x28)}}) {
            const QString file = QStringLiteral("%1/pin_%2_%3.png").arg(folder, QString::fromLatin1(name)).arg(percent);
            compose(colour, {bar_shot, pin_shot, toolbar_shot, locked_shot, thumbnail_shot}, menu_shot).save(file);
            std::printf("%s\n", qPrintable(file));
            if (twice) {
                const QString second = velqa::test::second_opening_file(file);
                compose(colour, second_column, second_menu).save(second);
                std::printf("%s\n", qPrintable(second));
            }
        }
        menu.hide();
        bar.hide();
        pin->close_pin();
        app.processEvents();
    }
    return 0;
}
