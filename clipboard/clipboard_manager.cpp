/*
 * Connects Qt callers to the engine's C functions through one shared store handle. A typical call
 * copies the handle under the mutex, converts its Qt arguments into locals that outlive the call,
 * hands a lambda to run, and only on success turns the engine's JSON, ids or bytes into Qt values.
 * Opening wraps the raw handle in a shared_ptr whose deleter also signals the close, and
 * let_go_of_store waits for that signal. The constructor opens the store, publishes it and only
 * then applies the remaining settings. Writing plain text to the clipboard needs no handle and
 * bypasses this path.
 */
#include "clipboard/clipboard_manager.h"

#include "clipboard/clipboard_data_notifier.h"
#include "clipboard/read_cancel.h"
#include "clipboard/store_call.h"
#include "core/logger.h"
#include "engine_common.h"
#include "settings/tool_settings_manager.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace velqa::clipboard {

using store_call::json_array;
using store_call::run;
using store_call::take_text;
using store_call::Utf8Argument;

namespace {

const QString kManagerTag = QStringLiteral("Clipboard");

// Gives the engine's optional integers their C form: null for no value, otherwise the address
// inside the caller's optional. Nothing is copied, so the optional must live until the engine call
// returns; the callers pass their own parameters, which do. The cast is needed where qint64 and
// std::int64_t are different types of the same width.
const std::int64_t* pointer_to(const std::optional<qint64>& value)
{
    return value ? reinterpret_cast<const std::int64_t*>(&*value) : nullptr;
}

// Keeps the array's order and length: an element that is not a JSON object becomes an empty object
// and still yields an item, rather than being skipped.
QList<ClipboardItem> items_of(const std::optional<QByteArray>& text)
{
    QList<ClipboardItem> items;
    for (const QJsonValue& value : json_array(text))
        items.append(item_from_json(value.toObject()));
    return items;
}

// The QString that to_json makes is gone when this returns, so the argument must carry its own
// encoded bytes. No rule stays an absent optional, distinct from a rule with empty fields.
Utf8Argument rule_argument(const std::optional<FilterRule>& rule)
{
    return Utf8Argument(rule ? std::optional<QString>(rule->to_json()) : std::nullopt);
}

// The store's close, told to whoever waits for it: its last copy may go on any thread.
struct StoreClose {
    // Guards closed and pairs with changed. The deleter and the waiter each hold this struct
    // through a shared_ptr, so it outlives the store and whichever of the two ends first.
    std::mutex lock;
    std::condition_variable changed;
    bool closed = false;
};

// The deleter of the store's last copy.
struct StoreCloser {
    std::shared_ptr<StoreClose> close;
    void operator()(VqClipboard* store) const
    {
        // The store is closed before the flag is set, so a waiter that sees closed may rely on the
        // close having returned. It also runs outside the lock, so a long close does not stop a
        // waiter from timing out.
        pyclipboard_close(store);
        std::lock_guard guard(close->lock);
        close->closed = true;
        close->changed.notify_all();
    }
};

// Where a damaged file set aside was, until its carrying over has ended.
struct SetAside {
    QString path;
};

// Runs once the carrying over ends, and takes ownership of user_data first, so the SetAside is
// freed on every way out, an exception included. A null aside is told as an empty path.
void on_salvage_done(const char* aside, std::uint64_t items, std::uint64_t groups, bool cut_short, void* user_data)
{
    const std::unique_ptr<SetAside> set_aside(static_cast<SetAside*>(user_data));
    try {
        tell_store_carried_over(set_aside->path, QString::fromUtf8(aside ? aside : ""), items, groups, cut_short);
    } catch (...) {
        // Nothing may unwind into the store's thread.
    }
}

} // namespace

