/* The clipboard history store: one SQLite database with an "images" folder beside it, behind
 * the opaque VqClipboard handle.
 *
 * Strings are NUL-terminated UTF-8, but for the texts given to the calls ending in "_n": each is
 * followed by its length in bytes and is read whole (the calls without "_n" read a text up to its
 * first NUL). A text of the user's (an item's content and title, a group's name, a search, a
 * filter rule's JSON, a merge's separator) may hold NULs, all of which are kept; a text no valid
 * value holds a NUL in (a path, a group's colour or icon, a content kind, a source application,
 * a merge's direction) is refused with VQ_CLIPBOARD_INVALID_ARGUMENT, or VQ_CLIPBOARD_REFUSED for
 * a filter rule's, when it holds one, never read up to it. Fallible calls return a status in the
 * engines' common style (engine_status.h: VQ_CLIPBOARD_OK, VQ_CLIPBOARD_FAILED or one of the store's own codes) and end
 * with an error buffer (err, err_len) that receives the message on failure only, cut on a whole
 * UTF-8 character; a null buffer or a length of 0 receives nothing. Results go
 * through out-parameters, written only on success; a null out-parameter discards the result.
 * Returned texts are freed with engine_string_free, byte buffers with engine_buffer_free.
 * Records cross as compact JSON: items with the members id, title, content, html_content,
 * content_type, sub_kind, image_id, thumbnail, is_pinned, paste_count, source_app, char_count,
 * created_at, updated_at, group_id; groups with color, created_at, filter_rule, group_type, icon,
 * id, item_order, name.
 * The store reaches the system clipboard only through the VqSystemClipboard its caller gives it.
 * Threads: every call that writes the database holds the handle's lock for its whole run (an
 * import for each of its steps), so writes on one handle from several threads are serialised;
 * the lock is handed out in the order it was asked for, so a caller that waited during a step of
 * an import runs before its next step. The reads of items, pages, groups and the storage mode use
 * a reader connection of the handle's own under a lock of their own, and read the last committed
 * state at once while a write holds the handle's lock; on a single-file database they share the
 * writer's connection and lock. */
#ifndef VELQA_CLIPBOARD_STORE_H
#define VELQA_CLIPBOARD_STORE_H

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#include "engine_common.h"
#include "engine_status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct VqClipboard VqClipboard;

/* Every fallible call returns one status that names the cause of its failure, as SQLite's result
 * codes do, and writes the message (the store's words for the step that failed and SQLite's or the
 * system's text) into the caller's buffer; the caller tells the user from the status, never from
 * the message's words. A call that makes a handle gives its status through out_status or
 * out_cause. A new cause: see "A store error" in clipboard/README.md. */
enum {
    VQ_CLIPBOARD_OK = ENGINE_OK,
    VQ_CLIPBOARD_FAILED = ENGINE_FAILED,                     /* a failure of no cause below */
    VQ_CLIPBOARD_INVALID_ARGUMENT = ENGINE_FIRST_OWN_CODE,   /* null handle, or a required text null or not UTF-8 */
    VQ_CLIPBOARD_REFUSED = ENGINE_FIRST_OWN_CODE + 1,        /* the request breaks a rule of the store */
    VQ_CLIPBOARD_INTERNAL_FAULT = ENGINE_FIRST_OWN_CODE + 2, /* a fault inside the engine, contained and reported */
    VQ_CLIPBOARD_CANCELLED = ENGINE_FIRST_OWN_CODE + 3,      /* a read or an import its caller cancelled */
    VQ_CLIPBOARD_DAMAGED = ENGINE_FIRST_OWN_CODE + 4,        /* the file is malformed or not a database */
    VQ_CLIPBOARD_READ_ONLY = ENGINE_FIRST_OWN_CODE + 5,      /* the file or its folder cannot be written */
    VQ_CLIPBOARD_DISK_FULL = ENGINE_FIRST_OWN_CODE + 6,      /* no space left for the write */
    VQ_CLIPBOARD_BUSY = ENGINE_FIRST_OWN_CODE + 7,           /* another program or import holds the database */
    VQ_CLIPBOARD_TOO_LARGE = ENGINE_FIRST_OWN_CODE + 8,      /* a value or a result past what the store holds */
    VQ_CLIPBOARD_NOT_FOUND = ENGINE_FIRST_OWN_CODE + 9,      /* no item or group has the id */
    VQ_CLIPBOARD_NEWER_VERSION = ENGINE_FIRST_OWN_CODE + 10, /* the file was made by a newer version: never written */
    VQ_CLIPBOARD_NOT_A_FILE = ENGINE_FIRST_OWN_CODE + 11, /* a folder (or a link to one) stands in the file's place */
    VQ_CLIPBOARD_INTERRUPTED = ENGINE_FIRST_OWN_CODE + 12 /* an import left mid-way, removed at the next opening */
};

