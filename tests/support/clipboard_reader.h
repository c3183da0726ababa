#pragma once
// The clipboard as another client reads and fills it, through xclip. The owner may be this very
// process, so the event loop keeps turning while xclip asks.
#include "tests/support/wait_until.h"

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QString>

namespace velqa::test {

// xclip's output for one target; empty when xclip gives nothing.
inline QByteArray read_clipboard(const QString& target, int limit_ms = 15000)
{
    QProcess xclip;
    xclip.start(QStringLiteral("xclip"), {"-selection", "clipboard", "-t", target, "-o"});
    if (!xclip.waitForStarted(5000))
        return {};
    wait_until([&] { return xclip.state() == QProcess::NotRunning; }, limit_ms);
    return xclip.readAllStandardOutput();
}

// Puts text on a selection ("clipboard" or "primary") through xclip, which keeps serving it in
// the background until another program takes the selection. False when xclip failed.
inline bool serve_as_other_program(const QString& selection, const QString& text)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), selection});
    if (!xclip.waitForStarted(5000))
        return false;
    xclip.write(text.toUtf8());
    xclip.closeWriteChannel();
    return xclip.waitForFinished(10000) && xclip.exitCode() == 0;
}

// Puts text on the clipboard the way a user's terminal does.
inline bool copy_as_other_program(const QString& text)
{
    return serve_as_other_program(QStringLiteral("clipboard"), text);
}

// Selects text in another program: PRIMARY holds it.
inline bool select_as_other_program(const QString& text)
{
    return serve_as_other_program(QStringLiteral("primary"), text);
}

// The clipboard's PNG as opaque RGB32, to compare with a grab; null when there is none.
inline QImage read_clipboard_png()
{
    return QImage::fromData(read_clipboard(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_RGB32);
}

} // namespace velqa::test
