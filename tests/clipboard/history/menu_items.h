#pragma once
// Items for the menu tests: an id, a stored kind ("text", "image", "file"), a sub-kind and content.
#include "clipboard/clipboard_item.h"

namespace velqa::clipboard::test {

inline ClipboardItem menu_item(qint64 id, const char* type, const char* sub_kind = "", const QString& content = "x")
{
    ClipboardItem item;
    item.id = id;
    set_stored_content_type(item, QLatin1String(type));
    item.sub_kind = QLatin1String(sub_kind);
    item.content = content;
    return item;
}

} // namespace velqa::clipboard::test
