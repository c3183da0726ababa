/*
 * Builds, translates and styles the context menus of text fields. A request runs from
 * install_text_context_menu through show_text_context_menu to build_text_context_menu, which takes
 * Qt's standard menu, puts translated texts on the entries it recognises and applies the theme.
 * The menu is made anew for each request, so it picks up the theme tokens of that moment.
 */
#include "ui/kit/menus.h"

#include "ui/i18n.h"
#include "ui/ui_theme_manager.h"

#include <QAction>
#include <QHash>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>

namespace velqa {
namespace {

// The same context is spelled out in each QT_TRANSLATE_NOOP below; change them together, or the
// lookup uses a context the strings were not marked under.
const char kMenuContext[] = "TextEditContextMenu";

// Maps an action's name to its English source text. QT_TRANSLATE_NOOP only marks the text; the
// translation happens when a menu is built.
const QHash<QString, const char*>& edit_entries()
{
    static const QHash<QString, const char*> entries = {
        {QStringLiteral("edit-undo"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Undo")},
        {QStringLiteral("edit-redo"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Redo")},
        {QStringLiteral("edit-cut"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Cut")},
        {QStringLiteral("edit-copy"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Copy")},
        {QStringLiteral("edit-paste"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Paste")},
        {QStringLiteral("edit-delete"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Delete")},
        {QStringLiteral("select-all"), QT_TRANSLATE_NOOP("TextEditContextMenu", "Select All")},
    };
    return entries;
}

// Qt 6.4 gives the standard entries no object names; there they are known by the platform's
// own (untranslated) text, without its mnemonic and shortcut.
const QHash<QString, QString>& entry_names_by_platform_text()
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("Undo"), QStringLiteral("edit-undo")},
        {QStringLiteral("Redo"), QStringLiteral("edit-redo")},
        {QStringLiteral("Cut"), QStringLiteral("edit-cut")},
        {QStringLiteral("Copy"), QStringLiteral("edit-copy")},
        {QStringLiteral("Paste"), QStringLiteral("edit-paste")},
        {QStringLiteral("Delete"), QStringLiteral("edit-delete")},
        {QStringLiteral("Select All"), QStringLiteral("select-all")},
    };
    return names;
}

QString entry_name(const QAction* action)
{
    if (!action->objectName().isEmpty())
        return action->objectName();
    // For example, "&Undo" followed by a tab and "Ctrl+Z" becomes "Undo" and gives "edit-undo". An
    // unknown text gives an empty name, which edit_entries does not hold, so the action is left as
    // it is.
    QString text = action->text().section(QLatin1Char('\t'), 0, 0);
    text.remove(QLatin1Char('&'));
    return entry_names_by_platform_text().value(text);
}

} // namespace

QString menu_style_sheet(const UIThemeTokens& t)
{
    // The disabled rule comes after the selected one and is equally specific, so a disabled entry
    // under the pointer keeps its disabled look.
    return QStringLiteral(
               "QMenu { color: %1; background-color: %2; border: 1px solid %3; border-radius: 6px; padding: 4px; }"
               "QMenu::item { color: %1; background-color: transparent; padding: 6px 28px 6px 26px; margin: 1px 0; }"
               "QMenu::item:selected { color: %1; background-color: %4; }"
               "QMenu::item:disabled { color: %5; background-color: transparent; }"
               "QMenu::separator { height: 1px; background-color: %6; margin: 4px 7px; }")
        .arg(t.text_primary, t.flyout_fill, t.control_stroke_secondary, t.flyout_item_hover, t.text_disabled,
             t.divider);
}

void style_menu(QMenu* menu, const UIThemeTokens& tokens)
{
    if (!menu)
        return;
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        // setStyle does not take ownership, so the menu is made the style's parent and the style
        // is destroyed with it.
        fusion->setParent(menu);
        menu->setStyle(fusion);
    }
    menu->setAttribute(Qt::WA_TranslucentBackground, false);
    menu->setAttribute(Qt::WA_StyledBackground, true);
    menu->setAutoFillBackground(true);
    menu->setPalette(make_palette(tokens));
    menu->setStyleSheet(menu_style_sheet(tokens));
}

void translate_text_edit_menu(QMenu* menu)
{
    if (!menu)
        return;
    const auto& entries = edit_entries();
    for (QAction* action : menu->actions()) {
        const auto found = entries.constFind(entry_name(action));
        if (found == entries.constEnd())
            continue;
        const QString present = action->text();
        const qsizetype tab = present.indexOf(QLatin1Char('\t'));
        QString text = tr(*found, kMenuContext);
        // The shortcut hint starts at the tab and is carried over untouched; only the part before
        // it is replaced, along with any mnemonic it had.
        if (tab >= 0)
            text += present.mid(tab);
        action->setText(text);
    }
}

QMenu* build_text_context_menu(QWidget* widget)
{
    QMenu* menu = nullptr;
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        menu = line->createStandardContextMenu();
    else if (auto* text = qobject_cast<QTextEdit*>(widget))
        menu = text->createStandardContextMenu();
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
        menu = plain->createStandardContextMenu();
    // A widget of another type gets an empty menu rather than null, so the caller can use the
    // result unchecked. The caller has to dispose of it.
    if (!menu)
        menu = new QMenu(widget);
    translate_text_edit_menu(menu);
    style_menu(menu, theme_tokens());
    return menu;
}

void show_text_context_menu(QWidget* widget, const QPoint& global_pos)
{
    QMenu* menu = build_text_context_menu(widget);
    // Blocks in a nested event loop until the menu closes; without the deleteLater after it, menus
    // would pile up on the widget.
    menu->exec(global_pos);
    menu->deleteLater();
}

void install_text_context_menu(QWidget* widget)
{
    if (!widget)
        return;
    // With this policy Qt emits customContextMenuRequested instead of calling the widget's
    // contextMenuEvent. Call this once per widget, since each call adds another connection and so
    // another menu per request.
    widget->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(widget, &QWidget::customContextMenuRequested, widget,
                     [widget](const QPoint& pos) { show_text_context_menu(widget, widget->mapToGlobal(pos)); });
}

} // namespace velqa
