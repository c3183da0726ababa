#include "import_source.h"

#include "store_error.h"

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kGatherFailed = "暂存导入行失败: ";

} // namespace

std::int64_t NamePlaces::next_place(std::string_view name)
{
    auto found = counts_.find(std::string(name));
    if (found == counts_.end()) {
        found = counts_.emplace(std::string(name), 0).first;
    }
    return found->second++;
}

std::int64_t NamePlaces::rows_of(const std::string& name) const
{
    const auto found = counts_.find(name);
    return found == counts_.end() ? 0 : found->second;
}

RowsInMemory::RowsInMemory(const std::vector<ImportRow>& rows) : rows_(rows)
{
    place_in_name_.reserve(rows.size());
    for (const ImportRow& row : rows) {
        place_in_name_.push_back(places_.next_place(row.group_name));
    }
}

void RowsInMemory::read(std::uint64_t first, std::uint64_t count, std::vector<SourcedRow>& out)
{
    out.clear();
    for (std::uint64_t at = first; at < first + count && at < rows_.size(); ++at) {
        const ImportRow& row = rows_[at];
        out.push_back({std::string(row.group_name), std::string(row.content),
                       row.title ? std::optional<std::string>(std::string(*row.title)) : std::nullopt,
                       place_in_name_[at]});
    }
}

GatheredRows::GatheredRows() : db_(std::make_unique<Connection>(std::string()))
{
    // Nobody else opens it: no locking, no journal to survive a crash (the file goes with the
    // process), and a cache of a few megabytes, beyond which the pages go to the file.
    db_->execute("PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                 "PRAGMA cache_size = -2048; PRAGMA temp_store = FILE; "
                 "CREATE TABLE backup_rows (serial INTEGER PRIMARY KEY, group_name TEXT NOT NULL, "
                 "content TEXT NOT NULL, title TEXT, place_in_name INTEGER NOT NULL);",
                 kGatherFailed);
}

void GatheredRows::add(const std::vector<ImportRow>& rows)
{
    if (rows.empty()) {
        return;
    }
    Transaction transaction(*db_, kGatherFailed);
    Statement write = db_->prepare("INSERT INTO backup_rows (serial, group_name, content, title, place_in_name) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5)",
                                   kGatherFailed);
    std::uint64_t serial = size_;
    for (const ImportRow& row : rows) {
        write.bind(1, static_cast<std::int64_t>(serial)).bind(2, row.group_name).bind(3, row.content);
        if (row.title) {
            write.bind(4, *row.title);
        } else {
            write.bind_null(4);
        }
        write.bind(5, places_.next_place(row.group_name));
        write.run(kGatherFailed);
        ++serial;
    }
    transaction.commit(kGatherFailed);
    size_ = serial;
}

void GatheredRows::clear()
{
    db_->execute("DELETE FROM backup_rows;", kGatherFailed);
    size_ = 0;
    places_.clear();
}

void GatheredRows::read(std::uint64_t first, std::uint64_t count, std::vector<SourcedRow>& out)
{
    out.clear();
    Statement query = db_->prepare("SELECT group_name, content, title, place_in_name FROM backup_rows "
                                   "WHERE serial >= ?1 AND serial < ?2 ORDER BY serial",
                                   kGatherFailed);
    query.bind(1, static_cast<std::int64_t>(first)).bind(2, static_cast<std::int64_t>(first + count));
    while (query.step(kGatherFailed)) {
        out.push_back({query.text(0, kGatherFailed), query.text(1, kGatherFailed),
                       query.optional_text(2, kGatherFailed), query.integer(3, kGatherFailed)});
    }
    if (out.size() != count) {
        throw StoreError(std::string(kGatherFailed) + "rows missing");
    }
}

bool TakenIds::contains(std::int64_t id) const
{
    if (id < 0) {
        return false;
    }
    const auto word = static_cast<std::uint64_t>(id) / 64;
    return word < bits_.size() && (bits_[word] >> (static_cast<std::uint64_t>(id) % 64) & 1U) != 0;
}

void TakenIds::insert(std::int64_t id)
{
    if (id < 0) {
        return;
    }
    const auto word = static_cast<std::uint64_t>(id) / 64;
    if (word >= bits_.size()) {
        bits_.resize(word + 1 + word / 2);
    }
    bits_[word] |= std::uint64_t{1} << (static_cast<std::uint64_t>(id) % 64);
}

} // namespace velqa::clipboard_store
