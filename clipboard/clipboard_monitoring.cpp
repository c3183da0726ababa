// The facade's side of the engine's clipboard listener: starting and stopping it, the captured
// items it reports on its own thread, and the suspension of capture during an update hand-over.
#include "clipboard/clipboard_manager.h"

#include "clipboard/store_call.h"
#include "core/logger.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <array>
#include <optional>
#include <utility>

namespace velqa::clipboard {

namespace {

const QString kMonitoringTag = QStringLiteral("Clipboard");

// "a → b (rx)" when the stored bytes differ from the uncompressed ones, else the one size. The
// engine packs the uncompressed total into the high 32 bits of "char_count" and the stored total
// into the low 32 bits; a decimal split would misread every item stored at 10 MB or more.
QString size_text(qint64 packed)
{
    const qint64 uncompressed = packed >> 32;
    const qint64 stored = packed & 0xFFFFFFFFLL;
    if (uncompressed == stored || uncompressed < 1)
        return format_byte_size(uncompressed);
    const double ratio = stored < 1 ? 0.0 : double(uncompressed) / double(stored);
    return QStringLiteral("%1 → %2 (%3x)")
        .arg(format_byte_size(uncompressed), format_byte_size(stored), QString::number(ratio, 'f', 1));
}

void on_native_refusal(const VqClipboardRefusal* refusal, void* user_data)
{
    try {
        if (!refusal)
            return;
        CopyRefusal copy;
        copy.too_late = refusal->reason == VQ_CLIPBOARD_REFUSAL_TOO_LATE;
        copy.format = QString::fromUtf8(refusal->format ? refusal->format : "");
        copy.size = static_cast<qint64>(refusal->size);
        copy.limit = static_cast<qint64>(refusal->limit);
        copy.not_saved = refusal->reason == VQ_CLIPBOARD_REFUSAL_NOT_SAVED;
        copy.cause = refusal->cause;
        copy.detail = QString::fromUtf8(refusal->detail ? refusal->detail : "");
        static_cast<ClipboardManager*>(user_data)->dispatch_refusal(copy);
    } catch (...) {
        // Nothing may unwind into the engine's listener thread.
        log_exception_text(QStringLiteral("unknown exception"), LogMessage("ClipboardManager.on_native_refusal"), true);
    }
}

} // namespace

QString format_byte_size(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes > 1048575)
        return QString::number(double(bytes) / 1024.0 / 1024.0, 'f', 2) + QStringLiteral(" MiB");
    return QString::number(double(bytes) / 1024.0, 'f', 1) + QStringLiteral(" KiB");
}

void ClipboardManager::start_monitoring(ItemCallback receiver)
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store) {
        log_error(LogMessage("管理器不可用"), kMonitoringTag);
        return;
    }
    ItemCallback previous;
    {
        std::lock_guard lock(callback_mutex);
        previous = std::exchange(item_callback_, std::move(receiver));
    }
    std::array<char, store_call::kErrorBufferSize> err{};
    pyclipboard_set_refusal_callback(&on_native_refusal, this);
    const std::int32_t status = pyclipboard_start_listener_with_text(store.get(), &ClipboardManager::on_native_item,
                                                                     this, err.data(), err.size());
    if (status == VQ_CLIPBOARD_OK) {
        log_info(LogMessage("开始监听剪贴板"), kMonitoringTag);
        return;
    }
    log_error(
        LogMessage("启动监听失败: {e}",
                   {{QStringLiteral("e"), store_log_reason(status, store_call::error_text(err.data(), err.size()))}}),
        kMonitoringTag);
}

void ClipboardManager::stop_monitoring()
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return;
    pyclipboard_stop_listener(store.get());
    log_info(LogMessage("🛑 停止监听"), kMonitoringTag);
}

bool ClipboardManager::is_monitoring() const
{
    const std::shared_ptr<VqClipboard> store = backend();
    return store && pyclipboard_is_listening(store.get());
}

void ClipboardManager::clear_item_callback()
{
    ItemCallback dropped;
    RefusalCallback dropped_refusal;
    std::lock_guard lock(callback_mutex);
    dropped = std::exchange(item_callback_, {});
    dropped_refusal = std::exchange(refusal_callback_, {});
}

void ClipboardManager::set_refusal_callback(RefusalCallback receiver)
{
    RefusalCallback previous;
    std::lock_guard lock(callback_mutex);
    previous = std::exchange(refusal_callback_, std::move(receiver));
}

