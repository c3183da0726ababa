#pragma once
// Runs an outside program used as an oracle (python3, iconv, ...) on an input.
#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <optional>

namespace velqa::test {

// What the program prints for the input, or nothing when it is not installed or fails.
inline std::optional<QByteArray> run_tool(const QString& program, const QStringList& arguments, const QByteArray& input)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty())
        return std::nullopt;
    QProcess process;
    process.start(path, arguments);
    if (!process.waitForStarted())
        return std::nullopt;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

} // namespace velqa::test
