/*
 * Reads the whole file into memory before touching the clipboard, so a file that cannot be opened
 * leaves the previous contents in place.
 */
#include "gif/clipboard_copy.h"

#include "core/logger.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace velqa {

bool copy_file_to_clipboard(const QString& path, const QString& mime_type)
{
    const QString tag = QStringLiteral("GIF");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        log_error(LogMessage("复制到剪贴板失败: {e}", {{"e", file.errorString()}}), tag);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Has no parent: setMimeData() takes ownership, so it must not be deleted here.
    auto* data = new QMimeData();
    data->setUrls({QUrl::fromLocalFile(path)});
    data->setData(mime_type, bytes);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
    log_info(LogMessage("已复制到剪贴板 [{mime_type}], 大小={size} bytes",
                        {{"mime_type", mime_type}, {"size", bytes.size()}}),
             tag);
    return true;
}

} // namespace velqa
