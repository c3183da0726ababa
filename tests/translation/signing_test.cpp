// The request signatures of the web services against published vectors and against code that is
// not velqa's (botocore's SigV4, a Python TC3 recomputation). Runs with the clock's zone at UTC+8.
#include "http/sigv4.h"
#include "tests/translation/reference.h"
#include "translation/providers/amazon_translate_provider.h"
#include "translation/providers/baidu_translate_provider.h"
#include "translation/providers/tencent_translate_provider.h"
#include "translation/providers/youdao_translate_provider.h"

#include <QJsonArray>
#include <QTimeZone>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// The key is bound to date, region and service. The provider's key differs from the first one
// although secret, date and region are the same, because it signs for its own service instead of
// iam.
TEST(SigV4, PublishedSigningKey)
{
    const QByteArray key =
        sigv4_signing_key("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", {"20150830", "us-east-1", "iam"});
    EXPECT_EQ(hex_lower(key), "c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9");
    AmazonTranslateProvider provider({{"region", "us-east-1"},
                                      {"access_key_id", "AKIDEXAMPLE"},
                                      {"secret_access_key", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY"}});
    EXPECT_EQ(hex_lower(provider.signing_key("20150830")),
              "05878ee3ddc433dd97b76b82c718e773544f17dfee95dbbf922bce5b3cef7042");
}

// The flag decides whether a slash is encoded: false keeps it as a path separator, true turns it
// into %2F. A plus becomes %2B, since a bare one can be read as a space, and a tilde stays.
TEST(SigV4, UriEncodingKeepsSpacesAsPercentTwenty)
{
    EXPECT_EQ(sigv4_uri_encode("a b/c+d~", false), "a%20b/c%2Bd~");
    EXPECT_EQ(sigv4_uri_encode("a b/c", true), "a%20b%2Fc");
}

// The clock is passed in, so both sides sign the same instant and the complete header can be
// compared as text.
TEST(AmazonSigning, AuthorizationEqualsBotocoresWithAFixedClock)
{
    const QDateTime clock(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone::utc());
    // Covers long-term credentials and temporary ones; the security token header must be there
    // only when the token is not empty.
    for (const QString& token : {QString(), QString("session-token-123")}) {
        AmazonTranslateProvider provider({{"region", "eu-central-1"},
                                          {"access_key_id", "AKIDEXAMPLE"},
                                          {"secret_access_key", "secret/key+value"},
                                          {"session_token", token}});
        // The signature covers a hash of the body, so the reference gets exactly these bytes,
        // double space included.
        const QByteArray body = amazon_request_body({"Hello  world", "zh-Hans", std::nullopt, false, 10, {}});
        const SignedRequest signed_request = provider.sign_request(body, clock);
        QJsonObject headers;
        QString authorization;
        // Separates the signature from its inputs: the authorization value is what gets compared,
        // and the remaining headers go to the reference so that it signs the same set.
        for (const auto& [name, value] : signed_request.headers) {
            if (name == "authorization") {
                authorization = value;
            } else {
                headers.insert(name, value);
            }
        }
        // The stamp is in UTC. In a zone eight hours ahead the same instant reads 11:04:05, so
        // local time would show up here as a wrong hour.
        EXPECT_EQ(headers.value("x-amz-date").toString(), "20240102T030405Z");
        EXPECT_EQ(headers.contains("x-amz-security-token"), !token.isEmpty());
        const QJsonObject reference = test::python_reference({{"op", "sigv4"},
                                                              {"url", signed_request.url},
                                                              {"body", QString::fromUtf8(body)},
                                                              {"headers", headers},
                                                              {"access_key", "AKIDEXAMPLE"},
                                                              {"secret_key", "secret/key+value"},
                                                              {"token", token},
                                                              {"service", "translate"},
                                                              {"region", "eu-central-1"},
                                                              {"amz_date", "20240102T030405Z"}});
        EXPECT_EQ(authorization, reference.value("authorization").toString());
    }
}

// The prefix "cn-" selects the .com.cn domain and is matched by case: "CN-north-1" gets the
// ordinary domain, with the region kept as written. An empty region alone makes the provider
// unconfigured, even with both keys present.
TEST(AmazonSigning, ChinaRegionsUseTheirPartition)
{
    EXPECT_EQ(AmazonTranslateProvider({{"region", "cn-north-1"}}).endpoint_host(),
              "translate.cn-north-1.amazonaws.com.cn");
    EXPECT_EQ(AmazonTranslateProvider({{"region", "CN-north-1"}}).endpoint_host(),
              "translate.CN-north-1.amazonaws.com");
    EXPECT_FALSE(
        AmazonTranslateProvider({{"region", ""}, {"access_key_id", "a"}, {"secret_access_key", "b"}}).is_configured());
}

// The sign is the MD5 of application id, text, salt and secret joined without separators, here
// 2015063000000001apple143566028812345678. Another order of the parts gives another digest.
TEST(BaiduSigning, PublishedVector)
{
    BaiduTranslateProvider provider({{"appid", "2015063000000001"}, {"secret_key", "12345678"}});
    EXPECT_EQ(provider.sign("apple", 1435660288), "f89f9594663708c1605f3d736d01d2d4");
}

// The timestamp is 16:44:25 UTC on 25 February 2019, which is already 00:44:25 on the 26th at
// UTC+8. A scope built from the local date would therefore fail the check for 2019-02-25.
TEST(TencentSigning, SevenHeadersWithTheUtcDateInTheScope)
{
    TencentTranslateProvider provider(
        {{"secret_id", "AKQXu4ujftB4fLGJOee93XAohUXv9MFCBPQF"}, {"secret_key", "Gu4r6hREGApq02yv19foEAPJ2RIWQRRG"}});
    const QByteArray body = R"({"Limit":1,"Offset":0})";
    const HttpHeaders headers = provider.tc3_headers(body, 1551113065);
    // Stops the test before the indexing below could run past the end.
    ASSERT_EQ(headers.size(), 7u);
    QStringList names;
    for (const auto& header : headers) {
        names << header.first;
    }
    // Fixes the order as well as the names; the checks by index rely on the authorization being
    // first and the timestamp sixth.
    EXPECT_EQ(names, QStringList({"Authorization", "Content-Type", "Host", "X-TC-Action", "X-TC-Region",
                                  "X-TC-Timestamp", "X-TC-Version"}));
    EXPECT_TRUE(headers[0].second.contains("/2019-02-25/tmt/tc3_request")) << headers[0].second.toStdString();
    EXPECT_EQ(headers[5].second, "1551113065");
    // The reference receives the same host, body and timestamp as the provider, so a difference
    // can only come from how the signature is computed. An empty answer cannot pass, as the header
    // was just checked to contain the scope.
    const QJsonObject reference = test::python_reference({{"op", "tc3"},
                                                          {"timestamp", 1551113065},
                                                          {"body", QString::fromUtf8(body)},
                                                          {"host", tencent_host()},
                                                          {"secret_id", "AKQXu4ujftB4fLGJOee93XAohUXv9MFCBPQF"},
                                                          {"secret_key", "Gu4r6hREGApq02yv19foEAPJ2RIWQRRG"}});
    EXPECT_EQ(headers[0].second, reference.value("authorization").toString());
    // A one-byte change of the body changes the signature.
    EXPECT_NE(provider.tc3_headers(R"({"Limit":2,"Offset":0})", 1551113065)[0].second, headers[0].second);
}

// A text of more than 20 characters is replaced by its first ten, its length and its last ten. The
// 25 letters give "abcdefghij", 25 and "pqrstuvwxy", while exactly 20 stay whole.
TEST(YoudaoSigning, ShortensLongTextsByUnitsOrCodePoints)
{
    EXPECT_EQ(youdao_sign_input("abcdefghijklmnopqrstuvwxy", false), "abcdefghij25pqrstuvwxy");
    EXPECT_EQ(youdao_sign_input(QString(20, 'a'), false), QString(20, 'a'));
    const QString emoji = QString::fromUtf16(u"\U0001F600");
    // One emoji and 20 letters are 22 UTF-16 units but 21 code points, so the flag changes the
    // number. It also moves the cut: by code points the emoji counts once, which leaves room for
    // nine letters in the first ten.
    const QString text = emoji + QString("bcdefghijklmnopqrstu");
    EXPECT_TRUE(youdao_sign_input(text, false).contains("22"));
    EXPECT_EQ(youdao_sign_input(text, true), emoji + "bcdefghij21lmnopqrstu");
    // A surrogate without its partner has no UTF-8 form; it becomes one question mark and the rest
    // of the text is kept.
    EXPECT_EQ(lenient_utf8(QString(QChar(0xD800)) + "a"), QByteArray("?a"));
}

TEST(YoudaoSigning, ARejectedSignatureOfAnEmojiTextIsSignedAgainByCodePoints)
{
    YoudaoTranslateProvider provider({{"app_key", "app"}, {"app_secret", "secret"}});
    // 22 units or 21 code points: long enough to be shortened and different in the two counts, so
    // the two ways of signing give different input.
    const QString text = QString::fromUtf16(u"\U0001F600") + QString(20, 'x');
    std::vector<QUrlQuery> forms;
    // Takes the place of the network, recording each form and rejecting each with the same code.
    // The HTTP status is 200, so the provider has to find the failure in the body.
    const auto transport = [&forms](const QByteArray& body) {
        forms.emplace_back(QString::fromUtf8(body));
        HttpResponse response;
        response.outcome = HttpOutcome::Ok;
        response.status_code = 200;
        response.body = R"({"errorCode": "202"})";
        return response;
    };
    TranslationRequest request;
    request.text = text;
    request.target_lang = "zh-Hant";
    const TranslationResult result = provider.translate_with(request, transport);
    // Exactly one retry: the second rejection is reported as an authentication error and not tried
    // again.
    ASSERT_EQ(forms.size(), 2u);
    EXPECT_EQ(result.error_kind, TranslationErrorKind::Authentication);
    EXPECT_EQ(result.error, "Signature verification failed, check the application ID and secret");
    // The second attempt draws a fresh salt instead of sending the first one again.
    EXPECT_NE(forms[0].queryItemValue("salt"), forms[1].queryItemValue("salt"));
    // The target code is mapped to the service's own spelling, and a request without a source
    // language asks for detection.
    EXPECT_EQ(forms[0].queryItemValue("to"), "zh-CHT");
    EXPECT_EQ(forms[0].queryItemValue("from"), "auto");
    // Salt and time vary from run to run, so the expected sign is computed from the values that
    // were sent. The first form must be signed by units and the second by code points.
    for (int i = 0; i < 2; ++i) {
        const QString salt = forms[i].queryItemValue("salt");
        const QString curtime = forms[i].queryItemValue("curtime");
        EXPECT_EQ(forms[i].queryItemValue("sign"), provider.sign(text, i == 1, salt, curtime)) << i;
    }
    // Without an emoji a rejected signature is final.
    forms.clear();
    // Units and code points agree for this text, so signing it the other way would change nothing.
    // The list was emptied first because the transport keeps appending to it.
    request.text = "plain";
    provider.translate_with(request, transport);
    EXPECT_EQ(forms.size(), 1u);
}

} // namespace
} // namespace velqa