/* Opening and closing. The path is used as a plain file name (never as an SQLite URI; a path
 * beginning with "file:" is refused); missing folders are created owner-only, and a new database
 * file is created with mode 0600. Null on failure, the status in *out_status when given. */
VqClipboard* pyclipboard_open(const char* path, char* err, size_t err_len);
VqClipboard* pyclipboard_open_with_status(const char* path, int64_t history_limit, int32_t* out_status, char* err,
                                          size_t err_len);
/* pyclipboard_open with the history limit in force from the start (0 or less: no limit): the
 * history is trimmed to it before the removal of an unfinished import starts, which then gives
 * the items that import had taken over back to the history, untrimmed. */
VqClipboard* pyclipboard_open_with_history_limit(const char* path, int64_t history_limit, char* err, size_t err_len);
/* The causes an opening and a refused copy report: the statuses above under their older names. */
enum {
    VQ_CLIPBOARD_CAUSE_NONE = VQ_CLIPBOARD_OK,
    VQ_CLIPBOARD_CAUSE_DAMAGED = VQ_CLIPBOARD_DAMAGED,
    VQ_CLIPBOARD_CAUSE_UNWRITABLE = VQ_CLIPBOARD_READ_ONLY,
    VQ_CLIPBOARD_CAUSE_DISK_FULL = VQ_CLIPBOARD_DISK_FULL,
    VQ_CLIPBOARD_CAUSE_OTHER = VQ_CLIPBOARD_FAILED
};
/* The end of the carrying over of a damaged file's rows: the file's new name, the items and groups carried, and
 * whether it was cut short (out of its time, the store closed, or a step that could not be
 * written). Called once, on a thread of the store's own, without the handle's lock. */
typedef void (*VqClipboardSalvageDone)(const char* aside_path, uint64_t items, uint64_t groups, bool cut_short,
                                       void* user_data);
/* pyclipboard_open_with_history_limit that a damaged file does not stop: the file, with its
 * "-wal", "-shm" and "-journal", is moved beside it to "<path>.damaged-<UTC date>-<time>" (never
 * over an existing file, never changed), a fresh store is opened at path and returned, and what
 * SQLite can still read of the damaged file's groups, items and formats is carried into it on a
 * thread of the store's own, in steps, for at most 30 s, then done is called (null: none). The
 * carried items come below those copied meanwhile; the close of the store stops the carrying
 * over after its step. A folder (or a link to one) in the file's place is set aside the
 * same way, with nothing to carry over and done not called. A file made by a newer version
 * (its user_version above this version's) is not opened at all, VQ_CLIPBOARD_NEWER_VERSION, and
 * stays byte for byte as it was. out_cause: VQ_CLIPBOARD_DAMAGED or VQ_CLIPBOARD_NOT_A_FILE when
 * a file or an entry was set aside (out_aside_path: its new name, out_damage: what was said of
 * it, both freed with engine_string_free; null otherwise), VQ_CLIPBOARD_OK when the file opened
 * as it was, and on failure (null returned) the failure's status with its message in err. */
VqClipboard* pyclipboard_open_or_set_aside(const char* path, int64_t history_limit, VqClipboardSalvageDone done,
                                           void* user_data, int32_t* out_cause, char** out_aside_path,
                                           char** out_damage, char* err, size_t err_len);
