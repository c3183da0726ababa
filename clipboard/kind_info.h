#pragma once
// The kinds of clipboard content with their names and emoji, one table for every window: a
// content type, a text sub kind, or "file:" and a file class. The first six rows are the kinds a
// filter group can select.

#include <QList>
#include <QString>
#include <QStringView>

namespace velqa::clipboard {

// What an item holds, as the code compares it. The store keeps it as the name below; the listener
// may name other kinds, which read as Other.
enum class ContentKind { Text, Image, File, Other };

// The name the store and the export files keep for a kind; empty for Other. These names are
// stored: changing one orphans every item kept under it.
constexpr QStringView content_kind_key(ContentKind kind)
{
    switch (kind) {
    case ContentKind::Text:
        return u"text";
    case ContentKind::Image:
        return u"image";
    case ContentKind::File:
        return u"file";
    case ContentKind::Other:
        break;
    }
    return {};
}
inline QString content_kind_name(ContentKind kind)
{
    return content_kind_key(kind).toString();
}
// The kind a stored name names, exactly and case-sensitively; Other for any other name.
ContentKind content_kind_from_name(QStringView name);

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
