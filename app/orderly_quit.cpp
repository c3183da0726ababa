#include "app/orderly_quit.h"

#include <QApplication>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QWidget>

namespace velqa {

namespace {

bool shown_window(const QWidget* widget)
{
    return widget->isVisible() && widget->windowType() != Qt::Desktop &&
           !widget->testAttribute(Qt::WA_DontShowOnScreen);
}

void close_shown_windows()
{
    QSet<const QWidget*> asked;
    // A modal window that refuses stays the active one: it is asked once.
    while (QWidget* modal = QApplication::activeModalWidget()) {
        if (asked.contains(modal) || !shown_window(modal))
            break;
        asked.insert(modal);
        modal->close();
    }
    // A close may delete its window (or others) and show no new one the exit has to wait for.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && !asked.contains(window.data()) && shown_window(window)) {
            asked.insert(window.data());
            window->close();
        }
    }
}

} // namespace

void quit_whatever_is_open()
{
    if (QThread::currentThread()->loopLevel() == 0)
        return;
    bool ending = false;
    const QMetaObject::Connection heard =
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [&ending] { ending = true; });
    QCoreApplication::quit();
    QObject::disconnect(heard);
    if (ending)
        return;
    close_shown_windows();
    QCoreApplication::exit(0);
}

} // namespace velqa
