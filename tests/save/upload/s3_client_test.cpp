// The upload client's pieces that need no server: the encoding for upload, the signed request
// (checked against an independent computation of Signature Version 4) and the outcome texts; and
// its bounds against a hostile loopback peer.
#include "http/sigv4.h"
#include "save/upload/s3_client.h"
#include "tests/support/hostile_http_peer.h"

#include <QCryptographicHash>
#include <QImageReader>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace velqa::upload {
namespace {

QImage white_image(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

TEST(EncodeForUpload, FormatsExtensionsAndContentTypes)
{
    // Names match in either case, and JPG and jpeg share one extension. An empty name, an unknown
    // one and PDF, which is no picture format here, all fall back to PNG.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"PDF", ".png", "image/png"},     {"jpeg", ".jpg", "image/jpeg"}, {"JPG", ".jpg", "image/jpeg"},
        {"webp", ".webp", "image/webp"},  {"bmp", ".bmp", "image/bmp"},   {"", ".png", "image/png"},
        {"no-such", ".png", "image/png"},
    };
    for (const auto& [format, extension, content_type] : cases) {
        const EncodedImage encoded = encode_for_upload(white_image(8, 8), {format, -1, 1});
        EXPECT_FALSE(encoded.bytes.isEmpty()) << format;
        EXPECT_EQ(encoded.extension, extension) << format;
        EXPECT_EQ(encoded.content_type, content_type) << format;
    }
    // Too wide for WebP: sent as PNG.
    EXPECT_EQ(encode_for_upload(white_image(16384, 1), {"webp", 80, 1}).extension, ".png");
    // A null image gives empty bytes, which is how a caller tells that encoding failed.
    EXPECT_TRUE(encode_for_upload(QImage(), {"png", -1, 1}).bytes.isEmpty());
}

// Signature Version 4 written out once more from its definition, independently of the client.
QString reference_signature(const QByteArray& canonical_request, const QString& amz_date, const QString& date,
                            const QString& region, const QByteArray& secret)
{
    // Qt takes the message first and the key second; the lambda turns this round so that the calls
    // below read as the definition does, key first.
    const auto hmac = [](const QByteArray& key, const QByteArray& data) {
        return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
    };
    // The scope ties the signature to a day, a region and a service, for example
    // 20240229/eu-west-1/s3/aws4_request. The same text stands after the key id in the Credential
    // field.
    const QByteArray scope = (date + "/" + region + "/s3/aws4_request").toUtf8();
    const QByteArray to_sign = "AWS4-HMAC-SHA256\n" + amz_date.toUtf8() + "\n" + scope + "\n" +
                               QCryptographicHash::hash(canonical_request, QCryptographicHash::Sha256).toHex();
    // Each result is the key of the next step: date, region, service, then the closing word. The
    // steps pass on raw bytes; turning one into hex before the end would give another signature.
    QByteArray key = hmac("AWS4" + secret, date.toUtf8());
    key = hmac(key, region.toUtf8());
    key = hmac(key, "s3");
    key = hmac(key, "aws4_request");
    return QString::fromLatin1(hmac(key, to_sign).toHex());
}

TEST(SignPutRequest, MatchesTheDefinitionForAKeyThatNeedsEncoding)
{
    Target target;
    // The port is not the default one for http, so it has to appear in the signed host as
    // s3.test:9000.
    target.endpoint = "http://s3.test:9000";
    target.region = "eu-west-1";
    target.bucket = "b";
    target.access_key_id = "AKID";
    target.secret_access_key = "s3cr3t";
    // 00:00:09 UTC on 29 February, still 28 February west of Greenwich.
    const QDateTime time(QDate(2024, 2, 28), QTime(19, 0, 9), QTimeZone("America/New_York"));
    const QByteArray body = "image bytes";
    // New York is five hours behind UTC in February, so 19:00:09 on the 28th has to be signed as
    // 20240229T000009Z, with 20240229 in the scope as well.
    const SignedRequest request = sign_put_request(target, "a b/ü.png", body, "image/png", time);

    // The slash in the key stays a separator, the space becomes %20 and not a plus, and ü becomes
    // its two UTF-8 bytes, %C3%BC. The signed path below must be encoded in the same way.
    EXPECT_EQ(request.url, "http://s3.test:9000/b/a%20b/%C3%BC.png");
    const QString body_hash = QString::fromLatin1(QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex());
    // The host is signed but is not among the returned headers, so there are three plus
    // Authorization. The assertion stops the test before the indexing below could run past the
    // end.
    ASSERT_EQ(request.headers.size(), 4u);
    EXPECT_EQ(request.headers[0], std::make_pair(QString("content-type"), QString("image/png")));
    EXPECT_EQ(request.headers[1], std::make_pair(QString("x-amz-content-sha256"), body_hash));
    EXPECT_EQ(request.headers[2], std::make_pair(QString("x-amz-date"), QString("20240229T000009Z")));
    // The empty line after the path stands for the empty query. The headers are in alphabetical
    // order, each ended by a line feed, and one more line feed closes them before the list of
    // signed names and the body's hash.
    const QByteArray canonical = "PUT\n/b/a%20b/%C3%BC.png\n\ncontent-type:image/png\nhost:s3.test:9000\n"
                                 "x-amz-content-sha256:" +
                                 body_hash.toLatin1() + "\nx-amz-date:20240229T000009Z\n\n" +
                                 "content-type;host;x-amz-content-sha256;x-amz-date\n" + body_hash.toLatin1();
    EXPECT_EQ(request.headers[3].first, "Authorization");
    EXPECT_EQ(request.headers[3].second,
              "AWS4-HMAC-SHA256 Credential=AKID/20240229/eu-west-1/s3/aws4_request, "
              "SignedHeaders=content-type;host;x-amz-content-sha256;x-amz-date, Signature=" +
                  reference_signature(canonical, "20240229T000009Z", "20240229", "eu-west-1", "s3cr3t"));
}

TEST(SignPutRequest, NoContentTypeAndAnEmptyBody)
{
    Target target;
    target.endpoint = "https://s3.test";
    target.region = "auto";
    target.bucket = "b";
    target.access_key_id = "AKID";
    target.secret_access_key = "s3cr3t";
    // The current time will do, as nothing checked below depends on it.
    const SignedRequest request = sign_put_request(target, "k", {}, {}, QDateTime::currentDateTimeUtc());
    ASSERT_EQ(request.headers.size(), 3u);
    // Without a content type the body's hash moves up to index 0. An empty body is still hashed
    // and its digest sent, rather than the header being left out.
    EXPECT_EQ(request.headers[0].second, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // The comma at the end closes the list, and the equals sign opens it, so a content-type that
    // was signed without being sent would not match.
    EXPECT_TRUE(request.headers[2].second.contains("SignedHeaders=host;x-amz-content-sha256;x-amz-date,"));
}

struct TextCase {
    UploadStatus status;
    int http_status;
    const char* code;
    const char* message;
};

TEST(UploadOutcomeTexts, TextAndHint)
{
    // A hint follows only for codes that have one: InternalError is named without advice. The last
    // row shows that a code counts only with an HTTP error; beside a network error it is ignored.
    const TextCase cases[] = {
        {UploadStatus::Ok, 200, "", ""},
        {UploadStatus::TimedOut, 0, "", "Upload timed out"},
        {UploadStatus::NetworkError, 0, "", "Upload failed: network error"},
        {UploadStatus::EncodeFailed, 0, "", "Upload failed: the image could not be encoded"},
        {UploadStatus::HttpError, 403, "", "Upload failed: HTTP 403"},
        {UploadStatus::HttpError, 403, "SignatureDoesNotMatch",
         "Upload failed: HTTP 403, SignatureDoesNotMatch\nCheck the access key, the secret key and the region."},
        {UploadStatus::HttpError, 301, "PermanentRedirect",
         "Upload failed: HTTP 301, PermanentRedirect\nThe region or the endpoint is wrong."},
        {UploadStatus::HttpError, 404, "NoSuchBucket",
         "Upload failed: HTTP 404, NoSuchBucket\nThe bucket does not exist."},
        {UploadStatus::HttpError, 500, "InternalError", "Upload failed: HTTP 500, InternalError"},
        {UploadStatus::NetworkError, 0, "AccessDenied", "Upload failed: network error"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(failure_message(c.status, c.http_status, c.code), c.message) << c.message;
    // With the server's address, a failure to reach it or a silence names it.
    EXPECT_EQ(failure_message(UploadStatus::NetworkError, 0, "", "s3.test:9000"),
              "Upload failed: s3.test:9000 could not be reached\nCheck the endpoint and that the server there is "
              "running.");
    EXPECT_EQ(failure_message(UploadStatus::TimedOut, 0, "", "s3.test"),
              "Upload timed out: s3.test did not answer\nCheck the endpoint and that the server there is running.");
    // A server that answered was reached, so its address is left out of the text even when it is
    // given.
    EXPECT_EQ(failure_message(UploadStatus::HttpError, 500, "InternalError", "s3.test"),
              "Upload failed: HTTP 500, InternalError");
}

} // namespace
} // namespace velqa::upload

namespace velqa::upload {
namespace {

// An upload to a store that never ends its answer, drips it, or redirects elsewhere: each ends
// within the upload's time-out, holds no more than the answer cap, and follows nothing.
TEST(PutObjectHostilePeer, EndsWithinItsTimeOutAndFollowsNoRedirect)
{
    test::HostileHttpPeer peer;
    ASSERT_TRUE(peer.started());
    // The redirect leads back to this same peer, so a client that followed it would leave a
    // /landing line among the recorded requests.
    peer.set_redirect_target(QStringLiteral("http://localhost:%1/landing/b/k.png").arg(peer.port()));
    struct Case {
        const char* path;
        UploadStatus status;
        int http_status;
    };
    // The endless answer ends as a network error and not as a time-out, because the cap on its
    // size stops it first. The redirect is reported with its own status, 302.
    const Case cases[] = {{"/endless", UploadStatus::NetworkError, 0},
                          {"/drip", UploadStatus::TimedOut, 0},
                          {"/redirect", UploadStatus::HttpError, 302}};
    const double timeout_seconds = 1.5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Target target;
        target.endpoint = peer.base() + c.path;
        target.region = "us-east-1";
        target.bucket = "b";
        target.access_key_id = "AKID";
        target.secret_access_key = "s3cr3t";
        PutResult result;
        // The bound is 1.5 s of time-out plus 4 s of slack for a busy machine, 5500 ms in all.
        EXPECT_TRUE(test::finishes_within(static_cast<int>(1000 * timeout_seconds) + 4000, [&] {
            result = put_object(target, "k.png", "image bytes", "image/png", timeout_seconds);
        }));
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.http_status, c.http_status);
    }
    // The bound is loose because the peer counts what it sent, and socket buffers can take in more
    // than the client ever reads.
    EXPECT_LT(peer.most_sent(), 64 * kUploadReplyLimit);
    for (const test::PeerRequest& request : peer.requests())
        EXPECT_FALSE(request.line.contains("/landing")) << request.line.toStdString();
}

} // namespace
} // namespace velqa::upload
