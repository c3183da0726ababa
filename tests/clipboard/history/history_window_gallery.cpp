// Renders the history window over a small history (texts, a link, a colour, an image, a file and
// two groups) on its whole history with the menus of a text row and of the image row, and on a
// group, in the light and the dark theme at 100 % and 150 %, for review:
// history_window_gallery <folder> [--twice]. With --twice each window is also pictured after it
// was hidden and shown again ("_second" pictures).
#include "clipboard/clipboard_manager.h"
#include "clipboard/history/clipboard_window.h"
#include "clipboard/theme/theme_manager.h"
#include "settings/tool_settings_manager.h"
#include "tests/clipboard/gallery_item_times.h"
#include "tests/clipboard/recorded_image.h"
#include "tests/support/gallery_page.h"
#include "tests/support/painted.h"
#include "tests/support/wait_until.h"
#include "ui/ui_scale_manager.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QDir>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

using namespace velqa;
using velqa::test::GalleryShot;
using velqa::test::wait_until;

namespace {

// A chart as a screenshot would hold it, so the image row has something to show.
QImage sample_image()
{
    QImage image(240, 140, QImage::Format_RGB32);
    image.fill(QColor(0xfd, 0xfd, 0xfb));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, 240, 22), QColor(0x2f, 0x6f, 0xd0));
    const int heights[] = {40, 70, 55, 90, 65};
    for (int i = 0; i < 5; ++i)
        painter.fillRect(QRect(30 + i * 38, 130 - heights[i], 26, heights[i]), QColor(0xe6, 0x7e, 0x22));
    return image;
}

struct History {
    std::optional<qint64> work;
    int all_rows = 0;
    int work_rows = 0;
};

// Oldest first, so the last one added is the top row.
History fill_history(clipboard::ClipboardManager& manager)
{
    History history;
    QList<qint64> work_items;
    auto add = [&](const QString& content, const QString& type) {
        const std::optional<qint64> id = manager.add_item(content, type, std::nullopt);
        history.all_rows += id ? 1 : 0;
        return id.value_or(0);
    };
    work_items << add(QStringLiteral("SELECT * FROM orders WHERE shipped = 0"), QStringLiteral("text"));
    add(QStringLiteral("#3A86FF"), QStringLiteral("text"));
    add(QStringLiteral("{\"files\":[\"/home/user/Documents/quarterly report.pdf\"]}"), QStringLiteral("file"));
    {
        test::RecordedImages images(manager);
        history.all_rows += images.record(sample_image()) != 0 ? 1 : 0;
    }
    work_items << add(QStringLiteral("https://example.org/docs/start"), QStringLiteral("text"));
    add(QStringLiteral("Meeting moved to Thursday 10:00\nRoom 4.12, bring the slides"), QStringLiteral("text"));
    add(QStringLiteral("hello world"), QStringLiteral("text"));
    history.work = manager.create_group(QStringLiteral("Work"), std::nullopt, QStringLiteral("💼"), 0, std::nullopt);
    manager.create_group(QStringLiteral("Snippets"), std::nullopt, std::nullopt, 0, std::nullopt);
    if (history.work && manager.move_items_to_group(work_items, *history.work))
        history.work_rows = int(work_items.size());
    return history;
}

// The window once its rows are listed and it has painted them: thumbnails and the layouts after
// a showing arrive on later turns of the event loop.
QImage settled(clipboard::ClipboardWindow& window, int rows)
{
    if (!wait_until([&] { return window.list()->count() == rows; }))
        std::fprintf(stderr, "the history window listed %d rows, not %d\n", window.list()->count(), rows);
    return test::settled_grab(&window);
}

// The row's menu as the menu key opens it, pictured once it shows and has painted, then closed;
// a menu that never shows is closed after the deadline.
QImage row_menu(clipboard::ClipboardWindow& window, int row)
{
    QListWidget* list = window.list();
    if (!list->item(row))
        return {};
    const QPoint at = list->visualItemRect(list->item(row)).center();
    QImage image;
    const QDeadlineTimer deadline(5000);
    // The menu runs its own event loop: the timer looks at it from inside that loop.
    QTimer look;
    look.setInterval(20);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        look.stop();
        if (test::wait_painted(menu, int(std::max<qint64>(deadline.remainingTime(), 0))))
            image = menu->grab().toImage();
        menu->close();
    });
    look.start();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, list->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(list->viewport(), &event);
    if (image.isNull())
        std::fprintf(stderr, "the menu of row %d was not shown\n", row + 1);
    return image;
}

// A step to the next group or back, as the arrow keys over the list take it.
void switch_group(clipboard::ClipboardWindow& window, Qt::Key key)
{
    window.list()->setFocus();
    QTest::keyClick(window.list(), key);
}

QList<GalleryShot> pictures(clipboard::ClipboardWindow& window, const History& history)
{
    QList<GalleryShot> shots;
    shots.append({QStringLiteral("All items"), settled(window, history.all_rows)});
    shots.append({QStringLiteral("Menu of a text row"), row_menu(window, 0)});
    shots.append({QStringLiteral("Menu of the image row"), row_menu(window, 3)});
    // The group bar lists the history first, then the groups in the order they were made.
    switch_group(window, Qt::Key_Right);
    shots.append({QStringLiteral("Group \"Work\""), settled(window, history.work_rows)});
    switch_group(window, Qt::Key_Left);
    settled(window, history.all_rows);
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    const bool twice = test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    // A steady text cursor: a blinking one is caught on or off by chance.
    QApplication::setCursorFlashTime(0);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("history_window_gallery");
    QDir().mkpath(folder);
    const QTemporaryDir data;
    qputenv("VELQA_TEST_SANDBOX", data.path().toUtf8());
    QSettings store(data.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ToolSettingsManager* settings = ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("clipboard_db_path"), QString());
    settings->set_value(QStringLiteral("clipboard_auto_paste"), false);
    settings->set_value(QStringLiteral("clipboard_open_position"), QStringLiteral("previous"));
    clipboard::ClipboardManager& manager = clipboard::ClipboardManager::instance();
    if (!manager.reopen(data.filePath(QStringLiteral("clipboard.db")))) {
        std::fprintf(stderr, "the history store could not be opened in %s\n", qPrintable(data.path()));
        return 1;
    }
    const History history = fill_history(manager);
    if (!test::fix_item_times(manager, data.filePath(QStringLiteral("clipboard.db"))))
        return 1;
    for (const char* theme : {"light", "dark"}) {
        clipboard::ThemeManager::instance()->set_theme(QString::fromLatin1(theme));
        for (const int percent : {100, 150}) {
            UIScaleManager::instance()->set_percent(percent);
            // Every window starts from the default geometry at the same place.
            store.remove(QStringLiteral("clipboard_window"));
            store.setValue(QStringLiteral("clipboard_window/window/x"), 160);
            store.setValue(QStringLiteral("clipboard_window/window/y"), 120);
            auto window = std::make_unique<clipboard::ClipboardWindow>();
            window->show();
            if (!test::activate_window(window.get()))
                std::fprintf(stderr, "the history window was not shown; its pictures may be incomplete\n");
            const QString heading =
                QStringLiteral("History window: %1, %2 %").arg(QString::fromLatin1(theme)).arg(percent);
            const QString file =
                QStringLiteral("%1/history_window_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            test::save_openings(
                heading, test::take_openings(window.get(), twice, [&] { return pictures(*window, history); }), file);
            window.reset();
        }
    }
    manager.stop_monitoring();
    manager.release_database();
    return 0;
}