// Order matters here: the deleter's state, the error buffer and the SetAside are prepared first,
// then the engine opens the store, its texts are collected, and the handle is wrapped last. A null
// handle returns an empty pointer, with error filled when the caller asked for it.
std::shared_ptr<VqClipboard> open_backend(const QString& path, QString* error, int* cause)
{
    // Made before the store opens, so that nothing but the wrapping below can fail once it is.
    StoreCloser closer{std::make_shared<StoreClose>()};
    std::array<char, store_call::kErrorBufferSize> err{};
    // Opened with the limit in force, so that its trim runs before the removal of an unfinished
    // import starts: a trim after it would delete as many of the user's items as it gave back.
    const int limit = ToolSettingsManager::instance()->clipboard_history_limit();
    // Owned here until the engine is known to have a carrying over to run. If the opening fails,
    // sets nothing aside or sets aside a folder, this unique_ptr frees it, which relies on the
    // engine not calling on_salvage_done in those cases.
    auto set_aside = std::make_unique<SetAside>(SetAside{path});
    std::int32_t found = VQ_CLIPBOARD_OK;
    char* aside = nullptr;
    char* damage = nullptr;
    // With its length, so that a path holding a NUL is refused rather than opened as the part before it.
    const Utf8Argument path_arg(path);
    VqClipboard* raw =
        pyclipboard_open_or_set_aside_n(path_arg.pointer(), path_arg.length(), limit, &on_salvage_done, set_aside.get(),
                                        &found, &aside, &damage, err.data(), err.size());
    // Both texts are taken before the check of the handle, so they are dealt with on a failed
    // opening too.
    const std::optional<QByteArray> aside_text = take_text(aside);
    const std::optional<QByteArray> damage_text = take_text(damage);
    // Written on success as well as on failure: a store can open while found tells what stood in
    // its place, such as VQ_CLIPBOARD_NOT_A_FILE. Callers must judge success by the returned
    // pointer, not by this status.
    if (cause)
        *cause = found;
    if (!raw) {
        if (error)
            *error = store_call::error_text(err.data(), err.size());
        return {};
    }
    if (aside_text && found == VQ_CLIPBOARD_NOT_A_FILE) {
        // A folder holds no rows to carry over: told at once.
        tell_store_folder_set_aside(path, QString::fromUtf8(*aside_text));
    } else if (aside_text) {
        // The carrying over owns it now, and tells its end.
        set_aside.release();
        tell_store_set_aside(QString::fromUtf8(*aside_text), damage_text ? QString::fromUtf8(*damage_text) : QString());
    }
    // An import that never finished (the program ended mid-way) is being removed by the store.
    if (const std::int64_t found = pyclipboard_unfinished_import_found(raw); found > 0) {
        log_info(LogMessage("正在移除未完成的导入所加的内容: {count} 项", {{QStringLiteral("count"), qint64(found)}}),
                 kManagerTag);
        // Reached only when the store reports a count above 0, so an ordinary opening starts no
        // watch.
        watch_unfinished_import_removal();
    }
    // A shared_ptr whose allocation throws runs the deleter on the handle itself.
    return std::shared_ptr<VqClipboard>(raw, std::move(closer));
}

// Takes its copy by value, so the caller must move its own in: a copy left with the caller keeps
// the store open, and the wait then runs to its timeout. A timeout cancels nothing; the store
// still closes when the last copy goes.
bool let_go_of_store(std::shared_ptr<VqClipboard> store, std::chrono::milliseconds timeout)
{
    if (!store)
        return true;
    const StoreCloser* closer = std::get_deleter<StoreCloser>(store);
    // Copied out before the reset, because the deleter lives in the shared_ptr's control block and
    // may be destroyed with it. Without this copy there would be nothing left to wait on.
    const std::shared_ptr<StoreClose> close = closer ? closer->close : nullptr;
    store.reset();
    // A handle that does not carry a StoreCloser gives no signal, so it is answered with true at
    // once, without a wait.
    if (!close)
        return true;
    std::unique_lock guard(close->lock);
    // The predicate is tested before the first wait, so a close that ran inside the reset above
    // returns true immediately. It also absorbs spurious wakeups.
    return close->changed.wait_for(guard, timeout, [&] { return close->closed; });
}

// Static, so one lock serves the whole process; std::mutex has a constexpr constructor, so it is
// ready before any dynamic initialisation.
std::mutex ClipboardManager::callback_mutex;

namespace {

// The facade once made, for the exit's close, which must not make one.
std::atomic<ClipboardManager*> made_clipboard_manager{nullptr};

} // namespace

ClipboardManager& ClipboardManager::instance()
{
    // Initialised once even when several threads arrive together: the others wait for the first.
    // Only a pointer is static, so no destructor runs at exit and the store is closed by
    // close_at_exit instead.
    static ClipboardManager* const manager = [] {
        auto* made = new ClipboardManager;
        // Published after the constructor has returned, so close_at_exit sees either null or a
        // fully built manager.
        made_clipboard_manager = made;
        return made;
    }();
    return *manager;
}

// The handle that close_backend returns is dropped at the end of the statement, which closes the
// store here if no other thread holds a copy. Nothing waits for such a thread, unlike
// let_go_of_store.
void ClipboardManager::close_at_exit()
{
    if (ClipboardManager* manager = made_clipboard_manager.load())
        manager->close_backend();
}

