#include "tests/support/gallery_page.h"

#include "tests/support/painted.h"
#include "tests/support/wait_until.h"
#include "ui/color_text.h"
#include "ui/kit/navigation_panel.h"
#include "ui/kit/navigation_rows.h"
#include "ui/ui_theme_manager.h"

#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velqa::test {

namespace {

bool twice_asked = false;

bool navigation_at_rest(const NavigationInterface& navigation)
{
    const auto folding = [](const NavSubList* list) { return list->isAnimating(); };
    const NavIndicator* bar = navigation.indicator;
    return std::none_of(navigation.subLists.cbegin(), navigation.subLists.cend(), folding) &&
           !navigation.pendingVisible &&
           (!bar || (!bar->syncPending && bar->animation.state() != QAbstractAnimation::Running));
}

QSize logical_size(const QImage& image)
{
    return (QSizeF(image.size()) / image.devicePixelRatio()).toSize();
}

} // namespace

QImage compose_gallery_page(const QString& heading, const QList<GalleryShot>& shots)
{
    const int pad = 24;
    int width = 0;
    int height = pad * 2 + 30;
    for (const GalleryShot& shot : shots) {
        width = std::max(width, logical_size(shot.image).width());
        height += logical_size(shot.image).height() + 30 + pad;
    }
    QImage page(width + 2 * pad, height, QImage::Format_ARGB32_Premultiplied);
    page.fill(parse_color(theme_tokens().window_background));
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(parse_color(theme_tokens().text_primary));
    painter.drawText(pad, pad + 16, heading);
    font.setPixelSize(13);
    font.setBold(false);
    painter.setFont(font);
    int y = pad + 30;
    for (const GalleryShot& shot : shots) {
        painter.setPen(parse_color(theme_tokens().text_secondary));
        painter.drawText(pad, y + 18, shot.title);
        y += 26;
        painter.drawImage(QPoint(pad, y), shot.image);
        y += logical_size(shot.image).height() + pad;
    }
    return page;
}

bool take_twice_option(int& argc, char** argv)
{
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--twice") == 0)
            twice_asked = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return pictures_twice();
}

bool pictures_twice()
{
    return twice_asked || !qEnvironmentVariableIsEmpty("VELQA_PICTURE_TWICE");
}

QString second_opening_file(const QString& file)
{
    const qsizetype dot = file.lastIndexOf('.');
    const qsizetype slash = file.lastIndexOf('/');
    if (dot <= slash + 1)
        return file + QStringLiteral("_second");
    return file.left(dot) + QStringLiteral("_second") + file.mid(dot);
}

bool reopen_window(QWidget* window)
{
    window->hide();
    wait_until(
        [window] { return !window->isVisible() && !(window->windowHandle() && window->windowHandle()->isExposed()); },
        2000);
    window->show();
    // Shown again by the user, the window has the focus; left to the window manager, it has it
    // or not by chance, and what follows the focus (frames, bars) with it.
    activate_window(window);
    const bool exposed = wait_until([window] { return window->windowHandle() && window->windowHandle()->isExposed(); });
    // The layouts and the first paint after the exposure run on the next turns of the loop.
    QCoreApplication::processEvents();
    return exposed;
}

QList<QList<GalleryShot>> take_openings(QWidget* window, bool twice, const std::function<QList<GalleryShot>()>& take)
{
    QList<QList<GalleryShot>> openings{take()};
    if (twice) {
        if (!reopen_window(window))
            std::fprintf(stderr, "%s was not shown again; its pictures may be incomplete\n",
                         window->metaObject()->className());
        openings.append(take());
    }
    return openings;
}

void save_openings(const QString& heading, const QList<QList<GalleryShot>>& openings, const QString& file)
{
    for (qsizetype i = 0; i < openings.size(); ++i) {
        const QString name = i == 0 ? file : second_opening_file(file);
        compose_gallery_page(heading, openings[i]).save(name);
        std::printf("%s\n", qPrintable(name));
    }
}

QImage settled_grab(QWidget* widget)
{
    // The indicator's move after a selection is queued for the loop's next turns: the window is
    // pictured once it has painted after the navigation came to rest.
    wait_for_navigation_at_rest(widget);
    return painted_grab(widget, 5000);
}

bool activate_window(QWidget* window)
{
    window->activateWindow();
    return wait_until([window] { return window->isActiveWindow(); }, 3000);
}

void wait_for_navigation_at_rest(const QWidget* window)
{
    const auto* navigation = window->findChild<NavigationInterface*>();
    if (!navigation)
        return;
    // At rest on a few looks in a row: a fold's end schedules the scroll on a later turn.
    int quiet = 0;
    wait_until([&] {
        quiet = navigation_at_rest(*navigation) ? quiet + 1 : 0;
        return quiet >= 3;
    });
}

} // namespace velqa::test
