#include "import_rows.h"

#include "engine_utf8.hpp"

#include "group_store.h"
#include "item_store.h"
#include "store_error.h"
#include "text_kind.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

namespace velqa::clipboard_store {

namespace {

constexpr std::string_view kPrefix = "导入失败: ";
constexpr std::int64_t kImportKeyStep = 1000;
// The pause after a step that someone waited for. A caller making several calls in a row (the
// history window being shown reads its first page, its groups, its counts) would otherwise wait
// a whole step again for each call after the first; on a single file, where the reads share the
// store's lock, that made the window take three times as long to show.
constexpr std::chrono::milliseconds kGiveWay{10};

struct TargetGroup {
    std::int64_t id = 0;
    std::int64_t type = 0;
};

// The sub kind a group's rule reads for a text: "url", "path", "color" or none.
std::string rule_sub_kind(const std::string& kind)
{
    return kind == "url" || kind == "path" || kind == "color" ? kind : std::string();
}

void bind_title(Statement& statement, int index, const std::optional<std::string_view>& title)
{
    if (title) {
        statement.bind(index, *title);
    } else {
        statement.bind_null(index);
    }
}

ImportAnswer answer_of(const ImportAsk& ask, bool removing, std::uint64_t done, std::uint64_t total)
{
    return ask ? ask(removing, done, total) : ImportAnswer::go_on;
}

void give_way(SharedDatabase& database)
{
    if (database.lock.take_waited()) {
        std::this_thread::sleep_for(kGiveWay);
    }
}

// The item a row comes to be, as the row's twin lookup found it.
enum class TwinKind {
    none,      // no item holds the row's text: a new one is made
    present,   // an item of the row's group holds it as the row does: the row is that item, untouched
    repeated,  // an untitled text this import has already placed in the row's group: given twice
    taken_over // the history's untitled item of the text, loose or in another group: it moves in
};

struct Twin {
    TwinKind kind = TwinKind::none;
    std::int64_t id = 0;
};

class Import {
  public:
    Import(ImportSource& rows, bool at_top) : rows_(rows), at_top_(at_top), left_(rows.size()) {}

    bool done() const { return left_ == 0; }
    std::uint64_t rows_done() const { return rows_.size() - left_; }
    const ImportCounts& counts() const { return counts_; }

    // One step in its own transaction. Walked from the end, so that of a text given twice the
    // last row places it; the last step also ends the import, in the same transaction.
    void step(Connection& db, const StepBudget& budget)
    {
        Transaction transaction(db, kPrefix);
        // Read again at each step: the user may have made, renamed or deleted groups between two.
        by_name_.clear();
        for (const GroupRecord& group : list_groups(db)) {
            by_name_[group.name] = {group.id, group.group_type}; // a later group of a name wins
        }
        // The lock is held for the whole step: the order keys of its rows are counted on from the
        // highest one once, rather than looked up again for each row.
        {
            Statement highest = db.prepare("SELECT COALESCE(MAX(item_order), 0) FROM clipboard", kPrefix);
            highest.step(kPrefix);
            next_item_order_ = highest.integer(0, kPrefix) + kImportKeyStep;
        }
        now_ = unix_now();
        // The step's rows read beforehand where they are at hand: its time is the store's work.
        if (left_ > 0) {
            row_at(left_ - 1);
        }
        const auto until = std::chrono::steady_clock::now() + budget.time;
        for (std::uint64_t in_step = 0; left_ > 0 && in_step < budget.rows; ++in_step) {
            if (in_step > 0 && std::chrono::steady_clock::now() >= until) {
                break;
            }
            --left_;
            add(db, row_at(left_));
        }
        if (left_ == 0) {
            count_what_stays(db);
            clear_import_journal(db);
        }
        transaction.commit(kPrefix);
    }

  private:
    // The row at index, read with the rows before it (a step's worth) when it is not at hand:
    // the walk goes from the end, so each batch is read once.
    const SourcedRow& row_at(std::uint64_t index)
    {
        if (batch_.empty() || index < batch_first_) {
            const std::uint64_t end = index + 1;
            batch_first_ = end > kImportStep.rows ? end - kImportStep.rows : 0;
            rows_.read(batch_first_, end - batch_first_, batch_);
        }
        return batch_[index - batch_first_];
    }

