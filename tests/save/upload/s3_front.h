#pragma once
// The upload tests' object store: s3rver behind the loopback HTTPS front of s3_front.py, which
// checks every signature with botocore, and the HTTP client routed to it under the host names
// s3.test and b.s3.test. Objects are read back with s3cmd straight from s3rver.
#include <QJsonArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace velqa::test {

class S3Front {
  public:
    static constexpr const char* kAccessKey = "AKIDUPLOADTEST";
    static constexpr const char* kSecretKey = "s3cr3t";

    S3Front();
    ~S3Front();
    S3Front(const S3Front&) = delete;
    S3Front& operator=(const S3Front&) = delete;

    // Empty when running; else why not (s3rver or its dependencies missing, no start).
    const QString& unavailable() const { return unavailable_; }
    // "ok" or "redirect" (every PUT answered 301 PermanentRedirect).
    void set_mode(const QString& mode);
    // Every PUT the front received, with its verdicts.
    QJsonArray log();
    // The stored object's bytes, read with s3cmd; empty when it cannot be read.
    QByteArray read_object(const QString& key);

  private:
    QTemporaryDir dir_;
    QProcess front_;
    int port_ = 0;
    int store_port_ = 0;
    QString unavailable_;
};

} // namespace velqa::test
