#pragma once
// Keeping an imported map inside what the program can hold: a file of another version, edited by
// hand or made up may carry a number beyond any control's range or a name no list knows, and
// saved unchanged it would mean something else (a history limit past 32 bits reads as 0, "no
// limit"). Any thread.

#include <QHash>
#include <QStringList>
#include <QVariantMap>

namespace velqa::settings_transfer {

// For every key of the table in imported: a number setting is read by its row's range and rule
// (the key table's, which the reads and the controls take too: clamped to the range, or taken out
// where the rule gives the default), and a text setting of closed_names (storage path to the
// names it may take) outside its list is taken out, so the key's default applies. Paths outside
// the table are left as they are.
void keep_known_values(QVariantMap& imported, const QHash<QString, QStringList>& closed_names);

} // namespace velqa::settings_transfer
