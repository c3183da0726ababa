#include "clipboard/history/controller_context.h"

#include "clipboard/clipboard_manager.h"

namespace velqa::clipboard {

namespace {

constexpr qint64 kFilterGroupType = 3;

} // namespace

ControllerContext::ControllerContext(ClipboardManager* store, ControllerFrame& frame)
    : store(store), frame(frame), rows(store)
{
}

std::optional<FilterRule> ControllerContext::current_filter_rule() const
{
    if (!view.group)
        return std::nullopt;
    for (const ClipboardGroup& group : store->groups()) {
        if (group.id == *view.group)
            return group.group_type == kFilterGroupType ? std::optional(group.filter_rule.value_or(FilterRule{}))
                                                        : std::nullopt;
    }
    return std::nullopt;
}

bool ControllerContext::follows_history_order() const
{
    return !view.group || current_filter_rule().has_value();
}

} // namespace velqa::clipboard
