#pragma once
// The clipboard window's three menus as the product gives them, one table each, every row top to
// bottom with its id and its English text ("-" a separator). A menu test names the rows its case
// shows; the order, the separators between them and the texts come from the table, so a row
// moved, added or renamed is written here alone.
#include "clipboard/history/menu_action.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

namespace velqa::clipboard::test {

struct ExpectedEntry {
    const char* id;
    // The English text; a row whose text follows the state has the one its item shows first.
    const char* label = "";
};

inline constexpr ExpectedEntry ITEM_MENU[] = {
    {"paste", "Paste"},
    {"special_paste_menu", "Special Paste"},
    {"start_marking", "Multi-select"},
    {"-"},
    {"pin_image", "Pin to Screen"},
    {"save_image_as", "Save as"},
    {"save_item_as", "Save as"},
    {"open_file_location", "Open File Location"},
    {"open_link", "Open in Browser"},
    {"-"},
    {"toggle_pin", "Pin to Top"},
    {"move_group_menu", "Move to Group"},
    {"-"},
    {"quick_edit_item", "Quick Edit"},
    {"edit_item", "Edit"},
    {"move_item_up", "Move Up"},
    {"move_item_down", "Move Down"},
    {"-"},
    {"delete_item", "Delete"},
};

// Either pair of paste rows leads, by what was marked.
inline constexpr ExpectedEntry MARKED_MENU[] = {
    {"paste_marked_vertical", "Stitch Vertically and Paste"},
    {"paste_marked_horizontal", "Stitch Horizontally and Paste"},
    {"paste_marked", "Paste Selected"},
    {"paste_marked_plain", "Paste Selected as Plain Text"},
    {"pin_marked", "Pin to Screen"},
    {"-"},
    {"move_group_menu", "Move to Group"},
    {"-"},
    {"clear_marks", "Clear Selection"},
    {"delete_marked", "Delete Selected"},
};

inline constexpr ExpectedEntry GROUP_MENU[] = {
    {"edit_group", "Edit"},           {"move_group_up", "Move Up"}, {"move_group_down", "Move Down"}, {"-"},
    {"delete_group", "Delete Group"},
};

// What the item menu of an image shows in the whole history, with no group to move it to.
inline const QStringList IMAGE_ITEM_ROWS = {"paste",         "start_marking", "pin_image",
                                            "save_image_as", "toggle_pin",    "delete_item"};

// One entry as the tests compare it: "id text", or "-" for a separator.
inline QString entry_line(const QString& id, const QString& label, bool separator)
{
    return separator ? QStringLiteral("-") : id + QLatin1Char(' ') + label;
}

// The table's rows a case shows, in the table's order, with the table's separators between them:
// never first, last or two together.
inline QStringList expected_menu(std::span<const ExpectedEntry> table, const QStringList& shown)
{
    QStringList lines;
    bool separator_due = false;
    for (const ExpectedEntry& row : table) {
        const QString id = QString::fromLatin1(row.id);
        if (id == QLatin1String("-")) {
            separator_due = !lines.isEmpty();
            continue;
        }
        if (!shown.contains(id))
            continue;
        if (separator_due)
            lines << QStringLiteral("-");
        separator_due = false;
        lines << entry_line(id, QString::fromUtf8(row.label), false);
    }
    return lines;
}

// The same of a built menu.
inline QStringList menu_lines(const QList<MenuAction>& actions)
{
    QStringList lines;
    for (const MenuAction& action : actions)
        lines << entry_line(action.id, action.label, action.separator);
    return lines;
}

// The texts of a menu's lines, as a shown menu reads ("-" for a separator).
inline QStringList texts_of(const QStringList& lines)
{
    QStringList texts;
    for (const QString& line : lines)
        texts << (line == QLatin1String("-") ? line : line.section(QLatin1Char(' '), 1));
    return texts;
}

} // namespace velqa::clipboard::test
