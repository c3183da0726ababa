#include "input/shortcut_matching.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace velqa {
namespace {

constexpr int kShortcutMatchingNoKey = 0x1FFFFFF;

bool is_return_or_enter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

QHash<QString, InAppKeyBinding> load_inapp_key_bindings(const QStringList& ids, const InAppShortcutReader& read)
{
    QHash<QString, InAppKeyBinding> table;
    for (const QString& id : ids) {
        const auto binding = parse_inapp_key(read(id));
        if (binding && binding->key != Qt::Key_Escape)
            table.insert(id, *binding);
    }
    return table;
}

QHash<QString, InAppMouseBinding> load_inapp_middle_click_bindings(const QStringList& ids,
                                                                   const InAppShortcutReader& read)
{
    QHash<QString, InAppMouseBinding> table;
    for (const QString& id : ids) {
        if (const auto binding = middle_click_binding(read(id)))
            table.insert(id, *binding);
    }
    return table;
}

int event_key(const QEvent* event)
{
    if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return static_cast<const QKeyEvent*>(event)->key();
    return kShortcutMatchingNoKey;
}

bool event_is_auto_repeat(const QEvent* event)
{
    if (event && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease))
        return static_cast<const QKeyEvent*>(event)->isAutoRepeat();
    return false;
}

bool is_mouse_event(const QInputEvent* event)
{
    return dynamic_cast<const QMouseEvent*>(event) != nullptr;
}

bool shortcut_matches(QInputEvent* event, const QString& id, const QHash<QString, InAppKeyBinding>& keys,
                      const QHash<QString, InAppMouseBinding>& middle_clicks)
{
    if (!event)
        return false;
    if (is_mouse_event(event)) {
        const auto it = middle_clicks.constFind(id);
        if (it == middle_clicks.constEnd())
            return false;
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        return it->button == int(mouse->button()) && it->modifiers == int(mouse->modifiers());
    }
    const auto it = keys.constFind(id);
    if (it == keys.constEnd())
        return false;
    const int key = event_key(event);
    const bool same_key = it->key == key || (is_return_or_enter(it->key) && is_return_or_enter(key));
    const int modifiers = int(event->modifiers() & ~Qt::KeypadModifier);
    return same_key && it->modifiers == modifiers;
}

bool mouse_binding_matches(const QString& binding_text, QInputEvent* event, const QString& token)
{
    if (binding_text.isEmpty() || !event)
        return false;
    const ParsedBinding parsed = parse_binding_text(binding_text);
    return parsed.tokens == QStringList{token} && parsed.modifiers == int(event->modifiers());
}

QHash<int, QPoint> cursor_move_keys(const QString& mode)
{
    QHash<int, QPoint> keys;
    if (mode == QLatin1String("both") || mode == QLatin1String("wasd")) {
        keys.insert(Qt::Key_W, {0, -1});
        keys.insert(Qt::Key_S, {0, 1});
        keys.insert(Qt::Key_A, {-1, 0});
        keys.insert(Qt::Key_D, {1, 0});
    }
    if (mode == QLatin1String("both") || mode == QLatin1String("arrows")) {
        keys.insert(Qt::Key_Up, {0, -1});
        keys.insert(Qt::Key_Down, {0, 1});
        keys.insert(Qt::Key_Left, {-1, 0});
        keys.insert(Qt::Key_Right, {1, 0});
    }
    return keys;
}

bool leave_key_to_text_input(const QKeyEvent* event, const QObject* receiver)
{
    static const QSet<int> offered_keys = [] {
        QSet<int> keys = {Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Backtab};
        for (int f = Qt::Key_F1; f <= Qt::Key_F12; ++f)
            keys.insert(f);
        return keys;
    }();
    if (offered_keys.contains(event_key(event)))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (qobject_cast<QLineEdit*>(focus) || qobject_cast<QTextEdit*>(focus) || qobject_cast<QPlainTextEdit*>(focus) ||
        qobject_cast<QAbstractSpinBox*>(focus))
        return true;
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->isEditable())
        return true;
    auto* view = qobject_cast<QGraphicsView*>(focus);
    if (view && view == receiver && view->scene()) {
        auto* item = dynamic_cast<QGraphicsTextItem*>(view->scene()->focusItem());
        if (item && item->hasFocus() && (int(item->textInteractionFlags()) & 0x13) != 0)
            return true;
    }
    return false;
}

} // namespace velqa
