#pragma once
// Matching functions with which shortcut handlers test events against the in-app bindings.
// GUI thread.

#include "input/inapp_binding_text.h"

#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QEvent;
class QInputEvent;
class QKeyEvent;
class QObject;

namespace velqa {

// The binding text of an in-app shortcut id; the settings store plugs in here
// (ToolSettingsManager::inapp_shortcut).
using InAppShortcutReader = std::function<QString(const QString& id)>;

// The key and middle-click bindings of the ids a window's commands read (command_key_ids), as the
// store holds them; a bare Escape or a text that names no key binds nothing.
QHash<QString, InAppKeyBinding> load_inapp_key_bindings(const QStringList& ids, const InAppShortcutReader& read);
QHash<QString, InAppMouseBinding> load_inapp_middle_click_bindings(const QStringList& ids,
                                                                   const InAppShortcutReader& read);
bool shortcut_matches(QInputEvent* event, const QString& id, const QHash<QString, InAppKeyBinding>& keys,
                      const QHash<QString, InAppMouseBinding>& middle_clicks);
bool mouse_binding_matches(const QString& binding_text, QInputEvent* event, const QString& token);
int event_key(const QEvent* event);
bool event_is_auto_repeat(const QEvent* event);
bool is_mouse_event(const QInputEvent* event);
// mode: the setting "inapp/inapp_cursor_move_mode" ("both", "wasd" or "arrows").
QHash<int, QPoint> cursor_move_keys(const QString& mode);
// Whether a key on its way to receiver belongs to the text field that has the focus. A text
// annotation being typed into keeps only the keys it takes: one it passes on (its view's parents
// receive it) goes to the window's keys, so Ctrl+S saves while a text is typed.
bool leave_key_to_text_input(const QKeyEvent* event, const QObject* receiver);

} // namespace velqa