// A failed opening still leaves a usable object: backend_ stays null and is_available answers
// false.
ClipboardManager::ClipboardManager()
{
    QString error;
    int cause = VQ_CLIPBOARD_OK;
    const QString path = resolve_database_path({});
    std::shared_ptr<VqClipboard> opened = open_backend(path, &error, &cause);
    if (!opened) {
        // Once: the manager lives for the whole process, and without a store nothing is kept.
        tell_store_not_opened(path, cause, error);
        return;
    }
    // The handle must be in place before the settings are applied, since the code after this point
    // finds the store through the manager.
    set_backend(std::move(opened));
    log_info(LogMessage("管理器初始化成功"), kManagerTag);
    apply_settings_after_opening();
}

// The copy is made under the lock and used outside it. Holding it keeps the store open for the
// length of a call, even if the manager's own handle is replaced meanwhile.
std::shared_ptr<VqClipboard> ClipboardManager::backend() const
{
    std::lock_guard lock(mutex_);
    return backend_;
}

// True only for the moment of asking: another thread may close the store right after. Code that
// needs the store across several steps should hold the result of backend() instead.
bool ClipboardManager::is_available() const
{
    return backend() != nullptr;
}

// Returns the id the engine wrote, read only after run reports success; a failure gives an empty
// optional, never the initial 0.
std::optional<qint64> ClipboardManager::add_item(const QString& content, const QString& content_type,
                                                 const std::optional<QString>& title)
{
    std::int64_t id = 0;
    const Utf8Argument content_arg(content), type_arg(content_type), title_arg(title);
    if (!run(backend(), "添加内容失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_add_item_n(store, content_arg.pointer(), content_arg.length(), type_arg.pointer(),
                                          title_arg.pointer(), title_arg.length(), &id, err, len);
        }))
        return std::nullopt;
    log_info(LogMessage("添加内容成功: ID={item_id}", {{QStringLiteral("item_id"), qint64(id)}}), kManagerTag);
    return id;
}

// An empty optional covers three cases: the call failed, it succeeded without giving any text, or
// the text did not parse to a JSON object. The caller cannot tell them apart.
std::optional<ClipboardItem> ClipboardManager::item(qint64 id)
{
    char* json = nullptr;
    if (!run(backend(), "获取项失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_item(store, id, &json, err, len);
        }))
        return std::nullopt;
    const std::optional<QByteArray> text = take_text(json);
    if (!text)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*text);
    if (!document.isObject())
        return std::nullopt;
    return item_from_json(document.object());
}

// A missing group_id reaches the engine as a null pointer, not as some reserved id such as 0. An
// empty list can mean an empty page as well as a failure.
QList<ClipboardItem> ClipboardManager::group_items(std::optional<qint64> group_id, qint64 offset, qint64 limit)
{
    char* json = nullptr;
    if (!run(backend(), "按分组查询失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_items_by_group(store, pointer_to(group_id), offset, limit, &json, err, len);
        }))
        return {};
    return items_of(take_text(json));
}

QList<ClipboardItem> ClipboardManager::search_group_items(qint64 group_id, qint64 offset, qint64 limit,
                                                          const std::optional<QString>& search,
                                                          const FilterRule& filter, std::optional<qint64> from,
                                                          std::optional<qint64> to, qint64 shown_text,
                                                          const ReadCancel* cancel)
{
    char* json = nullptr;
    // Named locals rather than temporaries inside the lambda, because their pointers must stay
    // valid until the engine returns.
    const Utf8Argument search_arg(search), kind_arg(filter.kind), app_arg(filter.app);
    if (!run(backend(), "按分组查询失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_search_group_rows_n(
                store, group_id, offset, limit, search_arg.pointer(), search_arg.length(), kind_arg.pointer(),
                kind_arg.length(), app_arg.pointer(), app_arg.length(), pointer_to(from), pointer_to(to), shown_text,
                cancel ? cancel->handle() : nullptr, &json, err, len);
        }))
        return {};
    return items_of(take_text(json));
}

