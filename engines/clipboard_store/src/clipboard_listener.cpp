#include "clipboard_listener.h"

#include "clipboard_capture.h"
#include "image_files.h"
#include "platform/base/thread_name.h"
#include "store_error.h"
#include "system_clipboard.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace velqa::clipboard_store {
namespace {

using ClipboardListenerClock = std::chrono::steady_clock;

constexpr std::uint64_t kItemTextMark = 0x7471'6974'656d'7478;

struct RefusalCallback {
    VqClipboardRefusalCallback function;
    void* user_data;
};

// Each element has its own lock; none is held while another is taken.
struct ListenerState {
    std::mutex callback_lock;
    std::shared_ptr<ItemReceiver> callback;
    std::shared_ptr<RefusalCallback> refusal_callback;
    std::mutex reported_lock;
    std::optional<std::pair<std::int64_t, ClipboardListenerClock::time_point>> last_reported;
    std::mutex watcher_lock;
    std::shared_ptr<ClipboardWatcher> watcher;
    std::mutex thread_lock;
    std::thread thread;
    // The thread of a start made from that thread's own callback: it cannot join itself, so the
    // next start or stop made on another thread joins it.
    std::thread retired;
    // Each start's number: a thread from an earlier start never takes over a later start's
    // watching, whatever the order in which it notices a stop.
    std::atomic<std::uint64_t> generation{0};
};

// Never destroyed: its thread may still read it while the listener's end below joins it.
ListenerState& state()
{
    static auto* listener = new ListenerState;
    return *listener;
}

// An exit() that bypasses the application's own end (Qt's, when the X server goes) runs the
// destructors of static objects: this one stops the listener and joins its thread there, so that
// no running thread is left to the end of the process, and a write it has begun ends whole before
// the logger its callback writes to goes (made at the first start, after the logger).
struct ListenerEnd {
    ListenerEnd() = default;
    ListenerEnd(const ListenerEnd&) = delete;
    ListenerEnd& operator=(const ListenerEnd&) = delete;
    ~ListenerEnd() { stop_listener(); }
};

// The caller holds thread_lock.
void join_other_thread(std::thread& thread)
{
    if (thread.joinable() && thread.get_id() != std::this_thread::get_id()) {
        thread.join();
    }
}

bool throttled(std::int64_t id)
{
    ListenerState& s = state();
    std::lock_guard lock(s.reported_lock);
    const auto now = ClipboardListenerClock::now();
    if (s.last_reported && s.last_reported->first == id &&
        now - s.last_reported->second < std::chrono::milliseconds(350)) {
        return true;
    }
    s.last_reported = std::pair{id, now};
    return false;
}

void send_json(const ItemReceiver& receiver, const ItemRecord& item)
{
    engine::JsonWriter json;
    std::string text = engine::write_clipboard_item(json, item).take();
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    receiver.json(text.c_str(), receiver.user_data);
}

// The record's JSON is written with its content taken out for the while, so that the text is
// neither copied nor escaped into it.
void send_with_text(const ItemReceiver& receiver, ItemRecord& item)
{
    const std::string content = std::exchange(item.content, {});
    engine::JsonWriter json;
    const std::string fields = engine::write_clipboard_item(json, item).take();
    VqClipboardItemText text;
    text.mark = kItemTextMark;
    text.data = content.data();
    text.size = content.size();
    receiver.with_text(fields.c_str(), &text, receiver.user_data);
}

void send_notice(ItemRecord& item)
{
    if (throttled(item.id)) {
        return;
    }
    std::shared_ptr<ItemReceiver> callback;
    {
        std::lock_guard lock(state().callback_lock);
        callback = state().callback;
    }
    if (callback && callback->with_text) {
        send_with_text(*callback, item);
    } else if (callback && callback->json) {
        send_json(*callback, item);
    }
}

void send_refusal(const CaptureRefusal& refusal)
{
    std::shared_ptr<RefusalCallback> callback;
    {
        std::lock_guard lock(state().callback_lock);
        callback = state().refusal_callback;
    }
    if (!callback) {
        return;
    }
    const VqClipboardRefusal record{refusal.reason, refusal.format.c_str(), refusal.size,
                                    refusal.limit,  refusal.cause,          refusal.detail.c_str()};
    callback->function(&record, callback->user_data);
}

bool current(std::uint64_t generation)
{
    return process_state().listening.load() && state().generation.load() == generation;
}

void listen(CaptureHandler handler, std::uint64_t generation, std::shared_ptr<ClipboardWatcher> watcher)
{
    platform::base::set_current_thread_name("clipboard-listener");
    {
        std::lock_guard lock(state().watcher_lock);
        if (!current(generation)) {
            return;
        }
        if (!watcher->ok()) {
            process_state().listening.store(false);
            return;
        }
        state().watcher = watcher;
    }
    while (current(generation) && watcher->wait_for_change()) {
        on_clipboard_change(*watcher, handler);
    }
    std::lock_guard lock(state().watcher_lock);
    if (state().watcher == watcher) {
        state().watcher.reset();
    }
}

} // namespace

