// Renders the capture editor over a light and a dark stand-in desktop, with a selection, an
// annotation, the toolbar beside it and the rounded-corner radius popup, in the light and the
// dark theme at 100 % and 150 %, into PNG files for review: screenshot_gallery <folder>.
#include "canvas/canvas_scene.h"
#include "canvas/tools/tool_controller.h"
#include "screenshot/rounded_slider_popup.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/toolbar.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLinearGradient>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>

#include <cstdio>

using namespace velqa;

namespace {

// Two nested loops, scale outside and theme inside, set the process-wide scale and theme before
// each window is built, so its widgets are created under the look they are pictured in. A painted
// image takes the place of the capture, and its size is also the scene's, which makes one scene
// unit one picture pixel. The rectangle is drawn through the tool controller, and events are
// processed before the grab so that pending layout and paint work is done. Settings go to an INI
// file in a temporary folder.
constexpr QSize kDesktop(1280, 720);

QImage desktop(bool dark)
{
    QImage image(kDesktop, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient desk(0, 0, kDesktop.width(), kDesktop.height());
    desk.setColorAt(0, dark ? QColor(28, 32, 40) : QColor(196, 214, 236));
    desk.setColorAt(1, dark ? QColor(12, 14, 20) : QColor(160, 186, 220));
    painter.fillRect(image.rect(), desk);
    const QRect window(180, 110, 760, 460);
    painter.fillRect(window.translated(6, 8), QColor(0, 0, 0, 60));
    painter.fillRect(window, dark ? QColor(40, 42, 48) : QColor(252, 252, 252));
    painter.fillRect(QRect(window.topLeft(), QSize(window.width(), 34)),
                     dark ? QColor(54, 56, 64) : QColor(230, 233, 238));
    painter.setPen(dark ? QColor(210, 214, 222) : QColor(50, 54, 62));
    painter.drawText(window.adjusted(14, 8, 0, 0), "Release notes - Editor");
    // The bar lengths vary by a fixed rule, so two runs give the same picture: i = 5 gives 280 +
    // 355 = 635, i = 6 wraps to 280 + 426 % 380 = 326. The last bar ends 411 pixels below the
    // window's top, inside its 460.
    for (int i = 0; i < 14; ++i)
        painter.fillRect(QRect(window.left() + 30, window.top() + 64 + i * 26, 280 + (i * 71) % 380, 9),
                         dark ? QColor(84, 88, 98) : QColor(196, 200, 210));
    painter.fillRect(QRect(0, kDesktop.height() - 40, kDesktop.width(), 40),
                     dark ? QColor(20, 22, 28) : QColor(236, 238, 242));
    return image;
}

// Press, move and release go to the tool controller in scene coordinates. The rectangle from (260,
// 230) to (420, 290) must lie inside the selection that main confirms, which spans 200 to 720
// across and 150 to 450 down.
void annotate(CanvasScene& scene)
{
    ToolController& tools = *scene.tool_controller();
    scene.set_current_tool("rect");
    scene.apply_style(QColor("#FF0000"), 4, std::nullopt);
    tools.on_press({260, 230}, Qt::LeftButton);
    tools.on_move({420, 290});
    tools.on_release({420, 290});
    scene.set_current_tool("cursor");
}

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    QSettings store(sandbox.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    for (const int percent : {100, 150}) {
        UIScaleManager::instance()->set_percent(percent);
        for (const bool dark : {false, true}) {
            UIThemeManager::instance()->set_mode(dark ? "dark" : "light", false);
            ScreenshotWindow window(settings, desktop(dark), QRectF(QPointF(0, 0), kDesktop));
            window.show();
            window.scene()->confirm_selection(QRectF(200, 150, 520, 300));
            annotate(*window.scene());
            QApplication::processEvents();
            // The radius popup as it shows over the toolbar's last button.
            RoundedSliderPopup popup(&window);
            // Without a toolbar the picture is taken without the popup. constLast needs a list
            // that is not empty, so a toolbar must have at least one button.
            if (Toolbar* toolbar = window.toolbar())
                if (QAbstractButton* anchor = toolbar->button(toolbar->button_ids().constLast()))
                    popup.show_for(anchor);
            QApplication::processEvents();
            const QString name = QString("%1/editor_%2_%3.png").arg(folder, dark ? "dark" : "light").arg(percent);
            window.grab().save(name);
            std::printf("%s\n", qPrintable(name));
            window.close_session();
        }
    }
    return 0;
}
