#pragma once
// Between the store and the CSV files: the import of rows into groups named like the file's.
// Widget-free, any thread. The export is csv_export_task.h.

#include "clipboard/csv/csv_file.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct VqClipboard;
struct VqClipboardBackupRows;

namespace velqa::clipboard {

class ClipboardManager;

// How an import ended: its rows added as new items, merged into items the history already held,
// skipped by their group, found already in their group; or a cancel (what it added is removed again), an interruption
// (what it added stays until the next opening of the store removes it), or the store's failure (what it added is
// removed).
struct ImportOutcome {
    qint64 added = 0;
    qint64 merged = 0;
    qint64 skipped = 0;
    qint64 present = 0;
    bool cancelled = false;
    bool interrupted = false;
    QString error;
    // The store's status (VQ_CLIPBOARD_*) of a failure it reported, which tells the user the
    // cause; VQ_CLIPBOARD_OK (0) for an error of the file or the task, told by its text.
    int status = 0;
    bool succeeded() const { return !cancelled && !interrupted && error.isEmpty(); }
};
// The answer between two steps of an import or of its removal.
enum class ImportStep { go_on, cancel, leave };
// Asked on the importing thread between two steps (the store is free then): while importing
// with the rows done of all rows, while removing with the entries undone of all to undo.
using ImportAsk = std::function<ImportStep(bool removing, quint64 done, quint64 total)>;

// A backup's rows gathered for one import as its file is read, kept by the store in a temporary
// file of their own rather than in memory, so that an import of any size holds a few thousand of
// them at a time. Any thread, one at a time; add, clear and the constructor throw
// std::runtime_error with the store's message.
class BackupRows {
  public:
    BackupRows();
    ~BackupRows();
    BackupRows(const BackupRows&) = delete;
    BackupRows& operator=(const BackupRows&) = delete;
    // After the rows added before.
    void add(const QList<ImportRow>& rows);
    void clear();
    qint64 size() const;
    VqClipboardBackupRows* handle() const { return rows_; }

  private:
    VqClipboardBackupRows* rows_ = nullptr;
};

// Adds the rows' texts and moves them into their groups, in file order within each group. A group
// named by no group is made as an ordinary group; when several groups share a name the last one
// takes the rows. A row whose group refuses its text (a launch group and a text that is neither a
// link nor a path, a filter group and any text) is skipped before anything is stored. A row whose
// group already holds its text under its title (or none) is that item and changes nothing, so a
// backup imported twice leaves the store of one import; an untitled text the history holds is
// that item, moved into the row's group. The store commits it in short steps marked as one import, so the history
// is read and copies are stored between them; a cancel or a failure removes what it added, an
// interruption leaves that to the store's next opening. Runs on any thread; at_top as
// "clipboard/group_add_position" says. The rows are let go once handed to the store: a list the
// caller moves in is freed then, and not at the end, which an exit waits for.
ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, QList<ImportRow> rows, bool at_top,
                          const ImportAsk& ask);
// The same over rows gathered in the order of the file; they stay gathered.
ImportOutcome import_rows(const std::shared_ptr<VqClipboard>& store, BackupRows& rows, bool at_top,
                          const ImportAsk& ask);
// The same on the manager's store, at the end the settings name, to its end.
ImportOutcome import_rows(ClipboardManager& manager, const QList<ImportRow>& rows);

} // namespace velqa::clipboard
