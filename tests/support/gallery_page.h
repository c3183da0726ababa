#pragma once
// One page of a review gallery: a heading, then each picture under its title, on the current
// theme's window colour. Pictures are laid out at their logical size (device pixels over ratio).

#include <QImage>
#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace velqa::test {

struct GalleryShot {
    QString title;
    QImage image;
};

QImage compose_gallery_page(const QString& heading, const QList<GalleryShot>& shots);

// Whether each window is also pictured on its second opening: "--twice" among the arguments
// (taken out, so that the others keep their places) or VELQA_PICTURE_TWICE set, for the galleries
// that run as tests. A window shown again is where stale state, lost geometry or doubled widgets
// appear, which its first showing never reveals.
bool take_twice_option(int& argc, char** argv);
bool pictures_twice();

// The file of a second opening's picture: "pin_light_100.png" gives "pin_light_100_second.png".
QString second_opening_file(const QString& file);

// Hides the window, as closing it does, and shows it again once the hiding has been handled,
// with the focus; returns whether the window system exposed it again within the deadline.
bool reopen_window(QWidget* window);

// What take() pictures of the shown window on its first opening and, when twice, once more after
// reopen_window.
QList<QList<GalleryShot>> take_openings(QWidget* window, bool twice, const std::function<QList<GalleryShot>()>& take);

// Saves the page of each opening under the heading, the first in file and the second in
// second_opening_file(file), and prints the names written.
void save_openings(const QString& heading, const QList<QList<GalleryShot>>& openings, const QString& file);

// The widget's picture once a navigation in it is at rest and the widget has painted after it at
// its size, with no animation of it running (within the deadline): what glides or fades after
// the last step is pictured where it comes to rest.
QImage settled_grab(QWidget* widget);

// Gives the window the focus and waits for it: what shows the focus must not depend on which
// window the window manager chose.
bool activate_window(QWidget* window);

// Waits until the window's navigation panel (the settings window's) is at rest: no list of it
// folding, no row waiting to be scrolled into view, its selection bar where it comes to rest. The
// row is scrolled to once a fold ends, and the bar follows the scroll, so a picture taken when
// the bar alone has stopped catches either state by chance.
void wait_for_navigation_at_rest(const QWidget* window);

} // namespace velqa::test
