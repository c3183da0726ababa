// Pictures of a file pin (a folder card as drop target, two selected cards, the overflow cell)
// and its menu on a card, in the light and the dark theme, for review:
//   pin_file_gallery <folder> [100|150] [--twice]   (150: the whole program at a 1.5 display scale)
// With --twice the pin is also pictured after it was hidden and shown again ("_second" pictures).
#include "canvas/canvas_view.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_file_selection.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QWindow>

#include <cstdio>

namespace {

QList<QString> sample_files(const QString& root)
{
    const std::pair<const char*, qint64> files[] = {
        {"Quarterly report of the northern region, final version with appendix.pdf", 1234567},
        {"notes.txt", 1023},
        {"holiday photo.png", 3 * 1024 * 1024 + 400000},
        {"archive.tar.gz", 1048575},
    };
    QList<QString> paths;
    const QString folder = QDir(root).filePath("Screenshots");
    QDir().mkpath(folder);
    paths.append(folder);
    for (const auto& [name, size] : files) {
        QFile file(QDir(root).filePath(QString::fromUtf8(name)));
        file.open(QIODevice::WriteOnly);
        file.resize(size);
        paths.append(file.fileName());
    }
    paths.append(QDir(root).filePath("moved away.docx"));
    for (int i = 0; i < 14; ++i) {
        QFile file(QDir(root).filePath(QStringLiteral("frame_%1.png").arg(i)));
        file.open(QIODevice::WriteOnly);
        paths.append(file.fileName());
    }
    return paths;
}

QPoint card_centre(velqa::PinWindow* pin, int index)
{
    const QPointF scene = QRectF(pin->context().content->file_card()->cell_rect(index)).center();
    return pin->context().view->viewport()->mapToGlobal(pin->context().view->mapFromScene(scene));
}

// Shown at the size the pin's own popup takes, its size hint: adjustSize would cut a top-level
// window to two thirds of the screen, which at a 1.5 display scale loses the menu's last rows.
void show_menu(QMenu& menu)
{
    menu.resize(menu.sizeHint());
    menu.show();
    if (!velqa::test::wait_until([&] { return menu.windowHandle() && menu.windowHandle()->isExposed(); }))
        std::fprintf(stderr, "the pin menu was not exposed\n");
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = velqa::test::take_twice_option(argc, argv);
    const int percent = argc > 2 ? QByteArray(argv[2]).toInt() : 100;
    if (percent != 100)
        qputenv("QT_SCALE_FACTOR", QByteArray::number(percent / 100.0));
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pin_gallery");
    QDir().mkpath(folder);
    velqa::test::MemoryKitSettings kit;
    velqa::UIThemeManager::instance()->init(&kit, &app);
    QTemporaryDir files;
    const QList<QString> paths = sample_files(files.path());

    velqa::PinWindow* pin =
        velqa::PinManager::instance()->create_file_pin(velqa::PinFileCard(paths, {750, 174}), {200, 200}, nullptr);
    // The selection shows in the theme colour on the active pin only.
    pin->activateWindow();
    QDeadlineTimer active(3000);
    while (!pin->isActiveWindow() && !active.hasExpired())
        app.processEvents(QEventLoop::AllEvents, 20);
    velqa::PinFileSelection* selection = pin->context().content->file_selection();
    selection->click(2, Qt::ControlModifier);
    selection->click(3, Qt::ControlModifier);
    selection->set_drop_hover(0);
    app.processEvents();

    QMenu menu;
    velqa::PinContextMenu(&pin->parts()).fill(&menu, card_centre(pin, 3));
    show_menu(menu);

    // The pin at its own pixels too: the page above is laid out at logical size.
    const QString pixels = QStringLiteral("%1/pin_file_pixels_%2.png").arg(folder).arg(percent);
    pin->grab().save(pixels);
    std::printf("%s\n", qPrintable(pixels));
    const auto save_pages = [&](QMenu& shown_menu, bool second) {
        for (const char* theme : {"light", "dark"}) {
            velqa::UIThemeManager::instance()->set_mode(theme, false);
            app.processEvents();
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("File pin: %1, %2 %").arg(theme).arg(percent),
                {{"A file pin: a folder card as drop target, two selected cards, the count of all items",
                  pin->grab().toImage()},
                 {"Its menu on a selected card", shown_menu.grab().toImage()}});
            const QString first =
                QStringLiteral("%1/pin_file_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            const QString file = second ? velqa::test::second_opening_file(first) : first;
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    };
    save_pages(menu, false);
    if (twice) {
        // Hidden and shown again: the selection and the hover kept, the menu asked for anew.
        menu.hide();
        velqa::test::reopen_window(pin);
        pin->activateWindow();
        velqa::test::wait_until([&] { return pin->isActiveWindow(); }, 3000);
        QMenu again;
        velqa::PinContextMenu(&pin->parts()).fill(&again, card_centre(pin, 3));
        show_menu(again);
        save_pages(again, true);
        again.hide();
    }
    menu.hide();
    pin->close_pin();
    app.processEvents();
    return 0;
}