// Differs from search_group_items in its scope: no group id is passed, and ungrouped_only narrows
// the page instead. The search, the filter and the time bounds go the same way.
QList<ClipboardItem> ClipboardManager::history_page(qint64 offset, qint64 limit, const std::optional<QString>& search,
                                                    const FilterRule& filter, std::optional<qint64> from,
                                                    std::optional<qint64> to, bool ungrouped_only, qint64 shown_text,
                                                    const ReadCancel* cancel)
{
    char* json = nullptr;
    const Utf8Argument search_arg(search), kind_arg(filter.kind), app_arg(filter.app);
    if (!run(backend(), "获取历史失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_history_rows_n(store, offset, limit, search_arg.pointer(), search_arg.length(),
                                                  kind_arg.pointer(), kind_arg.length(), app_arg.pointer(),
                                                  app_arg.length(), pointer_to(from), pointer_to(to), ungrouped_only,
                                                  shown_text, cancel ? cancel->handle() : nullptr, &json, err, len);
        }))
        return {};
    return items_of(take_text(json));
}

QList<qint64> ClipboardManager::group_item_ids(std::optional<qint64> group_id, qint64 limit)
{
    // The engine writes straight into this list, so it is sized to the limit first and cut to the
    // count afterwards. With a limit of 500 and 3 ids written, 500 slots shrink to 3. A limit of
    // -1 gives no slots rather than a negative size.
    QList<qint64> ids(std::max<qint64>(limit, 0));
    std::size_t count = 0;
    // Backs the cast of the buffer below: a different width would make the engine's writes land
    // across the list's elements.
    static_assert(sizeof(qint64) == sizeof(std::int64_t));
    if (!run(backend(), "按分组查询失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_group_item_ids(store, pointer_to(group_id),
                                                  reinterpret_cast<std::int64_t*>(ids.data()), std::size_t(ids.size()),
                                                  &count, err, len);
        }))
        return {};
    ids.resize(qsizetype(count));
    return ids;
}

// The optional keeps a failure apart from an empty group, which answers 0.
std::optional<qint64> ClipboardManager::group_item_count(std::optional<qint64> group_id)
{
    std::int64_t count = 0;
    if (!run(backend(), "按分组查询失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_count_group_items(store, pointer_to(group_id), &count, err, len);
        }))
        return std::nullopt;
    return qint64(count);
}

QList<ClipboardItem> ClipboardManager::item_rows(const QList<qint64>& ids, qint64 shown_text)
{
    // No ids means no rows, so the engine is not called; an empty vector's data() may also be
    // null.
    if (ids.isEmpty())
        return {};
    char* json = nullptr;
    const std::vector<std::int64_t> wanted(ids.begin(), ids.end());
    if (!run(backend(), "获取项失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_item_rows(store, wanted.data(), wanted.size(), shown_text, &json, err, len);
        }))
        return {};
    return items_of(take_text(json));
}

QList<ClipboardGroup> ClipboardManager::groups()
{
    char* json = nullptr;
    if (!run(backend(), "获取分组失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_groups(store, &json, err, len);
        }))
        return {};
    QList<ClipboardGroup> groups;
    // Before C++23 the text from take_text is destroyed before the first pass of the loop, so this
    // relies on json_array returning an array that does not refer to it.
    for (const QJsonValue& value : json_array(take_text(json)))
        groups.append(group_from_json(value.toObject()));
    return groups;
}

// The rule travels as JSON text made by FilterRule::to_json. The new id is returned only on
// success.
std::optional<qint64> ClipboardManager::create_group(const QString& name, const std::optional<QString>& color,
                                                     const std::optional<QString>& icon, int group_type,
                                                     const std::optional<FilterRule>& rule)
{
    std::int64_t id = 0;
    const Utf8Argument name_arg(name), color_arg(color), icon_arg(icon);
    const auto rule_arg = rule_argument(rule);
    if (!run(backend(), "创建分组失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_create_group_n(store, name_arg.pointer(), name_arg.length(), color_arg.pointer(),
                                              color_arg.length(), icon_arg.pointer(), icon_arg.length(), group_type,
                                              rule_arg.pointer(), rule_arg.length(), &id, err, len);
        }))
        return std::nullopt;
    return id;
}

// Every field is sent on each call, and nothing here fills an omitted one from the stored group. A
// caller changing only the name should therefore pass the present colour, icon, type and rule as
// well.
bool ClipboardManager::update_group(qint64 id, const QString& name, const std::optional<QString>& color,
                                    const std::optional<QString>& icon, int group_type,
                                    const std::optional<FilterRule>& rule)
{
    const Utf8Argument name_arg(name), color_arg(color), icon_arg(icon);
    const auto rule_arg = rule_argument(rule);
    return run(backend(), "更新分组失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_update_group_n(store, id, name_arg.pointer(), name_arg.length(), color_arg.pointer(),
                                          color_arg.length(), icon_arg.pointer(), icon_arg.length(), group_type,
                                          rule_arg.pointer(), rule_arg.length(), err, len);
    });
}

