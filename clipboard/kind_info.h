#pragma once
// The kinds of clipboard content with their names and emoji, one table for every window: a
// content type, a text sub kind, or "file:" and a file class. The first six rows are the kinds a
// filter group can select.

#include <QList>
#include <QString>

namespace velqa::clipboard {

// The sub kinds of text items that the clipboard code compares against.
inline constexpr char16_t kSubKindUrl[] = u"url";
inline constexpr char16_t kSubKindColor[] = u"color";
inline constexpr char16_t kSubKindPath[] = u"path";

struct KindInfo {
    QString key;
    const char* label; // untranslated source text, or null; callers translate in their own context
    QString icon;
};

// Built once on first use, unchanged until exit; the pointers below stay valid as long.
const QList<KindInfo>& kind_infos();
// The row whose key equals key exactly (case-sensitive), or null.
const KindInfo* find_kind_info(const QString& key);
// The rows with a label, in table order.
QList<const KindInfo*> labelled_kinds();

} // namespace velqa::clipboard
