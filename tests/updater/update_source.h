#pragma once
// The tests' own update source: a loopback HTTPS server (update_source.py) under the real host
// names, signing keys made with openssl, packages made with python's zipfile around the fixture
// program, and runs of the test build of the updater against them.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace velqa::test {

QByteArray read_bytes(const QString& path);
void write_bytes(const QString& path, const QByteArray& bytes);
QString sha256_hex(const QByteArray& bytes);
// The fixture program with its ELF machine field set to machine (62 x86-64, 183 AArch64).
QByteArray fixture_program(int machine = 62);

class UpdateSource {
  public:
    UpdateSource();
    ~UpdateSource();

    QString folder() const { return dir_.path(); }
    // A fresh private Ed25519 key file, made by openssl.
    QString make_key(const QString& name);
    QByteArray sign(const QByteArray& message, const QString& key_file);
    // Writes a ZIP of (entry name, bytes) pairs; the path back.
    QString make_package(const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries);

    // What the server answers from now on: "<host><path>" → route (see update_source.py).
    void set_routes(const QJsonObject& routes);
    QJsonArray requests() const;
    int count_requests(const QString& host_path) const;

    // The environment of the test build: its key, the server's CA and the routes to it.
    QProcessEnvironment environment(const QString& public_key_file) const;

  private:
    QTemporaryDir dir_;
    QProcess server_;
    int port_ = 0;
    int http_port_ = 0;
    QString ca_file_;
};

struct UpdaterRun {
    int exit_code = -1;
    std::vector<QJsonObject> events;

    const QJsonObject* last(const QString& event) const;
    QString error_code() const;
    QString error_message() const;
};

// Runs the test build of the updater to its end (bounded); its standard input stays open until
// then, since the end of input cancels a download.
UpdaterRun run_updater(const QStringList& arguments, const QProcessEnvironment& environment);

// An updater run that a test talks to while it runs.
class RunningUpdater {
  public:
    RunningUpdater(const QStringList& arguments, const QProcessEnvironment& environment);
    ~RunningUpdater();
    // True once an event of that name has arrived (bounded wait).
    bool wait_for_event(const QString& event);
    // The last event of that name so far, or null.
    const QJsonObject* event(const QString& name) const { return run_.last(name); }
    qint64 process_id() const { return process_.processId(); }
    void write(const QByteArray& line);
    void close_input();
    UpdaterRun finish();

  private:
    void read_events();
    QProcess process_;
    QByteArray pending_;
    UpdaterRun run_;
};

QString updater_test_program();
QString updater_product_program();

} // namespace velqa::test
