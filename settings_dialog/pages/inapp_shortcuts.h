// The in-app shortcut sections of the hotkey page: every window's keys with one editor per row,
// the conflicts within a window's scope, the warning on a key that a global hotkey takes first,
// and the nudge and direct pick key sets. GUI thread only.
#pragma once

#include "ui/kit/fluent_icon.h"

#include <QSet>
#include <QString>

class QVBoxLayout;
class QWidget;

namespace velqa {

class InAppKeyEdit;
class SettingCardGroup;
class PageContext;
struct PageFrame;

// The label of an in-app shortcut id, translated; the id itself for an unknown id.
QString inapp_key_label(const QString& id);
IconArg inapp_key_icon(const QString& id);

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
void check_pick_key_conflict(PageContext* context, const QString& id, const QString& text);
void on_pick_mode_changed(PageContext* context);
void set_pick_mode(PageContext* context, const QString& mode);

} // namespace velqa
