// Renders a canvas with one item of every tool (the three kinds of mosaic and a watermark
// included) over a light and a dark capture, at 100 % and 150 %, into PNG files for review:
// canvas_gallery <folder>.
#include "canvas/canvas_scene.h"
#include "canvas/items/mosaic_item.h"
#include "canvas/items/number_item.h"
#include "canvas/items/text_item.h"
#include "canvas/items/watermark_item.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cstdio>
#include <tuple>

using namespace velqa;

namespace {

// The capture, the scene rectangle and the render source share this size, so the fixed coordinates
// below are scene units and equal pixels at 100 %.
constexpr QSize kCanvas(760, 420);

// A stand-in capture: a window with a title bar and some text lines.
QImage capture(bool dark)
{
    QImage image(kCanvas, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desk(0, 0, 0, kCanvas.height());
    desk.setColorAt(0, dark ? QColor(32, 36, 44) : QColor(214, 226, 240));
    desk.setColorAt(1, dark ? QColor(18, 20, 26) : QColor(188, 204, 224));
    painter.fillRect(image.rect(), desk);
    const QRect window(30, 24, 700, 370);
    painter.fillRect(window, dark ? QColor(44, 46, 52) : QColor(252, 252, 252));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 30)),
                     dark ? QColor(58, 60, 68) : QColor(232, 234, 238));
    painter.setPen(dark ? QColor(200, 204, 212) : QColor(60, 64, 72));
    painter.drawText(window.adjusted(12, 6, 0, 0), "Quarterly report.docx");
    // The modulo varies the line lengths: row 0 is 300 wide, row 1 353, and row 6 is the longest
    // with 618, which ends at x 678, inside the window's right edge at 730.
    for (int i = 0; i < 12; ++i)
        painter.fillRect(QRect(60, 80 + i * 24, 300 + (i * 53) % 320, 8),
                         dark ? QColor(86, 90, 100) : QColor(200, 204, 212));
    return image;
}

void drag(ToolController& tools, QPointF from, QPointF to)
{
    tools.on_press(from, Qt::LeftButton);
    for (int i = 1; i <= 24; ++i) {
        const double t = i / 24.0;
        // The comparison counts as 0 or 1, so the pen alone gets the sine wave, 14 units down at t
        // = 0.25. For the other tools the path stays a straight line.
        tools.on_move(from + (to - from) * t +
                      QPointF(0, 14 * std::sin(t * 6.28)) * (tools.current_tool_id() == "pen"));
    }
    tools.on_release(to);
}

// Expects a scene without markers, because the second marker is found again by its number 2.
void draw_everything(CanvasScene& scene)
{
    // An active scene delivers focus changes, so the text ends its editing as in a window.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&scene, &activate);
    ToolController& tools = *scene.tool_controller();
    // The style follows the switch because selecting a tool loads its stored colour and width,
    // which would replace the ones given here.
    auto use = [&](const char* tool, QColor color, double width) {
        scene.set_current_tool(tool);
        scene.apply_style(color, width, std::nullopt);
    };
    use("spotlight", Qt::black, 3);
    drag(tools, {470, 250}, {720, 380});
    use("highlighter", QColor("#FFFF00"), 10);
    drag(tools, {60, 104}, {330, 104});
    use("pen", QColor("#FF0000"), 5);
    drag(tools, {70, 330}, {300, 340});
    use("rect", QColor("#FF0000"), 4);
    drag(tools, {400, 70}, {560, 150});
    use("ellipse", QColor("#1E88E5"), 4);
    drag(tools, {590, 60}, {710, 160});
    use("arrow", QColor("#FF0000"), 8);
    drag(tools, {330, 230}, {430, 160});
    use("number", QColor("#FF0000"), 12);
    tools.on_press({80, 200}, Qt::LeftButton);
    scene.apply_style(QColor("#43A047"), std::nullopt, std::nullopt);
    tools.on_press({140, 200}, Qt::LeftButton);
    for (QGraphicsItem* item : scene.items()) {
        if (auto* marker = dynamic_cast<NumberItem*>(item); marker && marker->number == 2) {
            marker->label_guide = true;
            marker->set_label("Click here", QPointF(40, 24));
            marker->set_arrow_tip(QPointF(-10, 60));
        }
    }
    // The boxes lie over the capture's text lines so that each style has something to hide: the
    // last one covers the starts of the lines at y 128 and 152.
    for (const auto& [style, from, to] : {std::tuple{"pixelate", QPointF(60, 244), QPointF(200, 304)},
                                          std::tuple{"blur", QPointF(206, 244), QPointF(326, 304)},
                                          std::tuple{"smart_erase", QPointF(56, 120), QPointF(380, 164)}}) {
        ToolSettingsManager::instance()->update_tool_settings("mosaic", {{"draw_mode", "rect"}, {"style", style}},
                                                              false);
        use("mosaic", Qt::black, 20);
        drag(tools, from, to);
    }
    ToolSettingsManager::instance()->set_screenshot_watermark_text("velqa  $yyyy-MM-dd$");
    apply_watermark_style(&scene, {{"layout", "bottom_right"}, {"opacity", 0.6}, {"font_size", 18}});
    add_watermark(&scene, true);
    use("text", QColor("#E53935"), 3);
    tools.on_press({480, 190}, Qt::LeftButton);
    if (auto* text = dynamic_cast<TextItem*>(scene.focusItem())) {
        text->setPlainText("Check the totals");
        text->set_outline(true, Qt::white, 0.12);
        // The text has to be filled in before the focus goes: a new text that is still blank at
        // that moment is dropped from the scene.
        text->clearFocus();
    }
    scene.set_current_tool("cursor");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the QApplication is constructed, so this must come first;
    // the program then runs without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Declared before the store, so it is destroyed after it: the settings file is written out
    // before the folder is removed.
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    // Comes before draw_everything asks for the instance without an argument, so that the manager
    // already has the temporary store.
    ToolSettingsManager::instance(&store);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // Each capture gets a new scene, so numbering starts at 1 again; the settings manager is
    // shared by both passes.
    for (const bool dark : {false, true}) {
        CanvasScene scene(capture(dark), QRectF(QPointF(0, 0), kCanvas), true);
        scene.confirm_selection(QRectF(QPointF(0, 0), kCanvas));
        draw_everything(scene);
        for (const double scale : {1.0, 1.5}) {
            QImage out((QSizeF(kCanvas) * scale).toSize(), QImage::Format_ARGB32);
            // A new QImage holds undefined pixels, and painting blends over them, so it is cleared
            // first.
            out.fill(Qt::transparent);
            QPainter painter(&out);
            painter.setRenderHint(QPainter::Antialiasing);
            // The scale comes from mapping the same source onto a larger target, 1140 x 630 at 150
            // %, so the items are drawn again at that size and not enlarged as a bitmap.
            scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(kCanvas) * scale), QRectF(QPointF(0, 0), kCanvas));
            painter.end();
            const QString name =
                QString("%1/canvas_%2_%3.png").arg(folder, dark ? "dark" : "light").arg(int(scale * 100));
            out.save(name);
            std::printf("%s\n", qPrintable(name));
        }
    }
    return 0;
}