VqClipboard* pyclipboard_open_or_set_aside_n(const char* path, uint64_t path_len, int64_t history_limit,
                                             VqClipboardSalvageDone done, void* user_data, int32_t* out_cause,
                                             char** out_aside_path, char** out_damage, char* err, size_t err_len);
void pyclipboard_close(VqClipboard* store);
char* pyclipboard_database_path(const VqClipboard* store);
/* The "images" folder beside the database, created when missing. */
char* pyclipboard_images_dir(VqClipboard* store);

/* Process-wide switches (shared by every handle of the process). */
bool pyclipboard_is_listening(const VqClipboard* store);
/* The most one format of a copy may hold, in bytes as its owner offers it (a text's UTF-8): past
 * it the listener refuses the copy; the pin of the clipboard takes the same bound. */
uint64_t pyclipboard_max_format_bytes(void);
uint64_t pyclipboard_max_merged_image_pixels(void);
/* "Velqa.Color"; engine-owned, never freed by the caller. */
const char* pyclipboard_color_format_name(void);
bool pyclipboard_try_pause_capture(VqClipboard* store);
size_t pyclipboard_capture_in_progress(VqClipboard* store);
void pyclipboard_resume_capture(VqClipboard* store);
void pyclipboard_set_record_private(VqClipboard* store, uint8_t flag);

/* Storage mode: the single-file journal ("delete") or the write-ahead log ("wal"). */
int32_t pyclipboard_set_single_file_mode(VqClipboard* store, bool single_file, char* err, size_t err_len);
bool pyclipboard_is_single_file_mode(VqClipboard* store);

/* Adds an item, or refreshes its untitled duplicate to the top; content_type null means "text". */
int32_t pyclipboard_add_item(VqClipboard* store, const char* content, const char* content_type, const char* title,
                             int64_t* out_id, char* err, size_t err_len);
int32_t pyclipboard_add_item_n(VqClipboard* store, const char* content, uint64_t content_len, const char* content_type,
                               const char* title, uint64_t title_len, int64_t* out_id, char* err, size_t err_len);
/* Keeps at most limit ungrouped items (pinned ones are never deleted); 0 or less: no limit. */
void pyclipboard_set_history_limit(VqClipboard* store, int64_t limit);

/* One item as JSON, or the text "null" when no item has the id. */
int32_t pyclipboard_get_item(VqClipboard* store, int64_t id, char** out_json, char* err, size_t err_len);
/* The PNG bytes of an image id; success with a null pointer means no image. */
int32_t pyclipboard_get_image(VqClipboard* store, const char* image_id, uint8_t** out_data, uint64_t* out_len,
                              char* err, size_t err_len);

/* Pages as JSON arrays. Texts that are null or not UTF-8 count as absent; a null bound means no
 * bound (lower inclusive, upper exclusive, Unix seconds). */
int32_t pyclipboard_get_history(VqClipboard* store, int64_t offset, int64_t limit, const char* search, const char* kind,
                                const char* app, const int64_t* created_from, const int64_t* created_before,
                                bool hide_grouped, char** out_json, char* err, size_t err_len);
int32_t pyclipboard_search_items_by_group(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                          const char* search, const char* kind, const char* app,
                                          const int64_t* created_from, const int64_t* created_before, char** out_json,
                                          char* err, size_t err_len);
/* group_id null: the items outside every group. */
int32_t pyclipboard_get_items_by_group(VqClipboard* store, const int64_t* group_id, int64_t offset, int64_t limit,
                                       char** out_json, char* err, size_t err_len);

/* A cancel for reads that may run long (a search walks every row it does not match): set from any
 * thread, it ends a read that is given it, waiting or running, with VQ_CLIPBOARD_CANCELLED within
 * a few thousand rows, and every later read given it at once. Set stays set; free accepts null. */
typedef struct VqClipboardReadCancel VqClipboardReadCancel;
VqClipboardReadCancel* pyclipboard_read_cancel_new(void);
void pyclipboard_read_cancel_set(VqClipboardReadCancel* cancel);
void pyclipboard_read_cancel_free(VqClipboardReadCancel* cancel);

