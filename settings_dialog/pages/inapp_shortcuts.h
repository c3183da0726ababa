// The in-app shortcut sections of the hotkey page, built by walking the windows' commands: a
// group per window with one editor per key row and the choice of a key set where a row offers
// one (the nudge and direct pick keys), the conflicts within a window's scope, and the warning on
// a key that a global hotkey takes first. GUI thread only.
#pragma once

#include "input/command.h"
#include "settings/setting_keys.h"
#include "ui/kit/fluent_icon.h"

#include <QSet>
#include <QString>

#include <vector>

class QVBoxLayout;
class QWidget;

namespace velqa {

class InAppKeyEdit;
class SettingCardGroup;
class PageContext;
struct PageFrame;

// The page's groups with their rows, gathered once from the windows' commands.
const std::vector<ShortcutGroupRows>& inapp_shortcut_groups();
// The page's label of an in-app shortcut id, translated; the id itself for an unknown id.
QString inapp_key_label(const QString& id);
// The page's icon of a key; none for a key the page does not show.
IconArg inapp_key_icon(SettingKeyId key);

// A row of the hotkey and mouse pages: icon, title and the editor on the right.
QWidget* make_key_row_card(SettingCardGroup* group, const IconArg& icon, const QString& title, QWidget* editor);

// Adds the four sections with their editors registered in the dialog, and connects them.
void add_inapp_sections(PageContext* context, PageFrame& frame);

InAppKeyEdit* inapp_key_edit(const PageContext* context, const QString& id);
// The window scope of an in-app editor: "screenshot", "pin" or "clipboard"; empty when unknown.
QString inapp_key_scope(const PageContext* context, const QString& id);
void check_inapp_key_conflict(PageContext* context, const QString& id, const QString& text);
QSet<QString> global_hotkey_texts(const PageContext* context);
void refresh_inapp_global_warnings(PageContext* context);

// The pick character of a binding ("a", "shift+7"), or empty.
QString pick_key_of(const QString& text);
void check_pick_key_conflict(PageContext* context, const QString& id, const QString& text, const QString& stored);
void on_pick_mode_changed(PageContext* context);
void set_pick_mode(PageContext* context, const QString& mode);

} // namespace velqa
