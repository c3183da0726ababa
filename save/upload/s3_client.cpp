/*
 * Prepares, signs and sends one image, then classifies the answer. encode_for_upload yields the
 * bytes with a matching extension and content type; put_object has sign_put_request sign them,
 * sends the resulting URL and headers, and reduces the reply to a status, an HTTP code and an
 * error code. The failure functions turn these three values and the server's address into text for
 * the user. Everything an upload needs arrives as arguments, so uploads on different threads share
 * no changing state here.
 */
#include "save/upload/s3_client.h"

#include "http/http_client.h"
#include "http/sigv4.h"
#include "save/image_writing.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QRegularExpression>
#include <QUrl>

namespace velqa::upload {

namespace {

const char* const kContext = "CloudUpload";

// The pattern is built once, on first use, which C++ makes safe even when several upload threads
// arrive together. The limit to 80 letters and digits keeps whatever a server sends short and
// plain enough for a message.
const QRegularExpression& error_code_pattern()
{
    static const QRegularExpression pattern(QStringLiteral("<Code>([A-Za-z0-9]{1,80})</Code>"));
    return pattern;
}

SaveOptions encoder_options(const ImageOptions& options)
{
    SaveOptions save;
    // The encoders' own default applies to an unset quality (-1).
    save.quality = options.quality;
    save.png_compression = options.png_compression;
    save.pdf_page = 0;
    save.dpi = 300;
    return save;
}

} // namespace

ImageOptions image_options_from_settings(const ToolSettingsManager& settings)
{
    const SaveOptions save = save_options_from_settings(settings);
    return {settings.screenshot_format(), save.quality, save.png_compression};
}

// The comparison is case-sensitive and everything unknown counts as PNG, so "jpg" would give
// "image/png". Pass a name that normalize_image_format has returned.
QString content_type_for_format(const QString& format)
{
    if (format == QLatin1String("JPG"))
        return QStringLiteral("image/jpeg");
    if (format == QLatin1String("WEBP"))
        return QStringLiteral("image/webp");
    if (format == QLatin1String("BMP"))
        return QStringLiteral("image/bmp");
    return QStringLiteral("image/png");
}

EncodedImage encode_for_upload(const QImage& image, const ImageOptions& options)
{
    const SaveOptions save = encoder_options(options);
    QString format = normalize_image_format(options.format);
    // PDF has no content type above and would be sent labelled as PNG, so it is really encoded as
    // PNG.
    if (format == QLatin1String("PDF"))
        format = QStringLiteral("PNG");
    format = format_for_image_size(format, image.width(), image.height(), save);
    QByteArray bytes = encode_image(image, format, save);
    // One second try as PNG. If PNG fails too, or was the format already tried, the bytes stay
    // empty, which is how the caller learns of the failure.
    if (bytes.isEmpty() && format != QLatin1String("PNG")) {
        format = QStringLiteral("PNG");
        bytes = encode_image(image, format, save);
    }
    // Extension and content type follow the format actually used, not the one requested: a WEBP
    // that fell back to PNG is named ".png" and sent as "image/png".
    return {bytes, QLatin1Char('.') + format.toLower(), content_type_for_format(format)};
}

SignedRequest sign_put_request(const Target& target, const QString& key, const QByteArray& body,
                               const QString& content_type, const QDateTime& now)
{
    const RequestLocation location = request_location(target, key);
    // The scope's date and x-amz-date must come from the same UTC instant, or the signature is
    // refused. At UTC+2, 01:30 local time is 23:30 of the previous day, and both texts must carry
    // that earlier date.
    const QDateTime utc = now.toUTC();
    const QString amz_date = utc.toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    const SigV4Scope scope{utc.toString(QStringLiteral("yyyyMMdd")), target.region, QStringLiteral("s3")};

    SigV4Request request;
    request.method = QStringLiteral("PUT");
    request.canonical_uri = QString::fromLatin1(location.canonical_uri);
    // The same hash goes into the signed request and into a header, so the body sent later must be
    // these very bytes.
    request.payload_hash = sha256_hex(body);
    request.headers[QStringLiteral("host")] = QString::fromLatin1(location.host);
    request.headers[QStringLiteral("x-amz-content-sha256")] = request.payload_hash;
    request.headers[QStringLiteral("x-amz-date")] = amz_date;
    if (!content_type.isEmpty())
        request.headers[QStringLiteral("content-type")] = content_type;

    SignedRequest signed_request;
    signed_request.url = location.url;
    // The host takes part in the signature but is not passed on as a header; the URL names it for
    // the HTTP client. The other headers go out with the values that were signed.
    for (const auto& [name, value] : request.headers)
        if (name != QLatin1String("host"))
            signed_request.headers.emplace_back(name, value);
    signed_request.headers.emplace_back(
        QStringLiteral("Authorization"),
        sigv4_authorization(target.access_key_id, target.secret_access_key, amz_date, scope, request));
    return signed_request;
}

PutResult put_object(const Target& target, const QString& key, const QByteArray& body, const QString& content_type,
                     double timeout_seconds)
{
    const SignedRequest request = sign_put_request(target, key, body, content_type, QDateTime::currentDateTimeUtc());
    // The signature covers host and path and would not hold at another address. A redirect
    // therefore comes back as a plain 3xx answer and ends as HttpError below.
    const bool follow_redirects = false;
    const HttpResponse response = http_request(QStringLiteral("PUT"), request.url, request.headers, body,
                                               timeout_seconds, kUploadReplyLimit, follow_redirects);
    PutResult result;
    result.http_status = response.status_code;
    // The time-out is tested before the status code, because a request that timed out may have no
    // code and would then pass for a network error.
    if (response.outcome == HttpOutcome::Timeout) {
        result.status = UploadStatus::TimedOut;
        return result;
    }
    if (response.status_code == 0) {
        result.status = UploadStatus::NetworkError;
        return result;
    }
    if (response.status_code < 200 || response.status_code > 299) {
        result.status = UploadStatus::HttpError;
        // Without a match, captured(1) is empty, and failure_text then shows the HTTP status
        // alone.
        result.error_code = error_code_pattern().match(QString::fromUtf8(response.body)).captured(1);
        return result;
    }
    result.status = UploadStatus::Ok;
    return result;
}

QString endpoint_address(const Target& target)
{
    const QUrl url(target.endpoint.trimmed());
    // A text without a recognisable host, such as "nas:9000" typed without a scheme, is shown as
    // entered. With a scheme, the host and an explicit port are joined to "nas:9000"; a port that
    // was not given is not filled in.
    if (url.host().isEmpty())
        return target.endpoint.trimmed();
    return url.port() < 0 ? url.host() : QStringLiteral("%1:%2").arg(url.host()).arg(url.port());
}

QString failure_text(UploadStatus status, int http_status, const QString& error_code, const QString& address)
{
    // HttpError leaves the switch for the HTTP texts below. A status added to the enum without a
    // case here would end there as well.
    switch (status) {
    case UploadStatus::Ok:
        return {};
    case UploadStatus::TimedOut:
        if (!address.isEmpty())
            return tr("Upload timed out: %1 did not answer", kContext).arg(address);
        return tr("Upload timed out", kContext);
    case UploadStatus::NetworkError:
        if (!address.isEmpty())
            return tr("Upload failed: %1 could not be reached", kContext).arg(address);
        return tr("Upload failed: network error", kContext);
    case UploadStatus::EncodeFailed:
        return tr("Upload failed: the image could not be encoded", kContext);
    case UploadStatus::HttpError:
        break;
    }
    if (error_code.isEmpty())
        return tr("Upload failed: HTTP %1", kContext).arg(http_status);
    return tr("Upload failed: HTTP %1, %2", kContext).arg(http_status).arg(error_code);
}

// The HTTP status is left unnamed because the hint depends on the error code alone. Network errors
// and time-outs get one only if there is an address to check.
QString failure_hint(UploadStatus status, int, const QString& error_code, const QString& address)
{
    if ((status == UploadStatus::NetworkError || status == UploadStatus::TimedOut) && !address.isEmpty())
        return tr("Check the endpoint and that the server there is running.", kContext);
    if (status != UploadStatus::HttpError)
        return {};
    // Codes must match exactly, and an unknown one gives no hint. The table holds the English
    // source texts; each is translated when it is looked up.
    static const std::pair<const char*, const char*> hints[] = {
        {"SignatureDoesNotMatch", "Check the access key, the secret key and the region."},
        {"InvalidAccessKeyId", "The access key ID is not known to this service."},
        {"AccessDenied", "Check that this key may write to the bucket."},
        {"NoSuchBucket", "The bucket does not exist."},
        {"RequestTimeTooSkewed", "Check the date and time of this computer."},
        {"PermanentRedirect", "The region or the endpoint is wrong."},
        {"AuthorizationHeaderMalformed", "The region or the endpoint is wrong."},
    };
    for (const auto& [code, hint] : hints)
        if (error_code == QLatin1String(code))
            return tr(hint, kContext);
    return {};
}

QString failure_message(UploadStatus status, int http_status, const QString& error_code, const QString& address)
{
    const QString text = failure_text(status, http_status, error_code, address);
    const QString hint = failure_hint(status, http_status, error_code, address);
    return hint.isEmpty() ? text : text + QLatin1Char('\n') + hint;
}

} // namespace velqa::upload
