/*
 * Sends one JSON object to a Python script's standard input and parses its standard output,
 * blocking until the script exits or sixty seconds pass.
 */
#include "tests/translation/reference.h"

#include <QJsonDocument>
#include <QProcess>

namespace velqa::test {

// The Debian interpreter, whose packages (trustme, botocore) the stand-ins use.
const QString kPython = QStringLiteral("/usr/bin/python3");

QJsonObject python_reference(const QJsonObject& request)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(kPython, {qEnvironmentVariable("VELQA_SOURCE_DIR") + "/tests/translation/standin/reference.py"});
    process.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
    process.closeWriteChannel();
    process.waitForFinished(60000);
    // Output that is not a JSON object, or none, gives an empty object.
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace velqa::test
