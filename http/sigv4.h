#pragma once
// The AWS Signature Version 4 core: key derivation, canonical request, string to sign and the
// Authorization value. Shared by Amazon Translate and the S3 upload; the canonical URI and query
// encoders here are SigV4's own (a space is "%20", never "+"), kept apart from form encoding.
// Threads: pure functions; any thread.

#include <QByteArray>
#include <QString>

#include <map>

namespace velqa {

QString hex_lower(const QByteArray& bytes);
QByteArray hmac_sha256(const QByteArray& key, const QByteArray& message);
QString sha256_hex(const QByteArray& bytes);

// RFC 3986 encoding of SigV4: unreserved characters stay, every other UTF-8 byte becomes %XX;
// "/" stays when encode_slash is false (object keys in a path).
QString sigv4_uri_encode(const QString& text, bool encode_slash);

struct SigV4Scope {
    QString date; // yyyyMMdd
    QString region;
    QString service;
    QString text() const { return date + "/" + region + "/" + service + "/aws4_request"; }
};

QByteArray sigv4_signing_key(const QString& secret_access_key, const SigV4Scope& scope);

struct SigV4Request {
    QString method;
    QString canonical_uri;   // already encoded
    QString canonical_query; // already encoded and sorted
    // Lower-case names; std::map keeps them in the byte order SigV4 asks for.
    std::map<QString, QString> headers;
    QString payload_hash;
};

QString sigv4_canonical_request(const SigV4Request& request);
QString sigv4_signed_headers(const SigV4Request& request);
QString sigv4_string_to_sign(const QString& amz_date, const SigV4Scope& scope, const QString& canonical_request);
// "AWS4-HMAC-SHA256 Credential=…, SignedHeaders=…, Signature=…"
QString sigv4_authorization(const QString& access_key_id, const QString& secret_access_key, const QString& amz_date,
                            const SigV4Scope& scope, const SigV4Request& request);

} // namespace velqa
