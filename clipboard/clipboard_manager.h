#pragma once
// The application's one road to the clipboard history store engine: typed calls on Qt values
// over the engine's flat interface, each failure logged once under "Clipboard" and answered with
// a neutral result (false, an empty optional, an empty list). One instance per process, never
// destroyed.
//
// Threads: every member may be called from any thread. mutex_ guards backend_ and
// callback_mutex guards item_callback_ and refusal_callback_; each is held only while its member is copied or
// replaced, never across an engine call, a log line or a callback, so a slow query never blocks
// a reopen, and a call keeps the store it started on open until it returns.

#include "clipboard/clipboard_item.h"

struct VqClipboardItemText;

#include <QByteArray>
#include <QList>
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

struct VqClipboard;

namespace velqa::clipboard {

class ReadCancel;

// One row of the per-application statistics.
struct SourceAppCount {
    QString app;
    qint64 count = 0;
};

// Opens the store at path, with the settings' history limit in force from the start; a damaged
// file is set aside for a fresh store, what it still holds carried over, and the user told. The
// handle is wrapped at once; its deleter only closes the store:
// the listener is process-wide, so dropping an old store (on whichever thread holds its last
// copy) must not stop the listener of the store that replaced it. Empty on failure, with the
// engine's text in error and its status (VQ_CLIPBOARD_*) in cause.
std::shared_ptr<VqClipboard> open_backend(const QString& path, QString* error, int* cause = nullptr);
// Lets go of this copy of a store open_backend made and waits, up to timeout, for the store to
// close: another thread may still hold a copy for a call in flight (a page read ahead, a merged
// paste), and the store then closes as that call returns. True once it has closed; at once for
// an empty pointer.
bool let_go_of_store(std::shared_ptr<VqClipboard> store, std::chrono::milliseconds timeout);

// What runs through the open store beside the user, which moving the data folder, switching its
// storage mode or clearing it must not cut through: an import from CSV of this process, or the
// removal of an unfinished import that the store's opening started (the import of a process
// that ended mid-way). An import waits for such a removal first, so importing wins the answer.
enum class StoreWork { none, importing, removing };

// A copy the listener did not keep: its format past the bound (size and bound in bytes), or
// its data not handed over in time (the bound in milliseconds).
struct CopyRefusal {
    bool too_late = false;
    QString format;
    qint64 size = 0;
    qint64 limit = 0;
    // A copy the store could not write (the write's VQ_CLIPBOARD_* status and message): the
    // others are the copy's own, this one is the store's, told once until copies are saved again.
    bool not_saved = false;
    int cause = 0;
    // For a copy not saved the store's message; for one too large the format as this system's
    // clipboard named it (format is the history's own name of it).
    QString detail;
};

// What the user is told of the store itself, in the interface language, handed to one receiver
// (the tray) on whichever thread it happens; what is told before there is one is kept for it.
using StoreNoticeReceiver = std::function<void(const QString&)>;
void set_store_notice_receiver(StoreNoticeReceiver receiver);
void tell_store_notice(const QString& text);
// A store message without the store's own step names (written in Chinese) before its reason:
// "打开数据库失败: file is not a database" is "file is not a database".
QString store_reason(const QString& message);
// The user's words of a store failure, told from its status (VQ_CLIPBOARD_*), never from the
// message's words: a status without words of its own is told by store_reason(detail).
QString store_cause_words(int status, const QString& detail);
// A store message for the log: as it is in a Chinese log; in a translated one the status's words
// in the log's language, with SQLite's or the system's reason when that ends the message.
QString store_log_reason(int status, const QString& message);
// Each logs its reason and tells the user.
void tell_store_not_opened(const QString& path, int cause, const QString& error);
void tell_store_set_aside(const QString& aside, const QString& damage);
// A folder in the database's place, moved aside for a fresh history.
void tell_store_folder_set_aside(const QString& path, const QString& aside);
void tell_store_carried_over(const QString& path, const QString& aside, quint64 items, quint64 groups, bool cut_short);
void tell_copies_not_saved(int cause, const QString& detail);
void tell_copies_saved_again();

class ClipboardManager {
  public:
    using ItemCallback = std::function<void(const ClipboardItem&)>;
    using RefusalCallback = std::function<void(const CopyRefusal&)>;

