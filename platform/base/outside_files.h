#pragma once
// Reading a file that someone else named (a pin request, a file on the clipboard): only a regular
// file is read, and it is opened without blocking, so a FIFO, a socket or a device never holds
// the calling thread (the GUI thread, for pins).
// Threads: any thread.

#include <QByteArray>
#include <QString>

namespace velqa::platform {

// The whole file (a link followed) into bytes. False with the reason when path names no regular
// file, one larger than max_bytes, or one that cannot be read.
bool read_regular_file(const QString& path, qint64 max_bytes, QByteArray* bytes, QString* error = nullptr);

} // namespace velqa::platform
