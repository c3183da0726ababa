#pragma once
// desktop-file-validate's verdict on a desktop entry the program wrote: empty when the file is
// accepted, its complaints otherwise. Header-only.
#include <QProcess>
#include <QString>

namespace velqa::test {

inline QString desktop_entry_errors(const QString& path)
{
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), {path});
    if (!validate.waitForFinished(30000))
        return QStringLiteral("desktop-file-validate did not run");
    const QString output = QString::fromUtf8(validate.readAllStandardOutput() + validate.readAllStandardError());
    return validate.exitCode() == 0 && !output.contains(QStringLiteral("error:")) ? QString() : output;
}

} // namespace velqa::test
