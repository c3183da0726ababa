#include "app/clipboard_hand_over.h"

#include "core/background_tasks.h"
#include "core/logger.h"
#include "platform/integration.h"
#include "save/image_delivery.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <optional>
#include <utility>

namespace velqa {

namespace {

const QString HAND_OVER_LOG_TAG = QStringLiteral("Clipboard");
// A keeping process not ready by then is left: the hand-over starts one of its own.
constexpr std::chrono::milliseconds KEEPER_START_LIMIT{5000};

platform::ClipboardTarget clipboard_target(const QString& name, const QByteArray& bytes)
{
    const auto* first = reinterpret_cast<const std::uint8_t*>(bytes.constData());
    return {name.toStdString(), std::vector<std::uint8_t>(first, first + bytes.size())};
}

void add_target(std::vector<platform::ClipboardTarget>& targets, const QString& name, const QByteArray& bytes)
{
    for (const platform::ClipboardTarget& target : targets) {
        if (target.name == name.toStdString())
            return;
    }
    targets.push_back(clipboard_target(name, bytes));
}

QByteArray png_bytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const platform::ClipboardTarget* target_named(const std::vector<platform::ClipboardTarget>& targets, const char* name)
{
    const auto it = std::find_if(targets.begin(), targets.end(),
                                 [name](const platform::ClipboardTarget& target) { return target.name == name; });
    return it == targets.end() ? nullptr : &*it;
}

QByteArray bytes_of(const platform::ClipboardTarget& target)
{
    return QByteArray(reinterpret_cast<const char*>(target.bytes.data()), qsizetype(target.bytes.size()));
}

void log_kept(const std::vector<platform::ClipboardTarget>& targets, std::uint32_t pid)
{
    const QVariant server = QVariant::fromValue(pid);
    if (const platform::ClipboardTarget* png = target_named(targets, "image/png")) {
        QByteArray bytes = bytes_of(*png);
        QBuffer buffer(&bytes);
        const QSize size = QImageReader(&buffer, "PNG").size();
        log_info({"剪贴板上的 {width}x{height} 图片交由后台进程 (PID {pid}) 提供，直到其他程序复制",
                  {{"width", size.width()}, {"height", size.height()}, {"pid", server}}},
                 HAND_OVER_LOG_TAG);
        return;
    }
    const platform::ClipboardTarget* text = target_named(targets, "UTF8_STRING");
    log_info({"剪贴板上的 {count} 个字符的文本交由后台进程 (PID {pid}) 提供，直到其他程序复制",
              {{"count", text ? static_cast<int>(QString::fromUtf8(bytes_of(*text)).size()) : 0}, {"pid", server}}},
             HAND_OVER_LOG_TAG);
}

} // namespace

std::vector<platform::ClipboardTarget> clipboard_targets_of(const QMimeData& data)
{
    std::vector<platform::ClipboardTarget> targets;
    for (const QString& format : data.formats()) {
        if (format.startsWith(QLatin1String("application/x-qt-")) || format == QLatin1String("text/plain"))
            continue;
        add_target(targets, format, data.data(format));
    }
    if (data.hasImage())
        add_target(targets, QStringLiteral("image/png"), png_bytes(qvariant_cast<QImage>(data.imageData())));
    if (data.hasText()) {
        const QByteArray text = data.text().toUtf8();
        for (const char* name : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"})
            add_target(targets, QString::fromLatin1(name), text);
    }
    return targets;
}

bool hand_clipboard_to_manager_at_end()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::shared_ptr<platform::Clipboard> system = platform::integration().clipboard();
    const bool qt_owns = clipboard->ownsClipboard();
    // Nothing of this process's is on the clipboard, or nobody would keep it: Qt's teardown hands
    // a copy only to a running manager.
    if ((!qt_owns && !system->owns()) || !system->manager_running())
        return true;
    std::vector<platform::ClipboardTarget> targets;
    if (qt_owns) {
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard))
            targets = clipboard_targets_of(*data);
        if (targets.empty())
            return false;
    }
    switch (system->hand_to_manager(std::move(targets))) {
    case platform::ManagerHandOver::kept:
        log_info("剪贴板内容已交给剪贴板管理器保存", HAND_OVER_LOG_TAG);
        return true;
    case platform::ManagerHandOver::not_kept:
        log_warning("剪贴板管理器没有确认保存剪贴板内容", HAND_OVER_LOG_TAG);
        return true;
    case platform::ManagerHandOver::not_taken:
        break;
    }
    log_warning("剪贴板内容未能交给剪贴板管理器: 无法接管剪贴板", HAND_OVER_LOG_TAG);
    return false;
}

OneShotClipboardHandOver::OneShotClipboardHandOver(QObject* parent) : QObject(parent)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Qt's clipboard tells of every copy made through it; a delivery also tells of the copies it
    // offers through the platform's owner, which Qt never sees.
    connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard && clipboard->ownsClipboard())
            schedule_hand_over();
    });
    set_clipboard_served_listener([this] { schedule_hand_over(); });
}

OneShotClipboardHandOver::~OneShotClipboardHandOver()
{
    set_clipboard_served_listener({});
}

// Once the copy is complete: the notices come from inside the copy. One hand-over for the
// notices of one copy; it reads what the clipboard holds when it runs. The keeping process is
// this program started once more, tens of milliseconds before it can take anything: it is
// started first on a thread of its own while this one goes on serving the copy, so that the
// program that asked for the copy at once (a shell reading the code just scanned) is answered
// meanwhile, and the hand-over, once it is ready, waits only for its claim.
void OneShotClipboardHandOver::schedule_hand_over()
{
    if (std::exchange(hand_over_pending_, true))
        return;
    const auto run = [self = QPointer<OneShotClipboardHandOver>(this)] {
        if (!self)
            return;
        self->hand_over_pending_ = false;
        self->hand_over();
    };
    const std::shared_ptr<platform::Clipboard> system = platform::integration().clipboard();
    if (!system->manager_running()) {
        try {
            run_background_task(
                [system, run] {
                    system->start_keeper(KEEPER_START_LIMIT);
                    post_to_application(run);
                },
                QStringLiteral("Clipboard keeper start"));
            return;
        } catch (const std::exception&) {
            // No thread (or an update being prepared): the hand-over starts its keeper itself.
        }
    }
    QTimer::singleShot(0, this, run);
}

void OneShotClipboardHandOver::hand_over()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const std::shared_ptr<platform::Clipboard> system = platform::integration().clipboard();
    if (system->manager_running())
        return;
    // The server would keep offering the file's name even if the save then failed: the copy goes
    // once its save has ended, and the delivery tells of it again then.
    if (clipboard_file_being_written())
        return;
    std::vector<platform::ClipboardTarget> targets;
    if (clipboard->ownsClipboard()) {
        if (const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard))
            targets = clipboard_targets_of(*data);
    } else {
        targets = exact_clipboard_targets();
    }
    if (targets.empty())
        return;
    const std::optional<std::uint32_t> server = system->keep_after_exit(targets);
    if (!server) {
        log_warning("无法把剪贴板内容交给后台进程，本进程继续提供，直到其他程序复制", HAND_OVER_LOG_TAG);
        return;
    }
    clipboard_served_elsewhere();
    if (*server != 0)
        log_kept(targets, *server);
}

} // namespace velqa
