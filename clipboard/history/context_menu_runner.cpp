#include "clipboard/history/context_menu_runner.h"

#include <QMenu>
#include <QWidget>

namespace velqa::clipboard {

ContextMenuRunner::ContextMenuRunner(QWidget* parent, QString style_sheet,
                                     std::function<QString(const QString&)> translate_label, HandlerTable handlers,
                                     QList<Resolver> resolvers)
    : parent_(parent), style_sheet_(std::move(style_sheet)), translate_label_(std::move(translate_label)),
      handlers_(std::move(handlers)), resolvers_(std::move(resolvers))
{
}

void ContextMenuRunner::exec(QWidget* widget, QPoint pos, const QList<MenuAction>& actions) const
{
    if (actions.isEmpty())
        return;
    QMenu menu(parent_);
    menu.setStyleSheet(style_sheet_);
    populate(&menu, actions);
    menu.exec(widget ? widget->mapToGlobal(pos) : pos);
}

void ContextMenuRunner::populate(QMenu* menu, const QList<MenuAction>& actions) const
{
    for (const MenuAction& action : actions) {
        if (action.separator) {
            menu->addSeparator();
            continue;
        }
        const QString text = action.translate && translate_label_ ? translate_label_(action.label) : action.label;
        if (!action.children.isEmpty()) {
            QMenu* submenu = menu->addMenu(text);
            submenu->setStyleSheet(style_sheet_);
            populate(submenu, action.children);
            submenu->menuAction()->setEnabled(action.enabled);
            continue;
        }
        QAction* item = menu->addAction(text);
        item->setEnabled(action.enabled);
        if (action.checkable) {
            item->setCheckable(true);
            item->setChecked(action.checked);
        }
        if (Handler handler = resolve_handler(action.id))
            QObject::connect(item, &QAction::triggered, [handler = std::move(handler)](bool) { handler(); });
    }
}

ContextMenuRunner::Handler ContextMenuRunner::resolve_handler(const QString& id) const
{
    if (handlers_) {
        const auto it = handlers_->constFind(id);
        if (it != handlers_->constEnd() && *it)
            return *it;
    }
    for (const Resolver& resolver : resolvers_)
        if (Handler handler = resolver(id))
            return handler;
    return {};
}

} // namespace velqa::clipboard
