#include "tests/translation/standin.h"

#include "http/http_test_routing.h"

#include <QDeadlineTimer>
#include <QJsonDocument>

#include <algorithm>
#include <vector>

namespace velqa::test {

// The Debian interpreter, whose packages (trustme, botocore) the stand-ins use.
const QString kStandinPython = QStringLiteral("/usr/bin/python3");
// The stand-in's log of a long test run is its largest answer.
constexpr qint64 kControlReplyLimit = 64 << 20;

namespace {

// Each name here becomes one routing entry in connect_to(); a host that is absent gets none.
// "llm.test" is the host in the base_url of the custom_llm settings.
const QStringList kHosts = {"translation.googleapis.com",
                            "api-free.deepl.com",
                            "api.deepl.com",
                            "translate.us-west-2.amazonaws.com",
                            "translate.cn-north-1.amazonaws.com.cn",
                            "api.cognitive.microsofttranslator.com",
                            "fanyi-api.baidu.com",
                            "tmt.tencentcloudapi.com",
                            "translate.volcengineapi.com",
                            "openapi.youdao.com",
                            "api.deepseek.com",
                            "llm.test"};

} // namespace

QMap<QString, QVariant> standin_config(const QString& id)
{
    const QString llm_url = QStringLiteral("https://llm.test/v1");
    // Built once, on the first call. The custom_llm entries differ on purpose in form: the second
    // has no api_key, and the third's base_url already carries the chat path and a trailing slash.
    static const QMap<QString, QMap<QString, QVariant>> configs = {
        {"google", {{"api_key", "g-key+/="}}},
        {"deepl", {{"api_key", "deepl-key:fx"}}},
        {"amazon",
         {{"access_key_id", "AKIDEXAMPLE"}, {"secret_access_key", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"}}},
        {"azure", {{"api_key", "azure-key"}}},
        {"baidu", {{"appid", "2015063000000001"}, {"secret_key", "12345678"}}},
        {"tencent", {{"secret_id", "AKIDtc3example"}, {"secret_key", "tc3-secret-key"}}},
        {"volcengine", {{"access_key_id", "AKvolcexample"}, {"secret_access_key", "volc-secret-key"}}},
        {"youdao", {{"app_key", "yd-app"}, {"app_secret", "yd-secret"}}},
        {"deepseek", {{"api_key", "sk-test"}}},
        {"custom_llm", {{"api_key", "sk-test"}, {"base_url", llm_url}, {"model", "local-model"}}},
        {"custom_llm_2", {{"base_url", llm_url}, {"model", "local-model"}}},
        {"custom_llm_3", {{"api_key", "sk-test"}, {"base_url", llm_url + "/chat/completions/"}, {"model", "m3"}}},
    };
    // An unknown id gives an empty map.
    return configs.value(id);
}

// "deepseek", "custom_llm" and "custom_llm_2" all give "llm", so requests("llm") returns their
// entries together; "deepl" comes back unchanged.
QString standin_vendor(const QString& provider_id)
{
    if (provider_id == "deepseek" || provider_id.startsWith("custom_llm")) {
        return QStringLiteral("llm");
    }
    return provider_id;
}

StandIn::StandIn()
{
    const QString script = qEnvironmentVariable("VELQA_SOURCE_DIR") + "/tests/translation/standin/standin_server.py";
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(kStandinPython, {script, dir_.path()});
    // One deadline spans the whole loop, so output that arrives in pieces does not restart the 30
    // seconds. The loop also ends early if the process fails to start or exits.
    const QDeadlineTimer deadline(30000);
    QByteArray line;
    while (!line.contains('\n') && !deadline.hasExpired() && process_.state() != QProcess::NotRunning) {
        process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())));
        line += process_.readAll();
    }
    // Without a readable line the object is empty, port_ becomes 0 and started() is false; nothing
    // is thrown, so callers check started() first.
    const QJsonObject ready = QJsonDocument::fromJson(line.trimmed()).object();
    port_ = ready.value("port").toInt();
    ca_file_ = ready.value("ca").toString();
    set_http_test_routing({connect_to(), ca_file_});
}

StandIn::~StandIn()
{
    set_http_test_routing({});
    process_.closeWriteChannel();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

QStringList StandIn::connect_to() const
{
    QStringList entries;
    for (const QString& host : kHosts) {
        entries << QStringLiteral("%1:443:127.0.0.1:%2").arg(host).arg(port_);
    }
    return entries;
}

HttpResponse StandIn::control(const QString& path, const QByteArray& body)
{
    const bool follow = false;
    // A null body means GET and any other, even an empty one, means POST: log() passes
    // QByteArray(), reset() passes "{}".
    return http_request(body.isNull() ? "GET" : "POST", QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path),
                        {{"Content-Type", "application/json"}}, body, 10.0, kControlReplyLimit, follow);
}

void StandIn::set_mode(const QString& vendor, const QString& mode, double hold, double latency)
{
    control("/__mode",
            QJsonDocument(QJsonObject{{"vendor", vendor}, {"mode", mode}, {"hold", hold}, {"latency", latency}})
                .toJson(QJsonDocument::Compact));
}

void StandIn::set_models(const QStringList& models)
{
    // This also puts the "llm" vendor in mode "ok".
    control(
        "/__mode",
        QJsonDocument(QJsonObject{{"vendor", "llm"}, {"mode", "ok"}, {"models", QJsonArray::fromStringList(models)}})
            .toJson(QJsonDocument::Compact));
}

void StandIn::set_answers(const QString& vendor, const QString& mode, const QJsonObject& table, double latency)
{
    control("/__mode",
            QJsonDocument(QJsonObject{{"vendor", vendor}, {"mode", mode}, {"table", table}, {"latency", latency}})
                .toJson(QJsonDocument::Compact));
}

void StandIn::reset()
{
    control("/__reset", "{}");
}

QJsonArray StandIn::log()
{
    return QJsonDocument::fromJson(control("/__log", QByteArray()).body).array();
}

bool StandIn::wait_in_flight(int n, int timeout_ms)
{
    const QDeadlineTimer deadline(timeout_ms);
    // The deadline is checked between requests only, so the call can outlast timeout_ms by one
    // request. A reply that cannot be parsed counts as 0 in flight.
    while (!deadline.hasExpired()) {
        const QJsonObject state = QJsonDocument::fromJson(control("/__inflight", QByteArray()).body).object();
        if (state.value("in_flight").toInt() >= n) {
            return true;
        }
    }
    return false;
}

QJsonArray StandIn::requests(const QString& vendor)
{
    QJsonArray out;
    for (const QJsonValue& entry : log()) {
        if (entry.toObject().value("vendor").toString() == vendor) {
            out.append(entry);
        }
    }
    std::vector<QJsonValue> sorted(out.begin(), out.end());
    // Entries with t_start 2.0 and 1.5 come back as 1.5, 2.0; one without t_start reads as 0 and
    // sorts first.
    std::sort(sorted.begin(), sorted.end(), [](const QJsonValue& a, const QJsonValue& b) {
        return a.toObject().value("t_start").toDouble() < b.toObject().value("t_start").toDouble();
    });
    QJsonArray ordered;
    for (const QJsonValue& entry : sorted) {
        ordered.append(entry);
    }
    return ordered;
}

} // namespace velqa::test