    TargetGroup group_named(Connection& db, const std::string& name)
    {
        auto found = by_name_.find(name);
        if (found == by_name_.end()) {
            const std::int64_t created = create_group(db, GroupDefinition{name, {}, {}, 0, {}});
            journal_added_group(db, created);
            found = by_name_.emplace(name, TargetGroup{created, 0}).first;
        }
        return found->second;
    }

    // The group order of a row: the import's rows of a group name keep file order, above what the
    // group held when the import first reached it, or below, as at_top says.
    std::int64_t order_key(Connection& db, std::int64_t group_id, const SourcedRow& row)
    {
        auto base = group_base_.find(group_id);
        if (base == group_base_.end()) {
            Statement query =
                db.prepare(at_top_ ? "SELECT COALESCE(MIN(group_order), 1000) FROM clipboard WHERE group_id = ?1"
                                   : "SELECT COALESCE(MAX(group_order), 0) FROM clipboard WHERE group_id = ?1",
                           kPrefix);
            query.bind(1, group_id);
            query.step(kPrefix);
            base = group_base_.emplace(group_id, query.integer(0, kPrefix)).first;
        }
        const std::int64_t place = row.place_in_name;
        if (at_top_) {
            return base->second - kImportKeyStep * (rows_.rows_of_name(row.group_name) - place);
        }
        return base->second + kImportKeyStep * (place + 1);
    }

    bool taken(std::int64_t id) const { return taken_.contains(id); }

    // The counts of what the import leaves in the store: the user may have deleted items it made
    // or took over between two steps, and the outcome tells what is there, not what once was.
    void count_what_stays(Connection& db)
    {
        Statement stays = db.prepare("SELECT COALESCE(SUM(journal.added), 0), COALESCE(SUM(1 - journal.added), 0) "
                                     "FROM clipboard_import_items AS journal JOIN clipboard "
                                     "ON clipboard.id = journal.item_id",
                                     kPrefix);
        stays.step(kPrefix);
        counts_.added = stays.integer(0, kPrefix);
        counts_.merged = repeated_ + stays.integer(1, kPrefix);
    }

    // One look at the items holding the row's text with the row's title (or none): one of the
    // row's group that no other row of this import took is the row's; an untitled row otherwise
    // has the history's newest untitled item of its text, as a copy of that text would.
    Twin find_twin(Connection& db, const ImportRow& row, std::int64_t group_id)
    {
        Statement look = db.prepare(kImportTwinLookup, kPrefix);
        look.bind(1, row.content);
        bind_title(look, 2, row.title);
        std::optional<std::int64_t> newest;
        std::optional<std::int64_t> newest_group;
        while (look.step(kPrefix)) {
            const std::int64_t id = look.integer(0, kPrefix);
            const std::optional<std::int64_t> in_group = look.optional_integer(1, kPrefix);
            if (in_group == group_id && !taken(id)) {
                return {TwinKind::present, id};
            }
            if (!newest) {
                newest = id;
                newest_group = in_group;
            }
        }
        if (!newest || row.title) {
            return {};
        }
        if (!taken(*newest)) {
            return {TwinKind::taken_over, *newest};
        }
        // Placed by a later row of this import: in this group it is a text given twice; in another
        // group the row gets an item of its own, so that each group holds what its rows name.
        return newest_group == group_id ? Twin{TwinKind::repeated, *newest} : Twin{};
    }

    std::int64_t next_item_order()
    {
        const std::int64_t order = next_item_order_;
        next_item_order_ += kImportKeyStep;
        return order;
    }

    void take_over(Connection& db, std::int64_t id, const std::string& sub_kind, std::int64_t group_id,
                   const SourcedRow& row)
    {
        journal_changed_item(db, id);
        // A copy's refresh (to the history's top, its kind determined again) and the move into the
        // group, in one write.
        Statement write = db.prepare("UPDATE clipboard SET updated_at = ?1, item_order = ?2, sub_kind = ?3, "
                                     "group_id = ?4, group_order = ?5 WHERE id = ?6",
                                     kPrefix);
        write.bind(1, now_)
            .bind(2, next_item_order())
            .bind(3, std::string_view(sub_kind))
            .bind(4, group_id)
            .bind(5, order_key(db, group_id, row))
            .bind(6, id);
        write.run(kPrefix);
    }

