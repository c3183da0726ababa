#pragma once
// The clipboard as another client reads it: xclip's output for one target. The owner may be this
// very process, so the event loop keeps turning while xclip asks; empty when xclip gives nothing.
#include "tests/support/wait_until.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>

namespace velqa::test {

inline QByteArray read_clipboard(const QString& target, int limit_ms = 15000)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForStarted(5000))
        return {};
    wait_until([&] { return xclip.state() == QProcess::NotRunning; }, limit_ms);
    return xclip.readAllStandardOutput();
}

// The clipboard's PNG as opaque RGB32, to compare with a grab; null when there is none.
inline QImage read_clipboard_png()
{
    return QImage::fromData(read_clipboard(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_RGB32);
}

} // namespace velqa::test
