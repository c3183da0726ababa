// What the user is told of the store itself: a history that could not be opened, a damaged file
// set aside and what was carried over from it, copies that could not be saved and their saving
// again. Each is logged with its reason and said in words to the one receiver (the tray).
#include "clipboard/clipboard_manager.h"

#include "core/logger.h"
#include "ui/i18n.h"

#include "clipboard_store.h"

#include <QDir>

#include <algorithm>

#include <mutex>
#include <vector>

namespace velqa::clipboard {

namespace {

const QString kNoticeTag = QStringLiteral("Clipboard");
const char* const kNoticeContext = "ClipboardStore";

struct NoticeDesk {
    std::mutex lock;
    StoreNoticeReceiver receiver;
    // Said before anyone listened: the store opens before the tray is there.
    std::vector<QString> kept;
};

NoticeDesk& desk()
{
    static NoticeDesk* const made = new NoticeDesk; // the listener's thread may tell at the exit
    return *made;
}

QString shown_path(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

QString store_reason(const QString& message)
{
    QString reason = message;
    for (qsizetype colon = reason.indexOf(QLatin1String(": ")); colon > 0;
         colon = reason.indexOf(QLatin1String(": "))) {
        const QStringView step = QStringView(reason).first(colon);
        if (std::all_of(step.begin(), step.end(), [](QChar c) { return c.unicode() < 0x80; }))
            break;
        reason = reason.mid(colon + 2);
    }
    return reason;
}

void set_store_notice_receiver(StoreNoticeReceiver receiver)
{
    std::vector<QString> kept;
    {
        std::lock_guard guard(desk().lock);
        desk().receiver = receiver;
        if (receiver)
            kept.swap(desk().kept);
    }
    for (const QString& text : kept)
        receiver(text);
}

void tell_store_notice(const QString& text)
{
    StoreNoticeReceiver receiver;
    {
        std::lock_guard guard(desk().lock);
        receiver = desk().receiver;
        if (!receiver) {
            desk().kept.push_back(text);
            return;
        }
    }
    receiver(text);
}

namespace {

// The user's words of each status that names a cause, in the interface language; none for a
// status the store's own reason tells.
QString shown_words(std::int32_t status)
{
    switch (status) {
    case VQ_CLIPBOARD_DAMAGED:
        return velqa::tr("the file is damaged", kNoticeContext);
    case VQ_CLIPBOARD_READ_ONLY:
        return velqa::tr("the file or its folder cannot be written", kNoticeContext);
    case VQ_CLIPBOARD_DISK_FULL:
        return velqa::tr("the disk is full", kNoticeContext);
    case VQ_CLIPBOARD_BUSY:
        return velqa::tr("another program is using the history", kNoticeContext);
    case VQ_CLIPBOARD_TOO_LARGE:
        return velqa::tr("it is larger than the history can hold", kNoticeContext);
    case VQ_CLIPBOARD_NOT_FOUND:
        return velqa::tr("the item or group is no longer there", kNoticeContext);
    case VQ_CLIPBOARD_NEWER_VERSION:
        return velqa::tr("it was made by a newer version of Velqa and is left unchanged", kNoticeContext);
    case VQ_CLIPBOARD_NOT_A_FILE:
        return velqa::tr("a folder stands where the file belongs", kNoticeContext);
    default:
        return {};
    }
}

// The log's words of each status: a Chinese template with its English entry.
const char* logged_words(std::int32_t status)
{
    switch (status) {
    case VQ_CLIPBOARD_FAILED:
        return "剪贴板历史存储失败";
    case VQ_CLIPBOARD_INVALID_ARGUMENT:
        return "传给剪贴板历史的参数无效";
    case VQ_CLIPBOARD_REFUSED:
        return "剪贴板历史拒绝了这个请求";
    case VQ_CLIPBOARD_INTERNAL_FAULT:
        return "剪贴板历史存储内部出错";
    case VQ_CLIPBOARD_CANCELLED:
        return "已取消";
    case VQ_CLIPBOARD_DAMAGED:
        return "数据库文件已损坏";
    case VQ_CLIPBOARD_READ_ONLY:
        return "数据库文件或其文件夹无法写入";
    case VQ_CLIPBOARD_DISK_FULL:
        return "磁盘已满";
    case VQ_CLIPBOARD_BUSY:
        return "数据库正被其他程序或导入使用";
    case VQ_CLIPBOARD_TOO_LARGE:
        return "超过剪贴板历史能保存的大小";
    case VQ_CLIPBOARD_NOT_FOUND:
        return "没有这个 ID 的项或分组";
    case VQ_CLIPBOARD_NEWER_VERSION:
        return "数据库由更新的版本创建，本版本不写入它";
    case VQ_CLIPBOARD_NOT_A_FILE:
        return "数据库的位置上是一个文件夹";
    case VQ_CLIPBOARD_INTERRUPTED:
        return "导入被中断";
    default:
        return "剪贴板历史存储失败";
    }
}

bool is_ascii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

QString store_cause_words(int status, const QString& detail)
{
    const QString words = shown_words(status);
    return words.isEmpty() ? store_reason(detail) : words;
}

QString store_log_reason(int status, const QString& message)
{
    // A Chinese log takes the store's own words; an error that is not the store's (status 0) is
    // its own text.
    if (status == VQ_CLIPBOARD_OK || !log_is_translated())
        return message;
    // The store's step names are Chinese: the log says the cause in its language instead, with
    // SQLite's or the system's reason when that is what ends the message.
    const QString words = render_log_message(LogMessage(logged_words(status)));
    const QString reason = store_reason(message);
    if (reason.isEmpty() || !is_ascii(reason) || reason == words)
        return words;
    return words + QStringLiteral(" (") + reason + QLatin1Char(')');
}

void tell_store_not_opened(const QString& path, int cause, const QString& error)
{
    log_error(LogMessage("剪贴板历史无法打开: {path}: {e}",
                         {{QStringLiteral("path"), path}, {QStringLiteral("e"), store_log_reason(cause, error)}}),
              kNoticeTag);
    tell_store_notice(velqa::tr("The clipboard history %1 could not be opened: %2. Copies are not kept in the "
                                "history this session.",
                                kNoticeContext)
                          .arg(shown_path(path), store_cause_words(cause, error)));
}

void tell_store_set_aside(const QString& aside, const QString& damage)
{
    log_error(LogMessage("剪贴板历史已损坏，已移到 {aside} 并新建历史: {e}",
                         {{QStringLiteral("aside"), aside},
                          {QStringLiteral("e"), store_log_reason(VQ_CLIPBOARD_DAMAGED, damage)}}),
              kNoticeTag);
}

void tell_store_folder_set_aside(const QString& path, const QString& aside)
{
    log_error(
        LogMessage("剪贴板历史的位置上是一个文件夹，已移到 {aside} 并新建历史", {{QStringLiteral("aside"), aside}}),
        kNoticeTag);
    tell_store_notice(velqa::tr("The clipboard history %1 could not be opened: a folder stands where the file "
                                "belongs. The folder was moved aside as %2 and a new history was started.",
                                kNoticeContext)
                          .arg(shown_path(path), shown_path(aside)));
}

void tell_store_carried_over(const QString& path, const QString& aside, quint64 items, quint64 groups, bool cut_short)
{
    log_info(LogMessage("已从损坏的剪贴板历史带回 {items} 项、{groups} 个分组（未读完: {cut}）",
                        {{QStringLiteral("items"), qint64(items)},
                         {QStringLiteral("groups"), qint64(groups)},
                         {QStringLiteral("cut"), cut_short}}),
             kNoticeTag);
    tell_store_notice(velqa::tr("The clipboard history %1 could not be opened: the file is damaged. It was kept "
                                "aside as %2 and a new history was started, with %3 items that could still be read "
                                "carried over.",
                                kNoticeContext)
                          .arg(shown_path(path), shown_path(aside))
                          .arg(items));
}

void tell_copies_not_saved(int cause, const QString& detail)
{
    log_error(
        LogMessage("复制的内容未能保存到剪贴板历史: {e}", {{QStringLiteral("e"), store_log_reason(cause, detail)}}),
        kNoticeTag);
    tell_store_notice(
        cause == VQ_CLIPBOARD_DISK_FULL
            ? velqa::tr("Copies are not kept in the clipboard history: the disk is full. They are kept again by "
                        "themselves once there is space.",
                        kNoticeContext)
            : velqa::tr("Copies are not kept in the clipboard history: %1.", kNoticeContext)
                  .arg(store_cause_words(cause, detail)));
}

void tell_copies_saved_again()
{
    log_info(LogMessage("复制的内容又能保存到剪贴板历史了"), kNoticeTag);
}

} // namespace velqa::clipboard
