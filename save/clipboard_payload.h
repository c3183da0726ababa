#pragma once
// The bytes a finished image is offered as on the clipboard: PNG, the 32-bit bottom-up DIB with
// its 124-byte V5 header (offered as image/bmp behind a BMP file header, which is what readers
// of that type expect), and the file list of a saved copy. Plain functions, any thread.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

namespace velqa {

struct ClipboardPayload {
    QString mime_type;
    QByteArray data;
};

QByteArray dibv5_bytes(const QImage& image);
// A BMP file: the 14-byte file header, then the DIB.
QByteArray bmp_file_bytes(const QByteArray& dib);
QByteArray png_bytes(const QImage& image);
// PNG, BMP and, with a path, text/uri-list and the file managers' copied-files list.
QList<ClipboardPayload> clipboard_payloads(const QImage& image, const QString& file_path);
// The same payloads without the ones that name a file: the picture alone.
QList<ClipboardPayload> without_file_reference(QList<ClipboardPayload> payloads);

} // namespace velqa