    static ClipboardManager& instance();
    // The exit's close: when the facade was ever made, stops the listener and lets go of the
    // store, whose last close folds the write-ahead log into the database (a store never
    // closed leaves "-wal" and "-shm" beside it). Makes no facade; later calls find no store.
    static void close_at_exit();

    ClipboardManager(const ClipboardManager&) = delete;
    ClipboardManager& operator=(const ClipboardManager&) = delete;

    std::shared_ptr<VqClipboard> backend() const;
    bool is_available() const;

    // Items and pages. Time bounds are seconds since 1970-01-01 UTC, the lower one inclusive.
    // A shown_text above 0 reads the items as list rows: a text's content cut to its first
    // shown_text code points, the item marked content_cut (see kRowTextLength).
    std::optional<qint64> add_item(const QString& content, const QString& content_type,
                                   const std::optional<QString>& title);
    std::optional<ClipboardItem> item(qint64 id);
    QList<ClipboardItem> group_items(std::optional<qint64> group_id, qint64 offset, qint64 limit);
    // A page read with a cancel that is set before it ends comes back empty, logged as nothing.
    QList<ClipboardItem> search_group_items(qint64 group_id, qint64 offset, qint64 limit,
                                            const std::optional<QString>& search, const FilterRule& filter,
                                            std::optional<qint64> from, std::optional<qint64> to, qint64 shown_text = 0,
                                            const ReadCancel* cancel = nullptr);
    QList<ClipboardItem> history_page(qint64 offset, qint64 limit, const std::optional<QString>& search,
                                      const FilterRule& filter, std::optional<qint64> from, std::optional<qint64> to,
                                      bool ungrouped_only, qint64 shown_text = 0, const ReadCancel* cancel = nullptr);
    // The ids of group_items(group_id, 0, limit), in its order, without reading the items.
    QList<qint64> group_item_ids(std::optional<qint64> group_id, qint64 limit);
    // How many items the group holds, however many; none on a failure.
    std::optional<qint64> group_item_count(std::optional<qint64> group_id);
    // The items of these ids in the order given (an id no item has left out), as list rows.
    QList<ClipboardItem> item_rows(const QList<qint64>& ids, qint64 shown_text);

    // Groups.
    QList<ClipboardGroup> groups();
    std::optional<qint64> create_group(const QString& name, const std::optional<QString>& color,
                                       const std::optional<QString>& icon, int group_type,
                                       const std::optional<FilterRule>& rule);
    bool update_group(qint64 id, const QString& name, const std::optional<QString>& color,
                      const std::optional<QString>& icon, int group_type, const std::optional<FilterRule>& rule);
    bool delete_group(qint64 id);
    bool reorder_group(qint64 id, std::optional<qint64> upper, std::optional<qint64> lower);
    bool reorder_item(qint64 id, std::optional<qint64> upper, std::optional<qint64> lower);
    // Into a group at the end "clipboard/group_add_position" names; no group: out of every group.
    bool move_items_to_group(const QList<qint64>& ids, std::optional<qint64> group_id);
    bool move_item_to_group(qint64 id, std::optional<qint64> group_id);

    // Edits.
    bool update_item(qint64 id, const QString& content, const std::optional<QString>& title);
    // The item's new pinned state; false on failure.
    bool toggle_pin(qint64 id);
    bool delete_item(qint64 id);
    bool clear_history(bool keep_grouped);
    bool clear_unpinned_ungrouped(bool compact);
    std::optional<QByteArray> image_bytes(const QString& image_id);

