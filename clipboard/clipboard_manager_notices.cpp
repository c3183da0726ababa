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

QString store_cause_words(int cause, const QString& detail)
{
    switch (cause) {
    case VQ_CLIPBOARD_CAUSE_DAMAGED:
        return velqa::tr("the file is damaged", kNoticeContext);
    case VQ_CLIPBOARD_CAUSE_UNWRITABLE:
        return velqa::tr("the file or its folder cannot be written", kNoticeContext);
    case VQ_CLIPBOARD_CAUSE_DISK_FULL:
        return velqa::tr("the disk is full", kNoticeContext);
    default:
        return store_reason(detail);
    }
}

QString store_failure_words(const QString& message)
{
    // SQLite's own texts of these results, which end the store's messages or come before the
    // system's reason in brackets.
    static const std::pair<const char*, int> kKnown[] = {
        {"database or disk is full", VQ_CLIPBOARD_CAUSE_DISK_FULL},
        {"database disk image is malformed", VQ_CLIPBOARD_CAUSE_DAMAGED},
        {"file is not a database", VQ_CLIPBOARD_CAUSE_DAMAGED},
        {"attempt to write a readonly database", VQ_CLIPBOARD_CAUSE_UNWRITABLE},
        {"unable to open database file", VQ_CLIPBOARD_CAUSE_UNWRITABLE}};
    for (const auto& [text, cause] : kKnown) {
        if (message.endsWith(QLatin1String(text)) || message.contains(QLatin1String(text) + QLatin1String(" (")))
            return store_cause_words(cause, message);
    }
    return store_reason(message);
}

void tell_store_not_opened(const QString& path, int cause, const QString& error)
{
    log_error(LogMessage("剪贴板历史无法打开: {path}: {e}",
                         {{QStringLiteral("path"), path}, {QStringLiteral("e"), store_reason(error)}}),
              kNoticeTag);
    tell_store_notice(velqa::tr("The clipboard history %1 could not be opened: %2. Copies are not kept in the "
                                "history this session.",
                                kNoticeContext)
                          .arg(shown_path(path), store_cause_words(cause, error)));
}

void tell_store_set_aside(const QString& aside, const QString& damage)
{
    log_error(LogMessage("剪贴板历史已损坏，已移到 {aside} 并新建历史: {e}",
                         {{QStringLiteral("aside"), aside}, {QStringLiteral("e"), store_reason(damage)}}),
              kNoticeTag);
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
    log_error(LogMessage("复制的内容未能保存到剪贴板历史: {e}", {{QStringLiteral("e"), store_reason(detail)}}),
              kNoticeTag);
    tell_store_notice(
        cause == VQ_CLIPBOARD_CAUSE_DISK_FULL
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
