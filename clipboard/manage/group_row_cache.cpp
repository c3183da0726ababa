#include "clipboard/manage/group_row_cache.h"

#include "clipboard/clipboard_manager.h"
#include "clipboard/file_content_json.h"
#include "clipboard/item_display.h"

#include <algorithm>

namespace velqa::clipboard {

namespace {

// A read takes a few screenfuls around the row asked for, most of them below it: a list is
// mostly scrolled down.
constexpr qsizetype kRowsAbove = 32;
constexpr qsizetype kRowsBelow = 224;
// Past this many held records (a long scroll) the held ones are dropped and read again as needed.
constexpr qsizetype kMostHeld = 4096;

} // namespace

GroupRowCache::GroupRowCache(ClipboardManager* store, QList<qint64> ids) : store_(store), ids_(std::move(ids)) {}

const ClipboardItem* GroupRowCache::row(qint64 id, qsizetype position)
{
    if (const auto found = rows_.constFind(id); found != rows_.constEnd())
        return &*found;
    if (missing_.contains(id))
        return nullptr;
    // A row moved in the list since it was filled stands elsewhere than its hint says.
    if (position < 0 || position >= ids_.size() || ids_[position] != id)
        position = ids_.indexOf(id);
    if (position < 0)
        return nullptr;
    if (!all_loaded_ && rows_.size() >= kMostHeld)
        rows_.clear();
    const qsizetype first = std::max<qsizetype>(0, position - kRowsAbove);
    const qsizetype end = std::min(ids_.size(), position + kRowsBelow);
    QList<qint64> wanted;
    for (qsizetype k = first; k < end; ++k) {
        if (!rows_.contains(ids_[k]))
            wanted << ids_[k];
    }
    load(wanted);
    const auto found = rows_.constFind(id);
    return found == rows_.constEnd() ? nullptr : &*found;
}

QString GroupRowCache::search_text(qint64 id, qsizetype position)
{
    const ClipboardItem* held = row(id, position);
    if (!held)
        return {};
    std::optional<ClipboardItem> whole;
    if (held->content_cut)
        whole = store_->item(id);
    const ClipboardItem& item = whole ? *whole : *held;
    return item.content_type == ContentKind::File ? first_file_path(item.content) : item.content;
}

void GroupRowCache::load_all()
{
    if (all_loaded_)
        return;
    QList<qint64> wanted;
    for (const qint64 id : ids_) {
        if (!rows_.contains(id) && !missing_.contains(id))
            wanted << id;
    }
    load(wanted);
    all_loaded_ = true;
}

void GroupRowCache::load(const QList<qint64>& wanted)
{
    if (wanted.isEmpty())
        return;
    for (ClipboardItem& item : store_->item_rows(wanted, kRowTextLength)) {
        const qint64 id = item.id;
        rows_.insert(id, std::move(item));
    }
    // An id the read did not give is an item deleted since the list was filled.
    for (const qint64 id : wanted) {
        if (!rows_.contains(id))
            missing_.insert(id, true);
    }
}

} // namespace velqa::clipboard
