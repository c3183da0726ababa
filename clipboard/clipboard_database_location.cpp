// Where the history database lives, the settings pushed into it, releasing it for a move,
// reopening it elsewhere with monitoring restored, and its storage mode.
#include "clipboard/clipboard_manager.h"

#include "clipboard/store_call.h"
#include "core/logger.h"
#include "platform/base/user_folders.h"
#include "settings/tool_settings_manager.h"

#include <QDir>

#include <array>

namespace velqa::clipboard {

namespace {

const QString kDatabaseLocationTag = QStringLiteral("Clipboard");
// A call in flight on the store (a page read, a merged paste's stitching) returns well within
// this; one that has not by then is stuck, and its close is left to it.
constexpr std::chrono::seconds kStoreCloseWait{10};

} // namespace

std::optional<QString> ClipboardManager::database_path() const
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return std::nullopt;
    const std::optional<QByteArray> text = store_call::take_text(pyclipboard_database_path(store.get()));
    return text ? QString::fromUtf8(*text) : QString();
}

QString ClipboardManager::default_database_path()
{
    // The per-user data folder, not the roaming settings folder: the history is data, not
    // configuration. The engine creates the missing folders when it opens the file.
    return QDir(platform::local_app_data_dir()).filePath(QStringLiteral("pyclipboard/clipboard.db"));
}

QString ClipboardManager::resolve_database_path(const QString& path)
{
    if (!path.isEmpty())
        return path;
    const QString chosen = ToolSettingsManager::instance()->clipboard_db_path();
    return chosen.isEmpty() ? default_database_path() : chosen;
}

void ClipboardManager::apply_settings()
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return;
    pyclipboard_set_history_limit(store.get(), ToolSettingsManager::instance()->clipboard_history_limit());
    apply_settings_after_opening();
}

void ClipboardManager::apply_settings_after_opening()
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return;
    // The limit itself came with the opening, whose trim ran before the removal of an unfinished
    // import could give anything back; trimmed again here, it would count what was given back.
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    const int limit = settings->clipboard_history_limit();
    log_info(LogMessage("历史限制设置为: {limit}", {{QStringLiteral("limit"), limit}}), kDatabaseLocationTag);
    pyclipboard_set_record_private(store.get(), settings->clipboard_record_private() ? 1 : 0);
}

std::shared_ptr<VqClipboard> ClipboardManager::close_backend()
{
    std::shared_ptr<VqClipboard> closing;
    {
        std::lock_guard lock(mutex_);
        closing = std::move(backend_);
        backend_.reset();
    }
    // The listener stops here, explicitly: the store itself may outlive this call in a worker
    // that still holds a copy, and its late close must not touch the next store's listener.
    if (closing)
        pyclipboard_stop_listener(closing.get());
    return closing;
}

void ClipboardManager::set_backend(std::shared_ptr<VqClipboard> backend)
{
    std::shared_ptr<VqClipboard> previous;
    std::lock_guard lock(mutex_);
    previous = std::exchange(backend_, std::move(backend));
}

bool ClipboardManager::release_database()
{
    resume_monitoring_ = is_monitoring();
    // Waited for: what comes next (the files moved to another folder, the folder removed) must
    // not meet a call still running on the store in a worker (a page read ahead), nor the close
    // that ends it deleting "-wal" and "-shm" under whoever moves or removes them.
    if (let_go_of_store(close_backend(), kStoreCloseWait))
        return true;
    log_error(LogMessage("关闭剪贴板数据库超时: 仍有操作在使用它"), kDatabaseLocationTag);
    return false;
}

bool ClipboardManager::reopen(const QString& path)
{
    const bool monitor = is_monitoring() || resume_monitoring_;
    close_backend();
    QString error;
    int status = VQ_CLIPBOARD_OK;
    std::shared_ptr<VqClipboard> opened = open_backend(resolve_database_path(path), &error, &status);
    if (!opened) {
        // The wish to monitor is kept, so that reopening the previous data restores it.
        resume_monitoring_ = monitor;
        log_exception_text(store_log_reason(status, error), LogMessage("重新打开剪贴板数据库"), true);
        return false;
    }
    resume_monitoring_ = false;
    set_backend(std::move(opened));
    apply_settings_after_opening();
    if (monitor)
        start_monitoring(item_callback());
    return true;
}

bool ClipboardManager::set_storage_mode(bool single_file)
{
    const std::shared_ptr<VqClipboard> store = backend();
    if (!store)
        return false;
    std::array<char, store_call::kErrorBufferSize> err{};
    if (const std::int32_t status = pyclipboard_set_single_file_mode(store.get(), single_file, err.data(), err.size());
        status != VQ_CLIPBOARD_OK) {
        log_error(LogMessage("存储方式未切换: {e}",
                             {{QStringLiteral("e"),
                               store_log_reason(status, store_call::error_text(err.data(), err.size()))}}),
                  kDatabaseLocationTag);
        return false;
    }
    log_info(LogMessage("存储方式已切换: single_file={on}", {{QStringLiteral("on"), single_file}}),
             kDatabaseLocationTag);
    return true;
}

bool ClipboardManager::is_single_file_storage()
{
    const std::shared_ptr<VqClipboard> store = backend();
    return store && pyclipboard_is_single_file_mode(store.get());
}

} // namespace velqa::clipboard
