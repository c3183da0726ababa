// Renders the tray menu with its pins submenu open, in the light and the dark theme, into PNG
// files for review: tray_pins_gallery <folder> [scale], scale 1 or 1.5 as the display's.
#include "app/tray_menu.h"
#include "tests/support/gallery_page.h"
#include "ui/ui_theme_tokens.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <memory>

using namespace velqa;

namespace {

// A command line tool that draws one page per theme and prints the path of each file. For a
// theme's tokens this function builds a menu with three pins and one hotkey, opens it and its
// submenu, and returns a picture of both; main puts the pictures on a page and saves it. The menu
// lives only as long as the call, so the pictures are taken before it returns.
QList<test::GalleryShot> shots(const UIThemeTokens& tokens)
{
    TrayMenuState state;
    state.hotkey_slots = [](const QString& function) {
        return function == QLatin1String("screenshot") ? QStringList{"ctrl+1", "", "", ""} : QStringList{};
    };
    state.pin_count = 3;
    state.style_sheet = tray_menu_style_sheet(tokens, QStringLiteral("#0078D4"));
    TrayMenuActions actions;
    actions.thumbnail_pins = [](bool) {};
    std::unique_ptr<CustomTrayMenu> menu(create_tray_menu(state, actions));
    menu->popup(QPoint(40, 40));
    QApplication::processEvents();
    QMenu* pins = nullptr;
    for (QAction* action : menu->actions())
        if (action->menu())
            pins = action->menu();
    if (!pins)
        return {};
    // Highlights the submenu's own row, as it looks when a user has opened it. The two menus are
    // grabbed separately, so where they pop up does not show on the page.
    menu->setActiveAction(pins->menuAction());
    pins->popup(QPoint(300, 300));
    QApplication::processEvents();
    return {{QStringLiteral("Tray menu"), menu->grab().toImage()},
            {QStringLiteral("Pins submenu"), pins->grab().toImage()}};
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform and the scale factor while QApplication is constructed, so both
    // variables must be set before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const QByteArray scale = argc > 2 ? QByteArray(argv[2]) : QByteArray("1");
    qputenv("QT_SCALE_FACTOR", scale);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    // The percentage is part of the file name, so runs at 1 and 1.5 write _100 and _150 files side
    // by side.
    const int percent = qRound(scale.toDouble() * 100);
    for (const char* theme : {"light", "dark"}) {
        const UIThemeTokens& tokens =
            QLatin1String(theme) == QLatin1String("dark") ? UIThemeTokens::dark() : UIThemeTokens::light();
        const QImage page = test::compose_gallery_page(
            QStringLiteral("Tray pins submenu: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent), shots(tokens));
        const QString file =
            QStringLiteral("%1/tray_pins_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
        page.save(file);
        std::printf("%s\n", qPrintable(file));
    }
    return 0;
}
