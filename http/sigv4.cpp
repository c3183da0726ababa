/*
 * Builds the Authorization value in stages, each feeding the next: the request becomes canonical
 * text, the SHA-256 of that text goes into the string to sign, and an HMAC under a key derived
 * from the secret and the scope signs the result. The receiver rebuilds the same bytes from the
 * request it gets, so one differing character makes the signature fail. No state is kept between
 * calls.
 */
#include "http/sigv4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QStringList>

namespace velqa {

QString hex_lower(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

QByteArray hmac_sha256(const QByteArray& key, const QByteArray& message)
{
    // Qt takes the message before the key, the reverse of this function's own order; swapped, the
    // call still compiles but gives another digest.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

QString sha256_hex(const QByteArray& bytes)
{
    return hex_lower(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

QString sigv4_uri_encode(const QString& text, bool encode_slash)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : text.toUtf8()) {
        // Unsigned, because a byte above 0x7F in a signed char would be negative and index before
        // the table: "é" is C3 A9 and becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(byte);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '_' || c == '.' || c == '-' || c == '~';
        if (unreserved || (c == '/' && !encode_slash)) {
            out += QChar(c);
        } else {
            out += QChar('%');
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 15]);
        }
    }
    return out;
}

QByteArray sigv4_signing_key(const QString& secret_access_key, const SigV4Scope& scope)
{
    // Each HMAC's raw bytes, not their hex text, are the key of the next, so the order date,
    // region, service is part of the result.
    const QByteArray k_date = hmac_sha256(("AWS4" + secret_access_key).toUtf8(), scope.date.toUtf8());
    const QByteArray k_region = hmac_sha256(k_date, scope.region.toUtf8());
    const QByteArray k_service = hmac_sha256(k_region, scope.service.toUtf8());
    return hmac_sha256(k_service, "aws4_request");
}

QString sigv4_signed_headers(const SigV4Request& request)
{
    QStringList names;
    for (const auto& [name, value] : request.headers) {
        names << name;
    }
    return names.join(';');
}

QString sigv4_canonical_request(const SigV4Request& request)
{
    QString canonical_headers;
    for (const auto& [name, value] : request.headers) {
        // Each header line ends in its own newline and the join below adds another, which gives
        // the empty line SigV4 wants before the signed names: a lone host header yields "host:x",
        // an empty line, then "host".
        canonical_headers += name + ":" + value.simplified() + "\n";
    }
    return QStringList{request.method,    request.canonical_uri,         request.canonical_query,
                       canonical_headers, sigv4_signed_headers(request), request.payload_hash}
        .join('\n');
}

QString sigv4_string_to_sign(const QString& amz_date, const SigV4Scope& scope, const QString& canonical_request)
{
    return QStringList{"AWS4-HMAC-SHA256", amz_date, scope.text(), sha256_hex(canonical_request.toUtf8())}.join('\n');
}

QString sigv4_authorization(const QString& access_key_id, const QString& secret_access_key, const QString& amz_date,
                            const SigV4Scope& scope, const SigV4Request& request)
{
    const QString to_sign = sigv4_string_to_sign(amz_date, scope, sigv4_canonical_request(request));
    const QString signature = hex_lower(hmac_sha256(sigv4_signing_key(secret_access_key, scope), to_sign.toUtf8()));
    return "AWS4-HMAC-SHA256 Credential=" + access_key_id + "/" + scope.text() +
           ", SignedHeaders=" + sigv4_signed_headers(request) + ", Signature=" + signature;
}

} // namespace velqa