    std::int64_t insert(Connection& db, const SourcedRow& sourced, const std::string& sub_kind, std::int64_t group_id)
    {
        // Written straight into its group: the item is never a history item in between.
        const ImportRow row = sourced.view();
        Statement write =
            db.prepare("INSERT INTO clipboard (title, content, content_type, item_order, is_pinned, paste_count, "
                       "char_count, created_at, updated_at, sub_kind, group_id, group_order) "
                       "VALUES (?1, ?2, 'text', ?3, 0, 0, ?4, ?5, ?5, ?6, ?7, ?8)",
                       "插入失败: ");
        bind_title(write, 1, row.title);
        write.bind(2, row.content)
            .bind(3, next_item_order())
            .bind(4, static_cast<std::int64_t>(engine::code_point_count(row.content)))
            .bind(5, now_)
            .bind(6, std::string_view(sub_kind))
            .bind(7, group_id)
            .bind(8, order_key(db, group_id, sourced));
        write.run("插入失败: ");
        return db.last_insert_id();
    }

    void add(Connection& db, const SourcedRow& sourced)
    {
        const ImportRow row = sourced.view();
        const TargetGroup group = group_named(db, std::string(row.group_name));
        const std::string sub_kind = text_sub_kind(row.content, false);
        // Asked before anything is written: a refused row leaves no text in the history either.
        if (!group_type_accepts(group.type, std::string("text"), rule_sub_kind(sub_kind))) {
            ++counts_.skipped;
            return;
        }
        const Twin twin = find_twin(db, row, group.id);
        switch (twin.kind) {
        case TwinKind::present:
            taken_.insert(twin.id);
            ++counts_.present;
            return;
        case TwinKind::repeated:
            ++repeated_;
            ++counts_.merged;
            return;
        case TwinKind::taken_over:
            taken_.insert(twin.id);
            take_over(db, twin.id, sub_kind, group.id, sourced);
            ++counts_.merged;
            return;
        case TwinKind::none:
            break;
        }
        const std::int64_t id = insert(db, sourced, sub_kind, group.id);
        journal_added_item(db, id);
        taken_.insert(id);
        ++counts_.added;
    }

