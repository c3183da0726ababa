// Renders the capture editor (with its toolbar, the text tool's panel and one button's tooltip)
// and the tray menu in every interface language into PNG files, to check that every translated
// text fits: language_gallery <folder>.
#include "app/tray_menu.h"
#include "canvas/canvas_scene.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "toolbar/toolbar.h"
#include "ui/i18n.h"
#include "ui/ui_theme_manager.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QToolTip>

#include <cstdio>
#include <memory>

using namespace velqa;

namespace {

// Builds the editor and the tray menu afresh for each supported language, grabs each into an image
// and saves the pair as PNG files. The language must be set before the widgets are created. No
// event loop runs here, so each picture function turns the events itself between its steps.
constexpr QSize kDesktop(1280, 720);

// A plain backdrop with a white panel from (180, 110) to (940, 570). The selection made later,
// (200, 150) to (820, 450), lies wholly inside the panel.
QImage desktop()
{
    QImage image(kDesktop, QImage::Format_RGB32);
    image.fill(QColor(196, 214, 236));
    QPainter painter(&image);
    painter.fillRect(QRect(180, 110, 760, 460), QColor(252, 252, 252));
    return image;
}

// The tooltip is a window of its own: paint it below the button's panel, over the editor's picture.
void paint_tooltip(QImage& picture, QPoint at)
{
    // QTipLabel is private to Qt, so the tooltip can only be found by its class name among the
    // top-level widgets.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible()) {
            QPainter painter(&picture);
            painter.drawPixmap(at, widget->grab());
        }
}

QImage editor_picture(ToolSettingsManager* settings)
{
    ScreenshotWindow window(settings, desktop(), QRectF(QPointF(0, 0), kDesktop));
    window.show();
    window.scene()->confirm_selection(QRectF(200, 150, 620, 300));
    // Lets the window react to the selection before its toolbar is asked for.
    QApplication::processEvents();
    Toolbar* toolbar = window.toolbar();
    if (toolbar)
        toolbar->set_current_tool(QStringLiteral("text"), false);
    QApplication::processEvents();
    QAbstractButton* button = toolbar ? toolbar->button(QStringLiteral("pen")) : nullptr;
    if (button)
        QToolTip::showText(button->mapToGlobal(QPoint(0, button->height())), button->toolTip(), button);
    QApplication::processEvents();
    // The grab covers the window and its children only, which is why the tooltip is painted in
    // afterwards.
    QImage picture = window.grab().toImage();
    // Measured from the button's top in window coordinates: a button 30 high puts the tooltip 90
    // below it, leaving room for the panel.
    if (button)
        paint_tooltip(picture, button->mapTo(&window, QPoint(0, 3 * button->height())));
    // A tooltip still visible would be found again by paint_tooltip() in the next language's
    // picture.
    QToolTip::hideText();
    window.close_session();
    return picture;
}

QImage tray_picture()
{
    TrayMenuState state;
    // Only the screenshot entry gets a shortcut, in the first of its four slots; other functions
    // get an empty list.
    state.hotkey_slots = [](const QString& function) {
        return function == QLatin1String("screenshot") ? QStringList{"ctrl+1", "", "", ""} : QStringList{};
    };
    state.pin_count = 2;
    state.style_sheet = tray_menu_style_sheet(theme_tokens(), QStringLiteral("#0078D4"));
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, {}));
    // popup() returns at once, whereas exec() would block until somebody closed the menu.
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    return menu->grab().toImage();
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, whose constructor loads the platform plugin; it replaces
    // a value set by the caller, so no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ToolSettingsManager* settings = test::settings_store();
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    for (const QString& code : supported_languages().keys()) {
        // A language that cannot be set ends the run with 1; pictures of the languages before it
        // stay in the folder.
        if (!set_language(code))
            return 1;
        const QString editor = QStringLiteral("%1/editor_%2.png").arg(folder, code);
        const QString tray = QStringLiteral("%1/tray_%2.png").arg(folder, code);
        editor_picture(settings).save(editor);
        tray_picture().save(tray);
        std::printf("%s\n%s\n", qPrintable(editor), qPrintable(tray));
    }
    return 0;
}
