#include "paste_updates.h"

#include "item_store.h"

#include <algorithm>
#include <utility>

namespace velqa::clipboard_store {

void increment_paste_count(Connection& db, std::int64_t id)
{
    Statement update = db.prepare("UPDATE clipboard SET paste_count = paste_count + 1, updated_at = ?1 WHERE id = ?2 "
                                  "RETURNING paste_count",
                                  "更新粘贴次数失败: ");
    update.bind(1, unix_now()).bind(2, id);
    update.run("更新粘贴次数失败: ");
}

void move_item_to_top(Connection& db, std::int64_t id)
{
    Statement update = db.prepare("UPDATE clipboard SET item_order = "
                                  "(SELECT COALESCE(MAX(item_order), 0) + 1000 FROM clipboard)"
                                  ", updated_at = ? WHERE id = ?",
                                  "移到最前失败: ");
    update.bind(1, unix_now()).bind(2, id);
    update.run("移到最前失败: ");
}

void move_items_to_top(Connection& db, const std::vector<std::int64_t>& ids)
{
    constexpr std::string_view prefix = "移到最前失败: ";
    Transaction transaction(db, prefix);
    std::vector<std::pair<std::int64_t, std::int64_t>> orders;
    for (const std::int64_t id : ids) {
        Statement read = db.prepare("SELECT item_order FROM clipboard WHERE id = ?", prefix);
        read.bind(1, id);
        if (read.step(prefix)) {
            orders.emplace_back(read.integer(0, prefix), id);
        }
    }
    std::sort(orders.begin(), orders.end());
    Statement top = db.prepare("SELECT COALESCE(MAX(item_order), 0) FROM clipboard", prefix);
    top.step(prefix);
    const std::int64_t largest = top.integer(0, prefix);
    const std::int64_t now = unix_now();
    for (std::size_t k = 0; k < orders.size(); ++k) {
        Statement update = db.prepare("UPDATE clipboard SET item_order = ?, updated_at = ? WHERE id = ?", prefix);
        update.bind(1, largest + 1000 * static_cast<std::int64_t>(k + 1)).bind(2, now).bind(3, orders[k].second);
        update.run(prefix);
    }
    transaction.commit(prefix);
}

} // namespace velqa::clipboard_store