bool ClipboardManager::delete_group(qint64 id)
{
    return run(backend(), "删除分组失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_delete_group(store, id, err, len);
    });
}

// The place is given by neighbours, not by an index: an absent upper or lower is passed as a null
// pointer. Reordering an item follows the same form.
bool ClipboardManager::reorder_group(qint64 id, std::optional<qint64> upper, std::optional<qint64> lower)
{
    return run(backend(), "调整分组顺序失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_reorder_group(store, id, pointer_to(upper), pointer_to(lower), err, len);
    });
}

bool ClipboardManager::reorder_item(qint64 id, std::optional<qint64> upper, std::optional<qint64> lower)
{
    return run(backend(), "调整内容顺序失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_reorder_item(store, id, pointer_to(upper), pointer_to(lower), err, len);
    });
}

bool ClipboardManager::move_items_to_group(const QList<qint64>& ids, std::optional<qint64> group_id)
{
    // Taken once and used for the call below, so the check and the move see the same store even if
    // it is replaced in between. Without a store the setting is not even read.
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return false;
    // Read on each move, so a changed setting counts from the next one. The comparison is exact
    // and case-sensitive: any value but "top", including "Top", gives false.
    const bool at_top = ToolSettingsManager::instance()->clipboard_group_add_position() == QLatin1String("top");
    const std::vector<std::int64_t> values(ids.begin(), ids.end());
    return run(store, "移动到分组失败: {e}", [&](VqClipboard* handle, char* err, std::size_t len) {
        return pyclipboard_move_to_group(handle, values.data(), values.size(), pointer_to(group_id), at_top, err, len);
    });
}

// Goes through the list form, so a single item obeys the same position setting.
bool ClipboardManager::move_item_to_group(qint64 id, std::optional<qint64> group_id)
{
    return move_items_to_group({id}, group_id);
}

bool ClipboardManager::update_item(qint64 id, const QString& content, const std::optional<QString>& title)
{
    const Utf8Argument content_arg(content), title_arg(title);
    return run(backend(), "更新内容失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_update_item_n(store, id, content_arg.pointer(), content_arg.length(), title_arg.pointer(),
                                         title_arg.length(), err, len);
    });
}

// False has two meanings, now unpinned or failed, so a caller that must know which has to read the
// item again. The call stands left of && because it is what fills pinned.
bool ClipboardManager::toggle_pin(qint64 id)
{
    bool pinned = false;
    return run(backend(), "置顶失败: {e}",
               [&](VqClipboard* store, char* err, std::size_t len) {
                   return pyclipboard_toggle_pin(store, id, &pinned, err, len);
               }) &&
           pinned;
}

bool ClipboardManager::delete_item(qint64 id)
{
    return run(backend(), "删除失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
        return pyclipboard_delete_item(store, id, err, len);
    });
}

// The log line follows the engine's success, so a failed clearing never appears as done.
bool ClipboardManager::clear_history(bool keep_grouped)
{
    if (!run(backend(), "清空失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_clear_history(store, keep_grouped, err, len);
        }))
        return false;
    log_info(LogMessage("🗑️ 历史已清空 (keep_grouped={keep_grouped})",
                        {{QStringLiteral("keep_grouped"), keep_grouped}}),
             kManagerTag);
    return true;
}

bool ClipboardManager::clear_unpinned_ungrouped(bool compact)
{
    if (!run(backend(), "清空失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_clear_unpinned_ungrouped(store, compact, err, len);
        }))
        return false;
    log_info(LogMessage("🗑️ 已清理未置顶且未分组的历史"), kManagerTag);
    return true;
}

std::optional<QByteArray> ClipboardManager::image_bytes(const QString& image_id)
{
    std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    const Utf8Argument id_arg(image_id);
    if (!run(backend(), "获取图片失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_image(store, id_arg.pointer(), &data, &length, err, len);
        }))
        return std::nullopt;
    // Success without data is answered like a missing image, and there is no buffer to free. A
    // non-null buffer of length 0 goes on and gives an empty array.
    if (!data)
        return std::nullopt;
    // Makes a deep copy, so the engine's buffer can be freed straight after. The free must get the
    // length the engine reported, and must come after the copy.
    QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(length));
    engine_buffer_free(data, length);
    return bytes;
}

