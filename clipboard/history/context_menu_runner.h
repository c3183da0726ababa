#pragma once
// Shows a menu described as data and runs the function bound to the chosen entry's id: made for
// one menu with the owner's style sheet, label translation and handlers, run once, dropped.
// GUI thread; the chosen handler runs inside exec.

#include "clipboard/history/menu_action.h"

#include <QHash>
#include <QList>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

class QMenu;
class QWidget;

namespace velqa::clipboard {

class ContextMenuRunner {
  public:
    using Handler = std::function<void()>;
    using HandlerTable = std::shared_ptr<const QHash<QString, Handler>>;
    // For families of ids built from a prefix and a value ("move_to_group_%1"); an empty
    // function when it does not know the id.
    using Resolver = std::function<Handler(const QString& id)>;

    ContextMenuRunner(QWidget* parent, QString style_sheet, std::function<QString(const QString&)> translate_label,
                      HandlerTable handlers, QList<Resolver> resolvers);

    // Shows the menu at pos (in widget's coordinates) and returns when it closes; an empty list
    // shows nothing.
    void exec(QWidget* widget, QPoint pos, const QList<MenuAction>& actions) const;
    void populate(QMenu* menu, const QList<MenuAction>& actions) const;
    Handler resolve_handler(const QString& id) const;

  private:
    QWidget* parent_;
    QString style_sheet_;
    std::function<QString(const QString&)> translate_label_;
    HandlerTable handlers_;
    QList<Resolver> resolvers_;
};

} // namespace velqa::clipboard