void ClipboardManager::dispatch_refusal(const CopyRefusal& refusal)
{
    if (refusal.not_saved) {
        // A storm of copies onto a full disk is one fault, told once until a copy is saved again.
        if (!saving_failed_.exchange(true))
            tell_copies_not_saved(refusal.cause, refusal.detail);
        return;
    }
    if (refusal.too_late) {
        log_warning(LogMessage("未保存到剪贴板历史: 复制的内容未在 {seconds} 秒内传完",
                               {{QStringLiteral("seconds"), refusal.limit / 1000}}),
                    kMonitoringTag);
    } else {
        log_warning(LogMessage("未保存到剪贴板历史: 复制的 {format} 为 {size}，超过历史可存的 {limit}",
                               {{QStringLiteral("format"), refusal.detail.isEmpty() ? refusal.format : refusal.detail},
                                {QStringLiteral("size"), format_byte_size(refusal.size)},
                                {QStringLiteral("limit"), format_byte_size(refusal.limit)}}),
                    kMonitoringTag);
    }
    RefusalCallback receiver;
    {
        std::lock_guard lock(callback_mutex);
        receiver = refusal_callback_;
    }
    if (receiver)
        receiver(refusal);
}

ClipboardManager::ItemCallback ClipboardManager::item_callback() const
{
    std::lock_guard lock(callback_mutex);
    return item_callback_;
}

namespace {

// The text the listener handed apart, made once into the item's own form; none without one.
std::optional<QString> handed_text(const VqClipboardItemText* text)
{
    const char* data = nullptr;
    std::uint64_t size = 0;
    if (!text || pyclipboard_item_text_bytes(text, &data, &size, nullptr, 0) != VQ_CLIPBOARD_OK)
        return std::nullopt;
    return QString::fromUtf8(data, qsizetype(size));
}

} // namespace

void ClipboardManager::on_native_item(const char* item_json, const VqClipboardItemText* text, void* user_data)
{
    try {
        // The record is read in place and holds no text: a copy's text of tens of megabytes
        // comes apart and is made into the item's form once.
        const char* json = item_json ? item_json : "";
        ClipboardItem item;
        qint64 packed = 0;
        {
            const QJsonObject record = QJsonDocument::fromJson(QByteArray::fromRawData(json, qstrlen(json))).object();
            packed = record.value(QStringLiteral("char_count")).toInteger();
            std::optional<QString> content = handed_text(text);
            item = content ? item_from_json(record, std::move(*content)) : item_from_json(record);
        }
        static_cast<ClipboardManager*>(user_data)->dispatch_native_item(item, packed);
    } catch (const std::exception& e) {
        log_exception(e, LogMessage("ClipboardManager.on_native_item"), true);
    } catch (...) {
        // Nothing may unwind into the engine's listener thread.
        log_exception_text(QStringLiteral("unknown exception"), LogMessage("ClipboardManager.on_native_item"), true);
    }
}

void ClipboardManager::dispatch_native_item(const ClipboardItem& item, qint64 packed_sizes)
{
    // The content itself stays out of the log: only what identifies the item and its size.
    if (packed_sizes < 1) {
        log_debug(LogMessage("新内容: ID={item_id} {kind}", {{QStringLiteral("item_id"), item.id},
                                                             {QStringLiteral("kind"), stored_content_type(item)}}),
                  kMonitoringTag);
    } else {
        log_debug(LogMessage("新内容: ID={item_id} {kind}  [{size_info}]",
                             {{QStringLiteral("item_id"), item.id},
                              {QStringLiteral("kind"), stored_content_type(item)},
                              {QStringLiteral("size_info"), size_text(packed_sizes)}}),
                  kMonitoringTag);
    }
    if (saving_failed_.exchange(false))
        tell_copies_saved_again();
    const ItemCallback receiver = item_callback();
    if (receiver)
        receiver(item);
}

bool ClipboardManager::try_suspend_capture()
{
    const std::shared_ptr<VqClipboard> store = backend();
    return !store || pyclipboard_try_pause_capture(store.get());
}

bool ClipboardManager::capture_in_progress()
{
    const std::shared_ptr<VqClipboard> store = backend();
    return store && pyclipboard_capture_in_progress(store.get()) > 0;
}

void ClipboardManager::resume_capture()
{
    if (const std::shared_ptr<VqClipboard> store = backend())
        pyclipboard_resume_capture(store.get());
}

} // namespace velqa::clipboard
