#include "clipboard/history/page_query.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/item_display.h"

namespace velqa::clipboard {

bool PageQuery::operator==(const PageQuery& other) const
{
    return offset == other.offset && limit == other.limit && search == other.search && rule.kind == other.rule.kind &&
           rule.app == other.rule.app && from == other.from && to == other.to && group == other.group &&
           hide_grouped == other.hide_grouped;
}

QList<ClipboardItem> read_page(ClipboardManager& manager, const PageQuery& query, const ReadCancel* cancel)
{
    if (query.group)
        return manager.search_group_items(*query.group, query.offset, query.limit, query.search, query.rule, query.from,
                                          query.to, kRowTextLength, cancel);
    return manager.history_page(query.offset, query.limit, query.search, query.rule, query.from, query.to,
                                query.hide_grouped, kRowTextLength, cancel);
}

} // namespace velqa::clipboard
