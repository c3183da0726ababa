/*
 * Starts a Python process, learns its ports and certificate authority from one line of JSON, and
 * routes the HTTP client's requests for the test host names to it. Construction stops at the first
 * failure and keeps the reason as text. Setting the mode and reading the log depend on that
 * routing, while objects are read straight from the store's own port. Destruction clears the
 * routing before it ends the process.
 */
#include "s3_front.h"

#include "http/http_client.h"
#include "http/http_test_routing.h"
#include "tests/support/test_env.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace velqa::test {

S3Front::S3Front()
{
    const QString s3rver = third_party_dir() + "/s3rver";
    if (!QFile::exists(s3rver + "/.dependencies")) {
        unavailable_ = "s3rver is not installed (" + s3rver + ")";
        return;
    }
    // Errors go to the test's own output, which leaves standard output to the JSON line read
    // below.
    front_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    front_.start("/usr/bin/python3", {source_dir() + "/tests/save/upload/s3_front.py", dir_.path(), s3rver});
    if (!front_.waitForStarted(10000) || !front_.waitForReadyRead(60000)) {
        unavailable_ = "the S3 front did not start";
        return;
    }
    const QJsonObject info = QJsonDocument::fromJson(front_.readLine()).object();
    port_ = info.value("port").toInt();
    store_port_ = info.value("store_port").toInt();
    // Broken JSON gives an empty object and so port 0, which ends here too.
    if (port_ <= 0) {
        unavailable_ = "the S3 front sent no port";
        return;
    }
    const QString to = QStringLiteral(":127.0.0.1:%1").arg(port_);
    set_http_test_routing(
        {{"s3.test:443" + to, "b.s3.test:443" + to, "elsewhere.s3.test:443" + to}, info.value("ca").toString()});
}

S3Front::~S3Front()
{
    set_http_test_routing({});
    if (front_.state() == QProcess::NotRunning)
        return;
    front_.closeWriteChannel();
    if (!front_.waitForFinished(10000))
        front_.kill();
    front_.waitForFinished(5000);
}

void S3Front::set_mode(const QString& mode)
{
    const bool no_redirects = false;
    http_request("POST", "https://s3.test/__mode", {}, QJsonDocument(QJsonObject{{"mode", mode}}).toJson(), 10,
                 64 << 20, no_redirects);
}

QJsonArray S3Front::log()
{
    const bool no_redirects = false;
    const HttpResponse response = http_request("GET", "https://s3.test/__log", {}, {}, 10, 64 << 20, no_redirects);
    return QJsonDocument::fromJson(response.body).array();
}

QByteArray S3Front::read_object(const QString& key)
{
    const QString config = dir_.filePath("s3cfg");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const QString host = QStringLiteral("127.0.0.1:%1").arg(store_port_);
    file.write(QStringLiteral("[default]\naccess_key = S3RVER\nsecret_key = S3RVER\nhost_base = %1\n"
                              "host_bucket = %1\nuse_https = False\nsignature_v2 = False\n")
                   .arg(host)
                   .toUtf8());
    file.close();
    const QString target = dir_.filePath("object.read");
    // s3cmd refuses to write over an existing file, so a second read would fail without this.
    QFile::remove(target);
    QProcess s3cmd;
    s3cmd.setProcessChannelMode(QProcess::MergedChannels);
    s3cmd.start("s3cmd", {"-c", config, "--no-progress", "get", "s3://b/" + key, target});
    if (!s3cmd.waitForFinished(60000) || s3cmd.exitCode() != 0) {
        qWarning("s3cmd: %s", s3cmd.readAll().constData());
        return {};
    }
    QFile read(target);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
}

} // namespace velqa::test
