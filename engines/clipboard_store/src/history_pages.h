// Pages of the history and of groups, narrowed by search, filter rule and creation time, and
// the count of items per source application.
#pragma once

#include "filter_rule.h"
#include "item_store.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace velqa::clipboard_store {

struct PageRequest {
    std::int64_t offset = 0;
    std::int64_t limit = 0;
    std::optional<std::string> search;
    FilterRule rule;
    std::optional<std::int64_t> lower;
    std::optional<std::int64_t> upper;
    // Above 0: the items are read as list rows, a text's content and HTML only by their first
    // shown_text code points (the rest never leaves the file), a record so cut marked content_cut.
    std::int64_t shown_text = 0;
    // Leaves out the items an unfinished import had made, while their removal runs.
    bool outside_unfinished_import = false;
};

// The whole history (or only the ungrouped part), pinned first, then newest first.
std::vector<ItemRecord> history_page(Connection& db, const PageRequest& request, bool hide_grouped);
// The items of one group, pinned first, then by the group's own order.
std::vector<ItemRecord> group_search_page(Connection& db, std::int64_t group_id, const PageRequest& request);
// A group's items (or, without a group, the ungrouped ones oldest first) without narrowing.
std::vector<ItemRecord> group_page(Connection& db, std::optional<std::int64_t> group_id, std::int64_t offset,
                                   std::int64_t limit, bool outside_unfinished_import = false);

// The ids of group_page's items, in its order, at most limit.
std::vector<std::int64_t> group_item_ids(Connection& db, std::optional<std::int64_t> group_id, std::int64_t limit,
                                         bool outside_unfinished_import = false);
// How many items group_page holds over all its pages.
std::int64_t group_item_count(Connection& db, std::optional<std::int64_t> group_id,
                              bool outside_unfinished_import = false);
// The items of these ids in the order given, as rows when shown_text is above 0 (as a page's);
// an id no item has is left out.
std::vector<ItemRecord> items_by_ids(Connection& db, std::span<const std::int64_t> ids, std::int64_t shown_text,
                                     bool outside_unfinished_import = false);

// (application, item count), by count descending; the program's own processes as "velqa".
std::vector<std::pair<std::string, std::int64_t>> source_apps(Connection& db);

} // namespace velqa::clipboard_store
