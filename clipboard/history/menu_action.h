#pragma once
// One entry of a clipboard context menu, described as data: the window's item, marked-items and
// group menus are lists of these, built from tables and shown by ContextMenuRunner.

#include <QList>
#include <QString>

namespace velqa::clipboard {

struct MenuAction {
    QString label; // English source text, translated when shown if translate is set
    QString id;    // the key of the handler that runs when it is chosen
    bool enabled = true;
    bool checkable = false;
    bool checked = false;
    bool separator = false;     // only id is filled
    QList<MenuAction> children; // non-empty: a submenu titled label
    bool translate = true;      // false for data: group names, colour values
};

inline MenuAction separator_action(const QString& id)
{
    MenuAction action;
    action.id = id;
    action.separator = true;
    return action;
}

// Drops leading, doubled and trailing separators and entries whose submenu came out empty,
// submenus first.
QList<MenuAction> tidy_separators(QList<MenuAction> actions);

} // namespace velqa::clipboard
