/*
 * Holds the shared table of page builders and spells out the navigation list. The two are linked
 * by page number alone: an entry's number is the index of its builder's slot.
 */
#include "settings_dialog/settings_page_table.h"

#include <QtGlobal>

namespace velqa {

PageBuilderTable& settings_page_builders()
{
    // Created at the first call, so code that installs builders may run before or after other
    // static setup. Each slot starts as an empty function, which callers must test before calling.
    static PageBuilderTable table;
    return table;
}

std::vector<NavigationEntry> settings_navigation_entries()
{
    // The number in each row is the page slot, not the place in the list: "mouse" comes second but
    // opens slot 10. Renumbering a row therefore opens another page, while moving it only changes
    // the order shown. Slots 7 and 9 have no row. Titles are only marked for translation here and
    // stay in the source language until looked up.
    return {
        {QStringLiteral("shortcuts"), QStringLiteral("热键.svg"), QT_TRANSLATE_NOOP("SettingsDialog", "Shortcuts"), 0,
         false},
        {QStringLiteral("mouse"), QStringLiteral("鼠标线框.svg"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Mouse Shortcuts"), 10, false},
        {QStringLiteral("capture"), FluentIcon::Camera, QT_TRANSLATE_NOOP("SettingsDialog", "Screenshot"), 1, false},
        {QStringLiteral("pin"), FluentIcon::Pin, QT_TRANSLATE_NOOP("SettingsDialog", "Pin"), 11, false},
        {QStringLiteral("screen_annotation"), QStringLiteral("画笔.svg"),
         QT_TRANSLATE_NOOP("SettingsDialog", "Screen Annotation"), 12, false},
        {QStringLiteral("clipboard"), FluentIcon::Paste, QT_TRANSLATE_NOOP("SettingsDialog", "Clipboard"), 2, false},
        {QStringLiteral("translation"), FluentIcon::Language, QT_TRANSLATE_NOOP("SettingsDialog", "Translation"), 4,
         false},
        {QStringLiteral("appearance"), FluentIcon::Brush, QT_TRANSLATE_NOOP("SettingsDialog", "Interface"), 3, false},
        {QStringLiteral("log"), FluentIcon::History, QT_TRANSLATE_NOOP("SettingsDialog", "Log"), 5, false},
        {QStringLiteral("other"), FluentIcon::Application, QT_TRANSLATE_NOOP("SettingsDialog", "Other"), 6, false},
        {QStringLiteral("about"), FluentIcon::Info, QT_TRANSLATE_NOOP("SettingsDialog", "About"), 8, true},
    };
}

} // namespace velqa