// Two conditions must hold: the call succeeded and the engine reported a paste through pasted. A
// call that succeeds without pasting therefore gives false. paste_as_file answers in the same way.
bool ClipboardManager::paste_item(qint64 id, bool rich, bool move_to_top)
{
    bool pasted = false;
    return run(backend(), "粘贴失败: {e}",
               [&](VqClipboard* store, char* err, std::size_t len) {
                   return pyclipboard_paste_item(store, id, rich, move_to_top, &pasted, err, len);
               }) &&
           pasted;
}

bool ClipboardManager::paste_as_file(qint64 id)
{
    bool pasted = false;
    return run(backend(), "作为文件粘贴失败: {e}",
               [&](VqClipboard* store, char* err, std::size_t len) {
                   return pyclipboard_paste_as_file(store, id, &pasted, err, len);
               }) &&
           pasted;
}

// Returns the ids the engine reports, which need not equal the ids passed in. An empty list stands
// for a failure as well as for no ids reported.
QList<qint64> ClipboardManager::paste_merged(const QList<qint64>& ids, bool rich, bool move_to_top,
                                             const QString& separator, bool plain_text, const QString& layout,
                                             bool keep_merged)
{
    const std::vector<std::int64_t> values(ids.begin(), ids.end());
    const Utf8Argument separator_arg(separator), layout_arg(layout);
    std::int64_t* out = nullptr;
    std::size_t count = 0;
    if (!run(backend(), "合并粘贴失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_paste_merged_n(
                store, values.data(), values.size(), rich, move_to_top, separator_arg.pointer(), separator_arg.length(),
                plain_text, layout_arg.pointer(), layout_arg.length(), keep_merged, &out, &count, err, len);
        }))
        return {};
    QList<qint64> merged;
    if (out) {
        merged.reserve(static_cast<qsizetype>(count));
        for (std::size_t k = 0; k < count; ++k)
            merged.append(out[k]);
        // The free counts in bytes, not in elements: 3 ids are 24 bytes. It runs for any non-null
        // buffer, even when count is 0.
        engine_buffer_free(reinterpret_cast<std::uint8_t*>(out), count * sizeof(std::int64_t));
    }
    return merged;
}

QList<SourceAppCount> ClipboardManager::source_app_stats()
{
    char* json = nullptr;
    if (!run(backend(), "获取来源应用失败: {e}", [&](VqClipboard* store, char* err, std::size_t len) {
            return pyclipboard_get_source_apps(store, &json, err, len);
        }))
        return {};
    QList<SourceAppCount> stats;
    for (const QJsonValue& value : json_array(take_text(json))) {
        const QJsonObject row = value.toObject();
        // A row lacking a key is kept, with an empty name or a count of 0. The braces fill
        // SourceAppCount by position, so they must follow its field order.
        stats.append({row.value(QStringLiteral("app")).toString(), row.value(QStringLiteral("count")).toInteger()});
    }
    return stats;
}

// Called without run because this engine function returns its text directly and takes no error
// buffer. An empty optional means no store is open; an empty string means the store gave no text.
// The local handle keeps the store open during the call.
std::optional<QString> ClipboardManager::images_dir()
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return std::nullopt;
    const std::optional<QByteArray> text = take_text(pyclipboard_images_dir(store.get()));
    return text ? QString::fromUtf8(*text) : QString();
}

namespace {

// Shared body of the two text writers, which differ only in the engine function passed in. Both
// must keep this exact signature. error is written only on failure, so a caller's earlier text
// stays in it after a success.
bool write_text(const QString& text, QString* error, int32_t (*writer)(const char*, std::uint64_t, char*, std::size_t))
{
    std::array<char, store_call::kErrorBufferSize> err{};
    const Utf8Argument bytes(text);
    const std::int32_t status = writer(bytes.pointer(), bytes.length(), err.data(), err.size());
    if (status == VQ_CLIPBOARD_OK)
        return true;
    if (error)
        *error = store_log_reason(status, store_call::error_text(err.data(), err.size()));
    return false;
}

} // namespace

bool ClipboardManager::set_clipboard_text(const QString& text, QString* error)
{
    return write_text(text, error, pyclipboard_set_clipboard_text_n);
}

bool ClipboardManager::set_clipboard_text_unrecorded(const QString& text, QString* error)
{
    return write_text(text, error, pyclipboard_set_clipboard_text_unrecorded_n);
}

quint64 ClipboardManager::max_stitched_pixels()
{
    return pyclipboard_max_merged_image_pixels();
}

} // namespace velqa::clipboard