/* The same pages as rows of a list: with content_limit above 0, a text item's content and HTML
 * are cut to their first content_limit code points and a record so cut has the member
 * "content_cut": true (the whole item comes from pyclipboard_get_item). cancel may be null. */
int32_t pyclipboard_get_history_rows(VqClipboard* store, int64_t offset, int64_t limit, const char* search,
                                     const char* kind, const char* app, const int64_t* created_from,
                                     const int64_t* created_before, bool hide_grouped, int64_t content_limit,
                                     const VqClipboardReadCancel* cancel, char** out_json, char* err, size_t err_len);
int32_t pyclipboard_get_history_rows_n(VqClipboard* store, int64_t offset, int64_t limit, const char* search,
                                       uint64_t search_len, const char* kind, uint64_t kind_len, const char* app,
                                       uint64_t app_len, const int64_t* created_from, const int64_t* created_before,
                                       bool hide_grouped, int64_t content_limit, const VqClipboardReadCancel* cancel,
                                       char** out_json, char* err, size_t err_len);
int32_t pyclipboard_search_group_rows(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                      const char* search, const char* kind, const char* app,
                                      const int64_t* created_from, const int64_t* created_before, int64_t content_limit,
                                      const VqClipboardReadCancel* cancel, char** out_json, char* err, size_t err_len);
int32_t pyclipboard_search_group_rows_n(VqClipboard* store, int64_t group_id, int64_t offset, int64_t limit,
                                        const char* search, uint64_t search_len, const char* kind, uint64_t kind_len,
                                        const char* app, uint64_t app_len, const int64_t* created_from,
                                        const int64_t* created_before, int64_t content_limit,
                                        const VqClipboardReadCancel* cancel, char** out_json, char* err,
                                        size_t err_len);
/* The ids of pyclipboard_get_items_by_group's items from offset 0, in its order, into the caller's
 * out_ids of capacity slots; out_count: how many were written (at most capacity). */
int32_t pyclipboard_get_group_item_ids(VqClipboard* store, const int64_t* group_id, int64_t* out_ids, size_t capacity,
                                       size_t* out_count, char* err, size_t err_len);
/* How many items pyclipboard_get_items_by_group holds over all its pages, into out_count. */
int32_t pyclipboard_count_group_items(VqClipboard* store, const int64_t* group_id, int64_t* out_count, char* err,
                                      size_t err_len);
/* The items of these ids as rows (content_limit as above), in the order given, an id no item has
 * left out. */
int32_t pyclipboard_get_item_rows(VqClipboard* store, const int64_t* ids, size_t id_count, int64_t content_limit,
                                  char** out_json, char* err, size_t err_len);

int32_t pyclipboard_get_groups(VqClipboard* store, char** out_json, char* err, size_t err_len);
/* [{"app":…,"count":…}, …] by count descending. */
int32_t pyclipboard_get_source_apps(VqClipboard* store, char** out_json, char* err, size_t err_len);

/* Group types: 0 general, 1 quick launch, 2 hidden, 3 filter (needs a filter rule). */
int32_t pyclipboard_create_group(VqClipboard* store, const char* name, const char* color, const char* icon,
                                 int64_t group_type, const char* filter_rule, int64_t* out_id, char* err,
                                 size_t err_len);
int32_t pyclipboard_update_group(VqClipboard* store, int64_t group_id, const char* name, const char* color,
                                 const char* icon, int64_t group_type, const char* filter_rule, char* err,
                                 size_t err_len);
int32_t pyclipboard_create_group_n(VqClipboard* store, const char* name, uint64_t name_len, const char* color,
                                   uint64_t color_len, const char* icon, uint64_t icon_len, int64_t group_type,
                                   const char* filter_rule, uint64_t filter_rule_len, int64_t* out_id, char* err,
                                   size_t err_len);
int32_t pyclipboard_update_group_n(VqClipboard* store, int64_t group_id, const char* name, uint64_t name_len,
                                   const char* color, uint64_t color_len, const char* icon, uint64_t icon_len,
                                   int64_t group_type, const char* filter_rule, uint64_t filter_rule_len, char* err,
                                   size_t err_len);
