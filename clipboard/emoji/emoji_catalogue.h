#pragma once
// The read-only emoji catalogue of the emoji page and the group icon picker: the groups in
// display order, one name table per interface language (display name and search keywords), the
// search over those tables and one representative emoji per group. Each file is read once per
// process and kept. GUI thread.

#include <QHash>
#include <QString>
#include <QStringList>

namespace velqa::clipboard {

struct EmojiGroups {
    QStringList order;                  // group names in display order
    QHash<QString, QStringList> groups; // group name -> its emoji in file order
};

// Emoji -> "display name|keyword|keyword…".
using EmojiNameTable = QHash<QString, QString>;

// Empty when the group file cannot be read; then the next call tries again.
EmojiGroups load_emoji_groups();
// Every emoji of the groups, group after group in display order.
QStringList emoji_in_order(const EmojiGroups& groups);
// The table of a language code ("zh", "zh_TW", "en", "ja", "ko"); an empty one, kept for the
// process, when the code has no file. The reference stays valid to the end of the process.
const EmojiNameTable& emoji_name_table(const QString& language_code);
QString emoji_display_name(const EmojiNameTable& table, const QString& emoji);
// The emoji of pool that match every blank-separated token of query, in pool order. A token that
// starts with a digit or a Latin, Cyrillic or Hangul letter must start a word.
QStringList filter_emoji(const QStringList& pool, const QString& query, const QList<const EmojiNameTable*>& tables);
// One emoji standing for a catalogue group; "📁" for any other name.
QString group_icon_emoji(const QString& group_name);

} // namespace velqa::clipboard