    // Writing items back; each answers whether the clipboard now holds them.
    bool paste_item(qint64 id, bool rich, bool move_to_top);
    bool paste_as_file(qint64 id);
    // The ids the payload was built from.
    QList<qint64> paste_merged(const QList<qint64>& ids, bool rich, bool move_to_top, const QString& separator,
                               bool plain_text, const QString& layout, bool keep_merged);

    QList<SourceAppCount> source_app_stats();
    std::optional<QString> images_dir();

    // Without a store. The first is recorded by the listener like any copy, the second is not.
    // error: the store's message as the log writes it (store_log_reason).
    static bool set_clipboard_text(const QString& text, QString* error = nullptr);
    static bool set_clipboard_text_unrecorded(const QString& text, QString* error = nullptr);
    static quint64 max_stitched_pixels();

    // Monitoring: the engine's process-wide listener and the one receiver of captured items,
    // called on the listener's thread.
    void start_monitoring(ItemCallback receiver);
    void stop_monitoring();
    bool is_monitoring() const;
    void clear_item_callback();
    // An item the listener stored, its text handed apart (null: the JSON's "content").
    static void on_native_item(const char* item_json, const VqClipboardItemText* text, void* user_data);
    void dispatch_native_item(const ClipboardItem& item, qint64 packed_sizes);
    // The one receiver of the copies refused, called on the listener's thread after the log
    // line; it stays across restarts until clear_item_callback.
    void set_refusal_callback(RefusalCallback receiver);
    void dispatch_refusal(const CopyRefusal& refusal);
    // The update hand-over's suspension of capture (process-wide in the engine).
    bool try_suspend_capture();
    bool capture_in_progress();
    void resume_capture();

    // Where the database lives, reopening it elsewhere, and its storage mode.
    std::optional<QString> database_path() const;
    static QString default_database_path();
    static QString resolve_database_path(const QString& path);
    void apply_settings();
    // The settings but the history limit, which the opening itself applied.
    void apply_settings_after_opening();
    // Closes the store for a move of its files: returns once the store has closed, which waits
    // for a call another thread still runs on it. False when one still runs after a bound (the
    // store then closes as it returns); no store is open either way.
    bool release_database();
    bool reopen(const QString& path = {});
    bool set_storage_mode(bool single_file);
    bool is_single_file_storage();

    // The work in flight on the open store; none without a store.
    StoreWork store_work() const;
    bool removing_unfinished_import() const;
    // An import from CSV marks its run, from before its task starts until its task has ended
    // (ImportRun). Its end removes nothing: the items a cancel's removal gives back to the
    // history are the user's, and the next copy trims the history to its limit as any copy does.
    void begin_import();
    void end_import();

  private:
    ClipboardManager();

    // Takes the store away from the facade, with its listener stopped; a copy another thread
    // still holds keeps it open until that copy goes.
    std::shared_ptr<VqClipboard> close_backend();
    void set_backend(std::shared_ptr<VqClipboard> backend);
    ItemCallback item_callback() const;

    mutable std::mutex mutex_;
    std::shared_ptr<VqClipboard> backend_;
    ItemCallback item_callback_;
    RefusalCallback refusal_callback_;
    bool resume_monitoring_ = false;
    std::atomic<int> imports_{0};
    // The last copy could not be saved: told once, until a copy is saved again.
    std::atomic<bool> saving_failed_{false};

    static std::mutex callback_mutex;
};

// Marks an import's run on the manager for as long as it lives.
class ImportRun {
  public:
    explicit ImportRun(ClipboardManager& manager) : manager_(manager) { manager_.begin_import(); }
    ~ImportRun() { manager_.end_import(); }
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

  private:
    ClipboardManager& manager_;
};

// A size as every place of the clipboard shows it: "%1 B" below 1 KiB, one decimal in KiB below
// 1 MiB, two decimals in MiB above. The units are the binary ones, and written so.
QString format_byte_size(qint64 bytes);

} // namespace velqa::clipboard
