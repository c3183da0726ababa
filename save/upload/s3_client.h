#pragma once
// One upload to S3-compatible object storage: the image encoded for upload, a PUT request signed
// with AWS Signature Version 4 (service "s3", the body hashed), sent without following any
// redirect, and the answer turned into an outcome with the storage service's error code.
// Threads: blocking; called on background task threads only. The secret access key is used for
// the signature alone and is never logged.

#include "save/upload/upload_target.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace velqa {
class ToolSettingsManager;
}

namespace velqa::upload {

struct ImageOptions {
    QString format = QStringLiteral("PNG");
    int quality = -1; // -1: the encoder's default
    int png_compression = 1;
};

struct EncodedImage {
    QByteArray bytes; // empty when encoding failed
    QString extension;
    QString content_type;
};

struct SignedRequest {
    QString url;
    std::vector<std::pair<QString, QString>> headers;
};

enum class UploadStatus : int32_t { Ok = 0, HttpError = 1, TimedOut = 2, NetworkError = 3, EncodeFailed = 4 };

struct PutResult {
    UploadStatus status = UploadStatus::NetworkError;
    int http_status = 0;
    QString error_code;
};

inline constexpr double kUploadTimeoutSeconds = 60;
// The storage service answers a PUT with a short XML text at most; anything longer is no answer.
inline constexpr qint64 kUploadReplyLimit = 1024 * 1024;

ImageOptions image_options_from_settings(const ToolSettingsManager& settings);
EncodedImage encode_for_upload(const QImage& image, const ImageOptions& options);
QString content_type_for_format(const QString& format);
SignedRequest sign_put_request(const Target& target, const QString& key, const QByteArray& body,
                               const QString& content_type, const QDateTime& now);
PutResult put_object(const Target& target, const QString& key, const QByteArray& body, const QString& content_type,
                     double timeout_seconds);

// Translated texts (context "CloudUpload") of an outcome: what happened, what to check, both.
// address: the server the upload went to (host and port), named when it could not be reached or
// did not answer; empty leaves it out.
QString failure_text(UploadStatus status, int http_status, const QString& error_code, const QString& address = {});
QString failure_hint(UploadStatus status, int http_status, const QString& error_code, const QString& address = {});
QString failure_message(UploadStatus status, int http_status, const QString& error_code, const QString& address = {});
// The host and port of the target's endpoint, as a failure names it.
QString endpoint_address(const Target& target);

} // namespace velqa::upload