bool is_item_text(const VqClipboardItemText* text)
{
    return text && text->mark == kItemTextMark;
}

void start_listener(VqClipboard& store, const ItemReceiver& receiver)
{
    ListenerState& s = state();
    std::shared_ptr<ItemReceiver> made;
    if (receiver.json || receiver.with_text) {
        made = std::make_shared<ItemReceiver>(receiver);
    }
    bool expected = false;
    if (!process_state().listening.compare_exchange_strong(expected, true)) {
        refuse("监听器已在运行");
    }
    // Made after the process state it reads, so that it goes first.
    static ListenerEnd end;
    // Join an earlier thread before anything else, so that a thread stopped from its own
    // callback has ended before the new one starts watching.
    const std::uint64_t generation = s.generation.fetch_add(1) + 1;
    std::lock_guard thread_lock(s.thread_lock);
    join_other_thread(s.retired);
    if (s.thread.joinable() && s.thread.get_id() == std::this_thread::get_id()) {
        s.retired = std::move(s.thread); // started again from its own callback: it ends on its next check
    }
    join_other_thread(s.thread);
    if (made) {
        std::lock_guard lock(s.callback_lock);
        s.callback = made;
    }
    CaptureHandler handler;
    handler.database = store.database;
    {
        std::lock_guard lock(store.database->lock);
        handler.images = images_folder(store.database->path);
    }
    handler.notice = send_notice;
    handler.refusal = send_refusal;
    // The watcher selects its notices before the start returns, so a copy made right after the
    // start is never missed.
    auto watcher = std::make_shared<ClipboardWatcher>();
    try {
        s.thread = std::thread(listen, std::move(handler), generation, std::move(watcher));
    } catch (const std::system_error& error) {
        process_state().listening.store(false);
        throw StoreError(std::string("failed to spawn thread: ") + error.what());
    }
}

void set_refusal_callback(VqClipboardRefusalCallback callback, void* user_data)
{
    std::shared_ptr<RefusalCallback> made;
    if (callback) {
        made = std::make_shared<RefusalCallback>(RefusalCallback{callback, user_data});
    }
    std::lock_guard lock(state().callback_lock);
    state().refusal_callback = std::move(made);
}

void stop_listener()
{
    ListenerState& s = state();
    process_state().listening.store(false);
    {
        std::lock_guard lock(s.watcher_lock);
        if (s.watcher) {
            s.watcher->stop();
            s.watcher.reset();
        }
    }
    {
        std::lock_guard lock(s.callback_lock);
        s.callback.reset();
        s.refusal_callback.reset();
    }
    {
        std::lock_guard lock(s.reported_lock);
        s.last_reported.reset();
    }
    std::lock_guard lock(s.thread_lock);
    join_other_thread(s.thread);
    join_other_thread(s.retired);
}

} // namespace velqa::clipboard_store
