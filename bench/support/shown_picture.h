#pragma once
// A page the program under test reads off the screen: a picture shown frameless above the other
// windows, 40 pixels in from the primary screen's top left corner.
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QScreen>

namespace velqa::bench {

inline void show_on_top(QLabel& shown, const QImage& picture)
{
    shown.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    shown.setPixmap(QPixmap::fromImage(picture));
    const QPoint at = QGuiApplication::primaryScreen()->geometry().topLeft() + QPoint(40, 40);
    shown.setGeometry(QRect(at, picture.size()));
    shown.show();
}

} // namespace velqa::bench
