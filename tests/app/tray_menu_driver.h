#pragma once
// The running program's tray icon and menu, driven from outside as a user does: the icon found
// once the tray holds it, its menu opened with a right click and a row picked with keys.
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace velqa::test {

// The ids of the process's windows that are mapped now.
inline QStringList visible_windows_of(qint64 pid)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"), {"search", "--onlyvisible", "--pid", QString::number(pid)});
    search.waitForFinished(10000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Whether the window has been taken into another one (the tray's socket), no longer a child of
// the root; a click before that may reach the window on its way.
inline bool embedded(const QString& id)
{
    X11Driver x;
    if (!x.ok())
        return false;
    xcb_connection_t* c = x.connection();
    std::unique_ptr<xcb_query_tree_reply_t, decltype(&free)> tree(
        xcb_query_tree_reply(c, xcb_query_tree(c, id.toUInt()), nullptr), &free);
    return tree && tree->parent != x.root();
}

// The small window the resident shows for its tray icon, found by its size once the tray holds
// it; empty while none.
inline QString tray_icon_of(qint64 pid)
{
    for (const QString& id : visible_windows_of(pid)) {
        if (!embedded(id))
            continue;
        QProcess shape;
        shape.start(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", id});
        shape.waitForFinished(10000);
        QMap<QString, int> values;
        for (const QString& line : QString::fromUtf8(shape.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
            values.insert(line.section('=', 0, 0), line.section('=', 1).toInt());
        if (values.value("WIDTH", 1000) <= 64 && values.value("HEIGHT", 1000) <= 64)
            return id;
    }
    return {};
}

// Opens the tray menu and picks a row by the keys given (xdotool key names, ending with the one
// that triggers the row); returns once the menu has gone again, that is once the row's action
// has run. A click can land while the program is still settling a window it just showed and
// open nothing, so it is clicked again until the menu shows.
inline void pick_tray_row(qint64 pid, const QString& icon, const QStringList& keys)
{
    const QStringList before = visible_windows_of(pid);
    QString menu;
    const auto menu_shown = [&] {
        for (const QString& id : visible_windows_of(pid))
            if (!before.contains(id))
                menu = id;
        return !menu.isEmpty();
    };
    ASSERT_TRUE(wait_until(
        [&] {
            QProcess::execute(QStringLiteral("xdotool"), {"mousemove", "--window", icon, "4", "4", "click", "3"});
            return wait_until(menu_shown, 2000);
        },
        20000))
        << "the tray menu opened";
    QProcess::execute(QStringLiteral("xdotool"), QStringList{QStringLiteral("key")} + keys);
    ASSERT_TRUE(wait_until([&] { return !visible_windows_of(pid).contains(menu); }, 10000)) << "the tray menu closed";
}

} // namespace velqa::test
