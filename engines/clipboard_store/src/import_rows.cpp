#include "import_rows.h"

#include "group_store.h"
#include "item_store.h"
#include "store_error.h"
#include "text_kind.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <unordered_map>

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kPrefix = "导入失败: ";
// Rows between two questions to the caller: often enough for a prompt stop and a moving bar,
// rarely enough to cost nothing.
constexpr std::uint64_t kRowsPerCheck = 512;

struct TargetGroup {
    std::int64_t id = 0;
    std::int64_t type = 0;
};

// The sub kind a group's rule reads for a text: "url", "path", "color" or none.
std::optional<std::string> rule_sub_kind(const std::string& content)
{
    const std::string kind = text_sub_kind(content, false);
    if (kind == "url" || kind == "path" || kind == "color") {
        return kind;
    }
    return std::string();
}

class Import {
  public:
    Import(Connection& db, bool at_top, const ImportStop& stop) : db_(db), at_top_(at_top), stop_(stop)
    {
        // Exact names; a later group of the same name replaces an earlier one.
        for (const GroupRecord& group : list_groups(db_)) {
            by_name_[group.name] = {group.id, group.group_type};
        }
    }

    // Walked from the end and each id put in front, so every group's list ends in file order.
    void add_all(const std::vector<ImportRow>& rows)
    {
        std::uint64_t done = 0;
        for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
            add(*row);
            if (++done % kRowsPerCheck == 0 && stop_ && stop_(done)) {
                refuse("import cancelled");
            }
        }
    }

    std::int64_t move_all()
    {
        std::int64_t count = 0;
        for (const auto& [group_id, ids] : ids_by_group_) {
            move_to_group(db_, std::vector<std::int64_t>(ids.begin(), ids.end()), group_id, at_top_);
            count += static_cast<std::int64_t>(ids.size());
        }
        return count;
    }

  private:
    void add(const ImportRow& row)
    {
        auto found = by_name_.find(row.group_name);
        if (found == by_name_.end()) {
            const std::int64_t created = create_group(db_, GroupDefinition{row.group_name, {}, {}, 0, {}});
            found = by_name_.emplace(row.group_name, TargetGroup{created, 0}).first;
        }
        // Asked before the add: a refused row must not leave its text in the history either.
        if (!group_type_accepts(found->second.type, std::string("text"), rule_sub_kind(row.content))) {
            return;
        }
        ItemRecord item = new_item_record(row.content, "text");
        item.title = row.title;
        const std::int64_t id = insert_or_refresh_item(db_, item);
        if (id == 0 || taken_.count(id) != 0) {
            return;
        }
        // The store answers an untitled text it already holds with that item; one that already
        // sits in a group stays there.
        if (id <= newest_ || newest_ == 0) {
            const std::optional<ItemRecord> existing = load_item(db_, id);
            if (existing && existing->group_id) {
                return;
            }
        }
        newest_ = std::max(newest_, id);
        taken_.insert(id);
        ids_by_group_[found->second.id].push_front(id);
    }

    Connection& db_;
    bool at_top_;
    const ImportStop& stop_;
    std::unordered_map<std::string, TargetGroup> by_name_;
    std::map<std::int64_t, std::deque<std::int64_t>> ids_by_group_;
    std::set<std::int64_t> taken_;
    std::int64_t newest_ = 0;
};

} // namespace

std::int64_t import_rows(Connection& db, const std::vector<ImportRow>& rows, bool at_top, const ImportStop& stop)
{
    Transaction transaction(db, kPrefix);
    Import import(db, at_top, stop);
    import.add_all(rows);
    const std::int64_t count = import.move_all();
    transaction.commit(kPrefix);
    return count;
}

} // namespace velqa::clipboard_store
