/*
 * Keeps the fixed table of content kinds, keyed by string, with an optional label and an emoji for
 * each. Lookups scan the table in order and hand out pointers into it, so callers share its rows
 * and must not delete them.
 */
#include "clipboard/kind_info.h"

namespace velqa::clipboard {

// The match is exact, and any name outside the three listed kinds, an empty or differently cased
// one included, becomes Other.
ContentKind content_kind_from_name(QStringView name)
{
    for (const ContentKind kind : {ContentKind::Text, ContentKind::Image, ContentKind::File}) {
        if (content_kind_key(kind) == name) {
            return kind;
        }
    }
    return ContentKind::Other;
}

const QList<KindInfo>& kind_infos()
{
    // Built on the first call and const from then on, which keeps pointers to its rows valid until
    // the program's static objects are destroyed. A null label keeps a row out of labelled_kinds,
    // though find_kind_info still finds it.
    static const QList<KindInfo> table = {
        {content_kind_name(ContentKind::Text), "Text", QStringLiteral("\U0001F4DD")},
        {QString::fromUtf16(kSubKindUrl), "Link", QStringLiteral("\U0001F517")},
        {QString::fromUtf16(kSubKindColor), "Color", QStringLiteral("\U0001F3A8")},
        {QString::fromUtf16(kSubKindPath), "Path", QStringLiteral("\U0001F4C2")},
        {content_kind_name(ContentKind::Image), "Image", QStringLiteral("\U0001F5BC\uFE0F")},
        {content_kind_name(ContentKind::File), "File", QStringLiteral("\U0001F4C4")},
        {QStringLiteral("file:image"), nullptr, QStringLiteral("\U0001F5BC\uFE0F")},
        {QStringLiteral("file:spreadsheet"), nullptr, QStringLiteral("\U0001F4CA")},
        {QStringLiteral("file:document"), nullptr, QStringLiteral("\U0001F4C4")},
        {QStringLiteral("file:presentation"), nullptr, QStringLiteral("\U0001F4FD\uFE0F")},
        {QStringLiteral("file:pdf"), nullptr, QStringLiteral("\U0001F4D5")},
        {QStringLiteral("file:markdown"), nullptr, QStringLiteral("\U0001F4DD")},
        {QStringLiteral("file:text"), nullptr, QStringLiteral("\U0001F4C4")},
        {QStringLiteral("file:archive"), nullptr, QStringLiteral("\U0001F5DC\uFE0F")},
        {QStringLiteral("file:audio"), nullptr, QStringLiteral("\U0001F3B5")},
        {QStringLiteral("file:video"), nullptr, QStringLiteral("\U0001F3AC")},
        {QStringLiteral("file:folder"), nullptr, QStringLiteral("\U0001F4C1")},
    };
    return table;
}

// Gives null for an unknown key, so callers have to check before use.
const KindInfo* find_kind_info(const QString& key)
{
    for (const KindInfo& info : kind_infos()) {
        if (info.key == key) {
            return &info;
        }
    }
    return nullptr;
}

// Keeps table order, so moving rows in the table reorders this list: Text, Link, Color, Path,
// Image, File.
QList<const KindInfo*> labelled_kinds()
{
    QList<const KindInfo*> rows;
    for (const KindInfo& info : kind_infos()) {
        if (info.label) {
            rows.append(&info);
        }
    }
    return rows;
}

} // namespace velqa::clipboard