int32_t pyclipboard_delete_group(VqClipboard* store, int64_t group_id, char* err, size_t err_len);
bool pyclipboard_group_type_accepts(int64_t group_type, const char* content_type, const char* sub_kind);
/* The sub kind the store gives a text item of this content ("url", "path", "color" or ""); never
 * null, a static text. */
const char* pyclipboard_text_sub_kind(const char* text);
const char* pyclipboard_text_sub_kind_n(const char* text, uint64_t text_len);

/* Placement between the rows shown directly above and below afterwards (null: none). */
int32_t pyclipboard_reorder_group(VqClipboard* store, int64_t group_id, const int64_t* upper_id,
                                  const int64_t* lower_id, char* err, size_t err_len);
int32_t pyclipboard_reorder_item(VqClipboard* store, int64_t item_id, const int64_t* upper_id, const int64_t* lower_id,
                                 char* err, size_t err_len);
/* group_id null: take the items out of every group. */
int32_t pyclipboard_move_to_group(VqClipboard* store, const int64_t* item_ids, size_t item_count,
                                  const int64_t* group_id, bool at_top, char* err, size_t err_len);

/* One row of a backup to import: the group's name, the text and its title (null: none). */
typedef struct VqClipboardImportRow {
    const char* group_name;
    const char* content;
    const char* title;
} VqClipboardImportRow;
/* The same row with the length of each text in bytes (a null text's is not read). */
typedef struct VqClipboardSizedImportRow {
    const char* group_name;
    uint64_t group_name_len;
    const char* content;
    uint64_t content_len;
    const char* title;
    uint64_t title_len;
} VqClipboardSizedImportRow;
/* How the rows of an import ended: added as new items; merged into an untitled item that already
 * held their text (the history's or another group's, moved into the row's group, or one an
 * earlier row placed there); skipped because their group takes no such text; present, their
 * group already holding an item of their text and title, left as it is. Added and merged count
 * the items still stored when the import ends: one the user deleted meanwhile is not counted. */
typedef struct VqClipboardImportCounts {
    int64_t added;
    int64_t merged;
    int64_t skipped;
    int64_t present;
} VqClipboardImportCounts;
/* The caller's answer between two steps of an import or of its removal. */
enum {
    VQ_CLIPBOARD_IMPORT_GO_ON = 0,
    VQ_CLIPBOARD_IMPORT_CANCEL = 1, /* remove what the import added, then fail "import cancelled" */
    VQ_CLIPBOARD_IMPORT_LEAVE = 2   /* stop at once, "import interrupted"; the next opening removes it */
};
/* Called on the importing thread between two steps, without the handle's lock (it may call the
 * store): while importing (removing false) with the rows done of the rows given, while removing
 * with the entries undone of those to undo. Returns one of the answers above. */
typedef int32_t (*VqClipboardImportAsk)(bool removing, uint64_t done, uint64_t total, void* user_data);
/* Imports the rows into groups named like theirs, in steps of a few thousand rows or a fraction
 * of a second that each commit on their own and hold the handle's lock only while they run, so
 * reads and captures go on between them; the steps are marked as one import. A cancel, or any
 * failure, removes exactly what the import added (VQ_CLIPBOARD_REFUSED "import cancelled", or
 * the failure's message); what the user did meanwhile stays. A leave, or the process ending
 * mid-way, keeps the steps done until the next opening of the database, which removes them (the
 * import is whole or it is not there; see below). A group no group is named like is made as an ordinary
 * group (of several of one name the last takes the rows); a row its group refuses is skipped; a
 * row its group already holds (same text, same title or none) is that item, so importing a
 * backup twice gives the store of importing it once; an untitled text the history holds is that
 * item, moved into the row's group. A row with a null
 * or non-UTF-8 group name or content fails the call before anything is written; a second import
 * of the same database while one runs, in any process, is refused ("another import is running").
 * out_counts: how the rows ended. */
int32_t pyclipboard_import_rows(VqClipboard* store, const VqClipboardImportRow* rows, size_t row_count, bool at_top,
                                VqClipboardImportAsk ask, void* user_data, VqClipboardImportCounts* out_counts,
                                char* err, size_t err_len);
