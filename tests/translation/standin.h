#pragma once
// The local HTTPS stand-ins of the translation services (standin/standin_server.py), started on
// 127.0.0.1 with an ephemeral port and a test certificate authority, with the HTTP client routed
// to them under the vendors' real host names.
#include "http/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace velqa::test {

// The credentials the stand-ins accept, by provider id, as provider settings maps.
QMap<QString, QVariant> standin_config(const QString& provider_id);

class StandIn {
  public:
    StandIn();
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    bool started() const { return port_ > 0; }
    int port() const { return port_; }
    QString ca_file() const { return ca_file_; }
    // --connect-to entries for the command-line driver.
    QStringList connect_to() const;

    void set_mode(const QString& vendor, const QString& mode, double hold = 0, double latency = 0);
    // The chat endpoints' model list answers with these ids.
    void set_models(const QStringList& models);
    // Answers from a table of source text to translation, the other texts as the mode answers
    // them ("ok", or "unchanged": the source as it came); latency per request in seconds.
    void set_answers(const QString& vendor, const QString& mode, const QJsonObject& table, double latency = 0);
    void reset();
    QJsonArray log();
    // Waits (bounded) until at least n requests are being answered.
    bool wait_in_flight(int n, int timeout_ms = 10000);
    // The log entries of one vendor, in arrival order.
    QJsonArray requests(const QString& vendor);

  private:
    HttpResponse control(const QString& path, const QByteArray& body);

    QTemporaryDir dir_;
    QProcess process_;
    int port_ = 0;
    QString ca_file_;
};

// The vendor name the stand-in uses for a provider id.
QString standin_vendor(const QString& provider_id);

} // namespace velqa::test
