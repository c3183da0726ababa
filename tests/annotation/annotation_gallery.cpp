// Renders the screen annotation toolbar (pointer mode, then drawing with the board and the
// highlight on) over a desktop-like backdrop, with the highlight circle and a ripple, in the
// light and the dark theme at 100 % and 150 %: annotation_gallery <folder>.
#include "annotation/annotation_toolbar.h"
#include "annotation/cursor_highlight_layer.h"
#include "platform/fake/fake_integration.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsEllipseItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>

#include <cstdio>

using namespace velqa;

namespace {

// The widget is shown and pending events are run first, so that layout and repaint requests are
// handled before the picture is taken. Hiding it afterwards lets the same widget be put into
// another state and grabbed again.
QImage grab(QWidget* widget)
{
    widget->show();
    QApplication::processEvents();
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

// The circle and a ripple half-way, as the layer shows them.
QImage highlight_picture()
{
    QGraphicsScene scene(0, 0, 160, 160);
    CursorHighlightLayer layer(&scene);
    layer.update(QPointF(50, 80), false);
    auto* ripple = new RippleItem(false, 0, 12, 52);
    // Progress is set by hand, so the ripple is caught at the same stage in every run without
    // waiting for an animation.
    ripple->progress = 0.35;
    ripple->setPos(110, 80);
    layer.add_ripple(ripple);
    QImage image(160, 160, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; the transparent fill clears them and lets the backdrop
    // show around the circle.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    scene.render(&painter);
    return image;
}

QImage page(const QString& heading)
{
    AnnotationToolbar bar(nullptr);
    bar.set_mode_buttons(true, false);
    const QImage pointer = grab(&bar);
    bar.set_current_tool("pen", false);
    bar.set_mode_buttons(false, false);
    bar.set_toggle_buttons(true, true);
    const QImage drawing = grab(&bar);
    // grab hides only the bar itself, so the windows it owns are hidden here.
    for (QWidget* window : bar.owned_windows())
        window->hide();
    const QImage circle = highlight_picture();

    // Grabbed images are measured in device pixels, so sizes are divided by the ratio to lay out
    // in logical ones: 400 pixels at ratio 2 take 200, and the page becomes 200 + 48 + 180 = 428
    // wide.
    const double dpr = pointer.devicePixelRatio();
    const int pad = 24;
    const int w = int(pointer.width() / dpr) + 2 * pad + 180;
    const int h = int((pointer.height() + drawing.height()) / dpr) + 3 * pad + 60 + 40;
    // The circle picture starts at 44 and is 160 high, ending at 204, so a height of at least 220
    // holds it even beside short toolbars.
    QImage out(w, std::max(h, 220), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    QLinearGradient backdrop(0, 0, w, h);
    backdrop.setColorAt(0, QColor(70, 110, 160));
    backdrop.setColorAt(1, QColor(150, 90, 120));
    painter.fillRect(out.rect(), backdrop);
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(15);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(pad, pad + 14, heading);
    int y = pad + 30;
    painter.drawImage(QPoint(pad, y), pointer);
    y += int(pointer.height() / dpr) + pad;
    painter.drawImage(QPoint(pad, y), drawing);
    // At 170 from the right edge, the 160 wide picture keeps a margin of 10 and stays within the
    // 180 reserved in the width.
    painter.drawImage(QPoint(w - 170, pad + 20), circle);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Made before any toolbar and kept until main returns, so it outlives all the widgets built in
    // page.
    platform::FakeIntegration platform;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("annotation_gallery");
    QDir().mkpath(folder);
    Toolbar::set_settings_manager(test::settings_store());
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            // Theme and scale are set before page is called, and page builds a new toolbar each
            // time, so no state carries over from the previous picture.
            UIScaleManager::instance()->set_percent(percent);
            const QImage image = page(QStringLiteral("Screen annotation toolbar: %1, %2 %").arg(theme).arg(percent));
            const QString file =
                QStringLiteral("%1/annotation_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            image.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