/* A backup's rows gathered for one import as its file is read, in batches, kept in a private
 * temporary database of their own (written out to a temporary file beyond a small cache, removed
 * when freed), so that a file of any size is imported holding only a few thousand of its rows in
 * memory at once. Any thread, one at a time. */
typedef struct VqClipboardBackupRows VqClipboardBackupRows;
VqClipboardBackupRows* pyclipboard_backup_rows_new(char* err, size_t err_len);
void pyclipboard_backup_rows_free(VqClipboardBackupRows* rows);
/* Adds the rows after those added before, in one transaction: a row with a null or non-UTF-8
 * group name or content fails the call (VQ_CLIPBOARD_INVALID_ARGUMENT) with none of them added. */
int32_t pyclipboard_backup_rows_add(VqClipboardBackupRows* rows, const VqClipboardImportRow* batch, size_t count,
                                    char* err, size_t err_len);
int32_t pyclipboard_backup_rows_add_n(VqClipboardBackupRows* rows, const VqClipboardSizedImportRow* batch, size_t count,
                                      char* err, size_t err_len);
/* Drops every row added so far. */
int32_t pyclipboard_backup_rows_clear(VqClipboardBackupRows* rows, char* err, size_t err_len);
uint64_t pyclipboard_backup_rows_count(const VqClipboardBackupRows* rows);
/* pyclipboard_import_rows over the gathered rows, in the order they were added; the rows stay
 * gathered. */
int32_t pyclipboard_import_backup_rows(VqClipboard* store, VqClipboardBackupRows* rows, bool at_top,
                                       VqClipboardImportAsk ask, void* user_data, VqClipboardImportCounts* out_counts,
                                       char* err, size_t err_len);
/* An import that never finished (its process ended mid-way) is removed by the next opening of
 * the database, on a thread of the handle's own and in steps like a cancel's removal, so that the
 * opening returns at once and the store is used meanwhile; an import started on the handle waits
 * for it first, and closing the handle stops it after its step (the next opening goes on with
 * it). While it runs, the pages, group pages, item rows, group item ids and groups read on the
 * handle leave out the items and groups that import made, so that no window offers what is about
 * to go. found: the items and groups to undo that the opening found, 0 when there was none;
 * removing: whether that removal still runs. */
int64_t pyclipboard_unfinished_import_found(const VqClipboard* store);
bool pyclipboard_unfinished_import_removing(const VqClipboard* store);

int32_t pyclipboard_toggle_pin(VqClipboard* store, int64_t item_id, bool* out_pinned, char* err, size_t err_len);
int32_t pyclipboard_update_item(VqClipboard* store, int64_t item_id, const char* content, const char* title, char* err,
                                size_t err_len);
int32_t pyclipboard_update_item_n(VqClipboard* store, int64_t item_id, const char* content, uint64_t content_len,
                                  const char* title, uint64_t title_len, char* err, size_t err_len);
int32_t pyclipboard_delete_item(VqClipboard* store, int64_t item_id, char* err, size_t err_len);

/* Clearing; the full clear always compacts the file afterwards. */
int32_t pyclipboard_clear_history(VqClipboard* store, bool keep_grouped, char* err, size_t err_len);
int32_t pyclipboard_clear_unpinned_ungrouped(VqClipboard* store, bool vacuum, char* err, size_t err_len);

/* The system clipboard as the application's platform layer gives it: the listener watches it and
 * the writes below offer to it. Data travels as targets, the names the clipboard offers it under
 * (UTF8_STRING, text/html, image/png ...) with their bytes. Every function may be called from
 * any thread of the engine; a watch is used by one thread at a time, but stop_watch, which any
 * thread may call. */