    ImportSource& rows_;
    bool at_top_;
    std::uint64_t left_;
    std::vector<SourcedRow> batch_;
    std::uint64_t batch_first_ = 0;
    std::unordered_map<std::string, TargetGroup> by_name_;
    std::unordered_map<std::int64_t, std::int64_t> group_base_;
    TakenIds taken_;
    std::int64_t next_item_order_ = 0;
    std::int64_t now_ = 0;
    // Rows of a text this import had already placed in their group: merged, with no item of their own.
    std::int64_t repeated_ = 0;
    ImportCounts counts_;
};

// Undoes the journal in steps, asking between two; a leave ends it with the rest still journaled.
std::uint64_t remove_journal(SharedDatabase& database, const StepBudget& step, const ImportAsk& ask)
{
    std::uint64_t undone = 0;
    std::uint64_t total = 0;
    for (;;) {
        {
            std::lock_guard guard(database.lock);
            Connection& db = *database.connection;
            if (total == 0) {
                total = import_journal_size(db);
                if (total == 0) {
                    return 0;
                }
            }
            Transaction transaction(db, kPrefix);
            const std::uint64_t now_undone = undo_import_step(db, step);
            transaction.commit(kPrefix);
            undone += now_undone;
            if (now_undone == 0) {
                return undone;
            }
        }
        give_way(database);
        if (answer_of(ask, true, undone, total) == ImportAnswer::leave) {
            refuse("import interrupted", FailureKind::interrupted);
        }
    }
}

} // namespace

UnfinishedImportRemoval::UnfinishedImportRemoval(std::shared_ptr<SharedDatabase> database, std::uint64_t found)
    : database_(std::move(database)), found_(found)
{
}

std::shared_ptr<UnfinishedImportRemoval>
UnfinishedImportRemoval::start_if_needed(std::shared_ptr<SharedDatabase> database, const StepBudget& step)
{
    std::optional<ImportClaim> claim(std::in_place, database->path);
    if (!claim->held()) {
        return nullptr; // an import of another process that still runs
    }
    std::uint64_t found = 0;
    {
        std::lock_guard guard(database->lock);
        found = import_journal_size(*database->connection);
    }
    if (found == 0) {
        return nullptr;
    }
    std::shared_ptr<UnfinishedImportRemoval> removal(new UnfinishedImportRemoval(std::move(database), found));
    removal->claim_ = std::move(claim);
    removal->thread_ = std::thread([self = removal.get(), step] { self->run(step); });
    return removal;
}

UnfinishedImportRemoval::~UnfinishedImportRemoval()
{
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
}

namespace {

// A test of the program holds the removal between two of its steps for as long as the file
// VELQA_TEST_REMOVAL_HOLD names exists, so that what a user does beside a removal meets one that
// provably runs. Read in a test's sandbox only.
std::string removal_hold_file()
{
    const char* sandbox = std::getenv("VELQA_TEST_SANDBOX");
    const char* hold = std::getenv("VELQA_TEST_REMOVAL_HOLD");
    if (sandbox == nullptr || *sandbox == '\0' || hold == nullptr)
        return {};
    return hold;
}

bool file_exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

} // namespace

void UnfinishedImportRemoval::run(const StepBudget& step)
{
    try {
        const std::string hold = removal_hold_file();
        remove_journal(*database_, step, [this, &hold](bool, std::uint64_t done, std::uint64_t) {
            undone_ = done;
            while (!hold.empty() && !stop_ && file_exists(hold))
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return stop_ ? ImportAnswer::leave : ImportAnswer::go_on;
        });
    } catch (const std::exception&) {
        // Stopped, or the database failed: the next opening removes the rest.
    }
    std::lock_guard guard(lock_);
    claim_.reset();
    ended_ = true;
    ended_changed_.notify_all();
}

bool UnfinishedImportRemoval::running() const
{
    std::lock_guard guard(lock_);
    return !ended_;
}

ImportAnswer UnfinishedImportRemoval::wait(const ImportAsk& ask)
{
    std::unique_lock guard(lock_);
    while (!ended_changed_.wait_for(guard, std::chrono::milliseconds(50), [this] { return ended_; })) {
        guard.unlock();
        const ImportAnswer answer = answer_of(ask, true, undone_, found_);
        guard.lock();
        if (answer != ImportAnswer::go_on) {
            return answer;
        }
    }
    return ImportAnswer::go_on;
}

void answer_before_steps(ImportAnswer answer)
{
    switch (answer) {
    case ImportAnswer::go_on:
        return;
    case ImportAnswer::cancel:
        refuse("import cancelled", FailureKind::cancelled); // nothing was added yet
    case ImportAnswer::leave:
        refuse("import interrupted", FailureKind::interrupted);
    }
}

ImportCounts import_rows(SharedDatabase& database, UnfinishedImportRemoval* removal, const std::vector<ImportRow>& rows,
                         bool at_top, const ImportAsk& ask, const StepBudget& step)
{
    RowsInMemory source(rows);
    return import_rows(database, removal, source, at_top, ask, step);
}

ImportCounts import_rows(SharedDatabase& database, UnfinishedImportRemoval* removal, ImportSource& rows, bool at_top,
                         const ImportAsk& ask, const StepBudget& step)
{
    answer_before_steps(removal ? removal->wait(ask) : ImportAnswer::go_on);
    const ImportClaim claim(database.path);
    if (!claim.held()) {
        refuse("another import is running", FailureKind::busy);
    }
    remove_journal(database, step, ask);
    Import import(rows, at_top);
    while (!import.done()) {
        try {
            std::lock_guard guard(database.lock);
            import.step(*database.connection, step);
        } catch (const StoreError&) {
            // The failed step is rolled back; the steps before it go too. Should that fail as
            // well, the next opening removes them.
            try {
                remove_journal(database, step, {});
            } catch (const StoreError&) {
            }
            throw;
        }
        if (import.done()) {
            break;
        }
        give_way(database);
        switch (answer_of(ask, false, import.rows_done(), rows.size())) {
        case ImportAnswer::go_on:
            break;
        case ImportAnswer::cancel:
            remove_journal(database, step, ask);
            refuse("import cancelled", FailureKind::cancelled);
        case ImportAnswer::leave:
            refuse("import interrupted", FailureKind::interrupted);
        }
    }
    return import.counts();
}

} // namespace velqa::clipboard_store
