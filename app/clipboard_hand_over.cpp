#include "app/clipboard_hand_over.h"

#include "core/logger.h"
#include "platform/integration.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QTimer>

#include <optional>

namespace velqa {

namespace {

const QString HAND_OVER_LOG_TAG = QStringLiteral("Clipboard");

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

std::optional<QSize> image_size(const QMimeData& data)
{
    if (data.hasImage())
        return qvariant_cast<QImage>(data.imageData()).size();
    if (!data.hasFormat(QStringLiteral("image/png")))
        return std::nullopt;
    QByteArray bytes = data.data(QStringLiteral("image/png"));
    QBuffer buffer(&bytes);
    return QImageReader(&buffer, "PNG").size();
}

void log_kept(const QMimeData& data, std::uint32_t pid)
{
    const QVariant server = QVariant::fromValue(pid);
    if (const std::optional<QSize> size = image_size(data)) {
        log_info({"剪贴板上的 {width}x{height} 图片交由后台进程 (PID {pid}) 提供，直到其他程序复制",
                  {{"width", size->width()}, {"height", size->height()}, {"pid", server}}},
                 HAND_OVER_LOG_TAG);
        return;
    }
    log_info({"剪贴板上的 {count} 个字符的文本交由后台进程 (PID {pid}) 提供，直到其他程序复制",
              {{"count", static_cast<int>(data.text().size())}, {"pid", server}}},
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

OneShotClipboardHandOver::OneShotClipboardHandOver(QObject* parent) : QObject(parent)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    connect(clipboard, &QClipboard::changed, this, [this, clipboard](QClipboard::Mode mode) {
        // Once the copy is complete: the signal comes from inside the copy.
        if (mode == QClipboard::Clipboard && clipboard->ownsClipboard())
            QTimer::singleShot(0, this, [this] { hand_over(); });
    });
}

void OneShotClipboardHandOver::hand_over()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
    const std::shared_ptr<platform::Clipboard> system = platform::integration().clipboard();
    if (!clipboard->ownsClipboard() || !data || system->manager_running())
        return;
    const std::vector<platform::ClipboardTarget> targets = clipboard_targets_of(*data);
    if (targets.empty())
        return;
    const std::optional<std::uint32_t> server = system->keep_after_exit(targets);
    if (!server) {
        log_warning("无法把剪贴板内容交给后台进程，本进程继续提供，直到其他程序复制", HAND_OVER_LOG_TAG);
        return;
    }
    if (*server != 0)
        log_kept(*data, *server);
}

} // namespace velqa