typedef struct VqClipboardWatch VqClipboardWatch;
typedef struct VqClipboardTarget {
    const char* name;
    const uint8_t* data;
    uint64_t len;
} VqClipboardTarget;
typedef struct VqSystemClipboard {
    void* user_data;
    /* A watch that hears every change from its return on; null when the clipboard cannot be
     * watched. close_watch accepts null. */
    VqClipboardWatch* (*open_watch)(void* user_data);
    void (*close_watch)(VqClipboardWatch* watch);
    /* Blocks until the clipboard changed (true), or the watch was stopped or lost (false). */
    bool (*wait_for_change)(VqClipboardWatch* watch);
    /* Ends the wait and any read in progress; later waits return false at once. */
    void (*stop_watch)(VqClipboardWatch* watch);
    /* The changes counted so far (only growing while the process runs), and the number of the
     * latest change that was an offer with own_write set. */
    uint32_t (*sequence)(VqClipboardWatch* watch);
    uint32_t (*own_write_sequence)(VqClipboardWatch* watch);
    /* Reads give up after timeout_ms (INT64_MAX: no bound). What they return through their
     * pointers stays valid until the next call on the watch. targets: the offered names, their
     * count returned (0 when nobody owns the clipboard); read: false when the target was
     * refused, is larger than limit or came too late, with len then the size the owner gave
     * for data larger than limit (0 when it gave none); source_app: the executable name of the
     * owner's process, null when unknown. */
    size_t (*targets)(VqClipboardWatch* watch, int64_t timeout_ms, const char* const** names);
    bool (*read)(VqClipboardWatch* watch, const char* target, uint64_t limit, int64_t timeout_ms, const uint8_t** data,
                 uint64_t* len);
    const char* (*source_app)(VqClipboardWatch* watch);
    /* Takes the clipboard for the targets; false when another client kept it. An offer with
     * own_write set is counted in own_write_sequence. */
    bool (*offer)(void* user_data, const VqClipboardTarget* targets, size_t count, bool own_write);
    /* Whether the clipboard still holds the last offer. */
    bool (*owns)(void* user_data);
    /* The line end of text written for the system's programs ("\n" on Linux); null or empty
     * keeps CR LF, the Windows clipboard's. */
    const char* text_line_end;
    /* Lets go of the bytes the last read returned, once the engine has made its own form of them
     * (a copy's text may be tens of megabytes); null keeps them until the next call. */
    void (*release_read)(VqClipboardWatch* watch);
} VqSystemClipboard;
/* Copies the functions for the whole process; null takes them away (the listener then stops
 * watching at its start and writes fail). The user data and the functions stay valid until the
 * listener has stopped and a later call has replaced them. */
void pyclipboard_set_system_clipboard(const VqSystemClipboard* clipboard);
/* Whether the listener takes a copy's text from this offered target (UTF8_STRING, text/plain and
 * their kin): it reads the first such target in the owner's order that gives any bytes, as UTF-8. */
bool pyclipboard_is_text_target(const char* target);

/* The clipboard listener: one per process, on a thread of its own. The callback runs on that
 * thread with each stored item's JSON (valid during the call) and may call any store function,
 * stop included. A second start while one runs is refused with "监听器已在运行". */
typedef void (*VqClipboardItemCallback)(const char* item_json, void* user_data);
int32_t pyclipboard_start_listener(VqClipboard* store, VqClipboardItemCallback callback, void* user_data, char* err,
                                   size_t err_len);
/* The same listener handing each item's text beside its JSON instead of inside it: a copy's text
 * of tens of megabytes then crosses once, as the store keeps it, rather than escaped into the JSON
 * and read out of it again. item_json is the JSON above with "content" ""; text is the
 * engine's, valid during the call only. */
typedef struct VqClipboardItemText VqClipboardItemText;
typedef void (*VqClipboardItemTextCallback)(const char* item_json, const VqClipboardItemText* text, void* user_data);
int32_t pyclipboard_start_listener_with_text(VqClipboard* store, VqClipboardItemTextCallback callback, void* user_data,
                                             char* err, size_t err_len);
/* The item's text: its UTF-8 bytes, whole (NULs included), into out_data and their count into
 * out_len, both valid while the callback that was given text runs. A null text, or one that is not
 * a text the listener is handing over, fails with VQ_CLIPBOARD_INVALID_ARGUMENT. */
