/*
 * Answers yes-or-no questions from an item's content type, its sub kind and, where files matter,
 * the disk. The compound checks build on the simpler ones, and no answer is cached, so it can
 * change when a file appears or vanishes.
 */
#include "clipboard/item_predicates.h"

#include "clipboard/item_display.h"

#include <QFileInfo>

namespace velqa::clipboard {

bool is_text_item(const ClipboardItem& item)
{
    return item.content_type == ContentKind::Text;
}

bool is_file_item(const ClipboardItem& item)
{
    return item.content_type == ContentKind::File;
}

bool is_path_text_item(const ClipboardItem& item)
{
    return is_text_item(item) && item.sub_kind == QLatin1String("path");
}

bool has_available_file(const ClipboardItem& item)
{
    for (const QString& path : item_file_paths(item)) {
        if (path.isEmpty())
            continue;
        // A path starting with two backslashes counts without a disk query, which could stall on
        // an unreachable host.
        if (path.startsWith(QLatin1String("\\\\")) || QFileInfo::exists(path))
            return true;
    }
    return false;
}

bool can_pin_item(const ClipboardItem& item)
{
    if (is_file_item(item))
        return has_available_file(item);
    return is_text_item(item) || item.content_type == ContentKind::Image;
}

bool item_refers_to_files(const ClipboardItem& item)
{
    if (is_file_item(item))
        return true;
    return is_path_text_item(item) && has_available_file(item);
}

} // namespace velqa::clipboard