int32_t pyclipboard_item_text_bytes(const VqClipboardItemText* text, const char** out_data, uint64_t* out_len,
                                    char* err, size_t err_len);
void pyclipboard_stop_listener(VqClipboard* store);
/* A copy the listener did not keep, so that the user can be told: the format it was refused for
 * ("CF_UNICODETEXT" for the text), that format's size in bytes as its owner offered it (a text's
 * UTF-8: the size the user copied, known before the copy is read whole; for a copy too late,
 * what the owner had announced, 0 when unknown) and the bound it passed
 * (bytes, or milliseconds for a copy too late). Valid during the call. */
enum {
    VQ_CLIPBOARD_REFUSAL_TOO_LARGE = 1, /* a format the item needs is larger than the history holds */
    VQ_CLIPBOARD_REFUSAL_TOO_LATE = 2,  /* the owner did not hand its data over within the capture's time */
    VQ_CLIPBOARD_REFUSAL_NOT_SAVED = 3  /* the store could not write it: cause and detail say why */
};
typedef struct VqClipboardRefusal {
    int32_t reason;
    const char* format;
    uint64_t size;
    uint64_t limit;
    /* For a copy not saved: the status of the failed write and the store's message; for one too
     * large, VQ_CLIPBOARD_OK and the format's name as the system's clipboard offered it (a target
     * such as UTF8_STRING); else VQ_CLIPBOARD_OK and "". */
    int32_t cause;
    const char* detail;
} VqClipboardRefusal;
/* Called on the listener's thread once for each copy refused, like the item callback. Set before
 * a start; a stop takes it away; null: none. */
typedef void (*VqClipboardRefusalCallback)(const VqClipboardRefusal* refusal, void* user_data);
void pyclipboard_set_refusal_callback(VqClipboardRefusalCallback callback, void* user_data);

/* Writing items back. The clipboard keeps its data as long as this process runs (and beyond,
 * when a clipboard manager takes it at exit); pasted reports whether it now holds the item.
 * Own writes never come back as history items; pyclipboard_set_clipboard_text does. */
int32_t pyclipboard_paste_item(VqClipboard* store, int64_t id, bool with_html, bool move_to_top, bool* pasted,
                               char* err, size_t err_len);
int32_t pyclipboard_paste_as_file(VqClipboard* store, int64_t id, bool* pasted, char* err, size_t err_len);
/* direction: "vertical" or "horizontal" (null: vertical); separator null: "\n". The ids that
 * went into the payload come back in out_ids (freed with engine_buffer_free). */
int32_t pyclipboard_paste_merged(VqClipboard* store, const int64_t* ids, size_t count, bool with_html, bool move_to_top,
                                 const char* separator, bool plain_text, const char* direction, bool keep_merged,
                                 int64_t** out_ids, size_t* out_count, char* err, size_t err_len);
int32_t pyclipboard_paste_merged_n(VqClipboard* store, const int64_t* ids, size_t count, bool with_html,
                                   bool move_to_top, const char* separator, uint64_t separator_len, bool plain_text,
                                   const char* direction, uint64_t direction_len, bool keep_merged, int64_t** out_ids,
                                   size_t* out_count, char* err, size_t err_len);
int32_t pyclipboard_set_clipboard_text(const char* text, char* err, size_t err_len);
int32_t pyclipboard_set_clipboard_text_unrecorded(const char* text, char* err, size_t err_len);
int32_t pyclipboard_set_clipboard_text_n(const char* text, uint64_t text_len, char* err, size_t err_len);
int32_t pyclipboard_set_clipboard_text_unrecorded_n(const char* text, uint64_t text_len, char* err, size_t err_len);
/* Whether this process still holds the clipboard it last wrote. */
bool pyclipboard_owns_clipboard(void);
/* R, G, B, A of a colour text into out (4 bytes). */
bool pyclipboard_parse_color(const char* text, uint8_t* out);
bool pyclipboard_parse_color_n(const char* text, uint64_t text_len, uint8_t* out);
/* The paths of a path-list text as a JSON array ("[]" for none). */
char* pyclipboard_item_file_paths(const char* text);

#ifdef __cplusplus
}
#endif

#endif
