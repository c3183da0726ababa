// The HTTP client against the local HTTPS stand-in: outcomes, reason phrases, time-outs and the
// per-thread cancel event; and the form encoding.
#include "http/cancel_event.h"
#include "http/http_client.h"
#include "http/http_test_routing.h"
#include "tests/support/hostile_http_peer.h"
#include "tests/support/wait_until.h"
#include "tests/translation/standin.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QJsonDocument>
#include <QTcpServer>
#include <QUrl>

#include <gtest/gtest.h>

#include <thread>

namespace velqa {
namespace {

const bool kNoRedirects = false;
// 1 << 20 is 1048576 bytes, the largest reply body these calls accept unless a test passes its own
// cap.
constexpr qint64 kReplyCap = 1 << 20;

TEST(FormEncoding, ComponentsAndPairs)
{
    // A space becomes a plus, so a literal plus has to become %2B to stay distinct. Text outside
    // ASCII is encoded from its UTF-8 bytes, which is why one é yields two escapes, %C3%A9.
    const std::pair<QString, QString> cases[] = {
        {"a b&c", "a+b%26c"},           {QString::fromUtf16(u"\u00E9"), "%C3%A9"},
        {"A-Z_0.9~", "A-Z_0.9~"},       {"50% / 2", "50%25+%2F+2"},
        {"g-key+/=", "g-key%2B%2F%3D"},
    };
    for (const auto& [text, encoded] : cases) {
        EXPECT_EQ(url_encode_component(text), encoded);
    }
    // Names and values are encoded before they are joined: the & inside "1&2" turns into %26, and
    // the one left bare separates the pairs.
    EXPECT_EQ(form_url_encode({{"q", "a b"}, {"x", "1&2"}}), "q=a+b&x=1%262");
    EXPECT_EQ(form_url_encode({}), "");
}

TEST(HttpClient, TimeoutsAndErrorTexts)
{
    // 2.5 s gives 2500 ms for a phase and five times that, 12500 ms, as the step limit. A time-out
    // of zero yields -1 for the limit and not 0.
    EXPECT_EQ(http_timeouts(2.5).phase_ms, 2500);
    EXPECT_EQ(http_timeouts(2.5).step_limit_ms, 12500);
    EXPECT_EQ(http_timeouts(0).step_limit_ms, -1);
    EXPECT_EQ(win_http_error_text(12017), "[WinError 12017] The operation has been canceled");
    // A number without a known text keeps the bracketed prefix and its trailing space, so callers
    // can still match on the prefix.
    EXPECT_EQ(win_http_error_text(99999), "[WinError 99999] ");
    // Error 12002 maps to the Timeout outcome, whereas a cancelled request, 12017, counts as a
    // NetworkError. Telling a cancel from another network failure therefore takes the message.
    EXPECT_EQ(http_error_response(12002).outcome, HttpOutcome::Timeout);
    EXPECT_EQ(http_error_response(12017).outcome, HttpOutcome::NetworkError);
}

TEST(HttpClient, CredentialsOnlyOverHttpsOrToLoopback)
{
    const std::pair<QString, bool> cases[] = {
        {"https://api.example.org/v1", true},    {"http://127.0.0.1:11434/v1", true}, {"http://127.8.0.2/v1", true},
        {"http://localhost:1234/v1", true},      {"http://[::1]:8080/v1", true},      {"http://192.168.1.5/v1", false},
        {"http://localhost.evil.org/v1", false}, {"ftp://127.0.0.1/", false},
    };
    for (const auto& [url, allowed] : cases) {
        EXPECT_EQ(credential_transport_allowed(url), allowed) << url.toStdString();
    }
}

TEST(HttpClient, BadUrlsFailWithoutAConnection)
{
    // The prefix "[WinError 12005] " is exactly 17 characters long, so the comparison covers the
    // number and leaves the wording after it open.
    EXPECT_EQ(http_request("GET", "not a url", {}, {}, 5, kReplyCap, kNoRedirects).message.left(17),
              "[WinError 12005] ");
    EXPECT_EQ(http_request("GET", "gopher://x/", {}, {}, 5, kReplyCap, kNoRedirects).message.left(17),
              "[WinError 12006] ");
}

// A port nobody listens on: the failure names it in this system's words, not a Windows number.
TEST(HttpClient, ARefusedConnectionIsToldInThePlatformsWords)
{
    quint16 port = 0;
    {
        // Listening without a port number makes the system pick a free one. The probe closes at
        // the end of this block, so the request below finds no listener there.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
        port = probe.serverPort();
    }
    const HttpResponse response =
        http_request("GET", QStringLiteral("http://127.0.0.1:%1/").arg(port), {}, {}, 5, kReplyCap, kNoRedirects);
    EXPECT_EQ(response.outcome, HttpOutcome::NetworkError);
    EXPECT_EQ(response.status_code, 0);
    EXPECT_FALSE(response.message.contains("WinError")) << response.message.toStdString();
    EXPECT_TRUE(response.message.contains(QStringLiteral("port %1").arg(port))) << response.message.toStdString();
}

class HttpClientStandIn : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failed assertion here ends SetUp, and the test body is then not run against a server
        // that did not start.
        ASSERT_TRUE(standin.started());
        standin.reset();
    }
    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(standin.port()); }
    test::StandIn standin;
};

TEST_F(HttpClientStandIn, ErrorStatusKeepsReasonAndBody)
{
    // A 404 is a complete exchange: the message holds the server's reason phrase instead of a
    // numbered error, and the body is kept for the caller to read.
    const HttpResponse response = http_request("GET", base() + "/missing?x=1", {}, {}, 5, kReplyCap, kNoRedirects);
    EXPECT_EQ(response.outcome, HttpOutcome::HttpError);
    EXPECT_EQ(response.status_code, 404);
    EXPECT_EQ(response.message, "Not Found");
    EXPECT_EQ(response.body, R"({"error": "unknown control"})");
}

TEST_F(HttpClientStandIn, StallBeyondTheTimeOutIsATimeout)
{
    standin.set_mode("google", "hold", 3);
    const HttpResponse response =
        http_request("POST", "https://translation.googleapis.com/language/translate/v2?key=x",
                     {{"Content-Type", "application/json"}}, "{}", 1, kReplyCap, kNoRedirects);
    EXPECT_EQ(response.outcome, HttpOutcome::Timeout);
    EXPECT_EQ(response.message.left(17), "[WinError 12002] ");
    EXPECT_TRUE(response.body.isEmpty());
}

TEST_F(HttpClientStandIn, CancelEndsAHeldReplyAndASetEventSendsNothing)
{
    standin.set_mode("tencent", "hold", 30);
    CancelEvent cancel;
    HttpResponse held;
    std::thread worker([&] {
        // The event is installed per thread, so this has to happen inside the worker; installed on
        // the test thread it would not apply to this request. The worker writes the response, and
        // the test reads it after the join.
        ScopedCancelEvent scoped(&cancel);
        held = http_request("POST", "https://tmt.tencentcloudapi.com/", {}, "{}", 60, kReplyCap, kNoRedirects);
    });
    // Cancel once the request has reached the stand-in (it sits in its hold).
    EXPECT_TRUE(standin.wait_in_flight(1));
    cancel.cancel();
    worker.join();
    EXPECT_EQ(held.outcome, HttpOutcome::NetworkError);
    EXPECT_EQ(held.message, win_http_error_text(12017));
    EXPECT_EQ(held.status_code, 0);

    // The log is counted further down, so the held request must be gone from it first. The cancel
    // event is not reset: it is still set when the next block installs it, and that request is
    // refused before anything is sent.
    standin.reset();
    {
        ScopedCancelEvent scoped(&cancel);
        const HttpResponse refused =
            http_request("POST", "https://tmt.tencentcloudapi.com/", {}, "{}", 5, kReplyCap, kNoRedirects);
        EXPECT_EQ(refused.message, win_http_error_text(12017));
    }
    // A later request that must arrive: the stand-in has seen it and nothing before it.
    standin.set_mode("azure", "403");
    http_request("POST", "https://api.cognitive.microsofttranslator.com/translate", {}, "[]", 5, kReplyCap,
                 kNoRedirects);
    const QJsonArray log = standin.log();
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].toObject().value("vendor").toString(), "azure");
}

TEST_F(HttpClientStandIn, ScopedEventsNestAndRestore)
{
    CancelEvent outer;
    CancelEvent inner;
    {
        // Each scope puts back the event it replaced when it ends: inner gives way to outer, and
        // outer to no event at all.
        ScopedCancelEvent a(&outer);
        {
            ScopedCancelEvent b(&inner);
            EXPECT_EQ(current_cancel_event(), &inner);
        }
        EXPECT_EQ(current_cancel_event(), &outer);
    }
    EXPECT_EQ(current_cancel_event(), nullptr);
}

} // namespace
} // namespace velqa

namespace velqa {
namespace {

TEST_F(HttpClientStandIn, RedirectsAreFollowedOnlyWhereAskedAndSafely)
{
    // The target is percent-encoded because it travels as a query value; its own reserved
    // characters would otherwise be read as part of the outer address.
    const auto redirect = [this](const QString& to, int status = 302) {
        return base() + "/__redirect?status=" + QString::number(status) + "&to=" + QString(QUrl::toPercentEncoding(to));
    };
    const HttpHeaders headers = {{"Authorization", "Bearer secret"}, {"Content-Type", "application/json"}};
    const bool follow = true;
    // The echo reply lists headers as name and value pairs. Names are compared without regard to
    // case, as HTTP requires, and a missing header gives a null string, which compares equal to ""
    // below.
    const auto echoed_header = [](const HttpResponse& r, const QString& name) {
        for (const QJsonValue& pair : QJsonDocument::fromJson(r.body).object().value("headers").toArray()) {
            if (pair.toArray().at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
                return pair.toArray().at(1).toString();
            }
        }
        return QString();
    };

    // With following switched off, the 302 itself is the answer and its outcome is Ok, unlike the
    // 404 above, which is an HttpError.
    const HttpResponse kept =
        http_request("POST", redirect(base() + "/__echo"), headers, "{}", 5, kReplyCap, kNoRedirects);
    EXPECT_EQ(kept.outcome, HttpOutcome::Ok);
    EXPECT_EQ(kept.status_code, 302);

    // Status 307 requires the method to be kept, so the POST arrives as a POST, and the same host
    // still receives the Authorization header.
    const HttpResponse same_host =
        http_request("POST", redirect(base() + "/__echo", 307), headers, "{}", 5, kReplyCap, follow);
    EXPECT_EQ(same_host.status_code, 200);
    EXPECT_EQ(echoed_header(same_host, "Authorization"), "Bearer secret");
    EXPECT_EQ(QJsonDocument::fromJson(same_host.body).object().value("method").toString(), "POST");

    const QString other_host = QStringLiteral("https://localhost:%1/__echo").arg(standin.port());
    const HttpResponse moved = http_request("POST", redirect(other_host), headers, "{}", 5, kReplyCap, follow);
    EXPECT_EQ(moved.status_code, 200);
    EXPECT_EQ(echoed_header(moved, "Authorization"), "");
    EXPECT_EQ(QJsonDocument::fromJson(moved.body).object().value("method").toString(), "GET");

    // This target would leave https for plain http. The redirect is not followed even though
    // following is on, and the caller gets the 302.
    const QString plain = QStringLiteral("http://127.0.0.1:%1/__echo").arg(standin.port());
    const HttpResponse downgrade = http_request("GET", redirect(plain), headers, {}, 5, kReplyCap, follow);
    EXPECT_EQ(downgrade.status_code, 302);
}

} // namespace
} // namespace velqa

namespace velqa {
namespace {

// Against a loopback peer that never ends its reply, drips it, or redirects away.
class HttpClientHostilePeer : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(peer.started()); }
    test::HostileHttpPeer peer;
};

TEST_F(HttpClientHostilePeer, NoReplyOutgrowsItsCapOrOutlastsItsTimeOut)
{
    struct Case {
        const char* path;
        double timeout_seconds;
        uint32_t error;
    };
    // The drip moves a byte every 0.5 s, so only a deadline over the whole exchange ends it.
    const Case cases[] = {{"/endless", 3, kHttpErrorReplyTooLarge}, {"/drip", 1.5, kHttpErrorTimeout}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse response;
        // The allowance is the call's own time-out plus 4 s: 7000 ms for the endless reply and
        // 5500 ms for the drip.
        EXPECT_TRUE(test::finishes_within(static_cast<int>(1000 * c.timeout_seconds) + 4000, [&] {
            response = http_request("GET", peer.base() + c.path, {}, {}, c.timeout_seconds, kReplyCap, kNoRedirects);
        }));
        EXPECT_EQ(response.message, win_http_error_text(c.error));
        // Bytes that arrived before the failure are not handed on, so a caller cannot mistake a
        // truncated reply for a complete one.
        EXPECT_TRUE(response.body.isEmpty());
        EXPECT_EQ(response.status_code, 0);
    }
    // The stream stopped near the cap (plus what the loopback buffers hold), not at what the peer
    // could push meanwhile.
    EXPECT_LT(peer.most_sent(), 64 * kReplyCap);
}

TEST_F(HttpClientHostilePeer, ReplyUpToTheCapArrivesWhole)
{
    // The body "{}" is two bytes long. A cap of 2 lets it through and a cap of 1 rejects it, so
    // the cap is inclusive.
    const HttpResponse small = http_request("GET", peer.base() + "/ok", {}, {}, 5, 2, kNoRedirects);
    EXPECT_EQ(small.outcome, HttpOutcome::Ok);
    EXPECT_EQ(small.body, "{}");
    const HttpResponse over = http_request("GET", peer.base() + "/ok", {}, {}, 5, 1, kNoRedirects);
    EXPECT_EQ(over.message, win_http_error_text(kHttpErrorReplyTooLarge));
}

TEST_F(HttpClientHostilePeer, CancelEndsADripAtOnce)
{
    CancelEvent cancel;
    HttpResponse response;
    std::thread worker([&] {
        ScopedCancelEvent scoped(&cancel);
        response = http_request("GET", peer.base() + "/drip", {}, {}, 60, kReplyCap, kNoRedirects);
    });
    ASSERT_TRUE(test::wait_until([&] { return !peer.requests().isEmpty(); }));
    QElapsedTimer since_cancel;
    since_cancel.start();
    cancel.cancel();
    worker.join();
    EXPECT_EQ(response.message, win_http_error_text(kHttpErrorCancelled));
    // The call's own time-out is 60 s, so an end within 3 s of the cancel can't have come from it.
    EXPECT_LT(since_cancel.elapsed(), 3000);
}

TEST_F(HttpClientHostilePeer, AFollowedRedirectToAnotherHostCarriesNoCredential)
{
    // The port is this peer's own, so the landing request is recorded here too and its headers can
    // be inspected.
    peer.set_redirect_target(QStringLiteral("http://localhost:%1/landing").arg(peer.port()));
    const bool follow = true;
    const HttpResponse response =
        http_request("GET", peer.base() + "/redirect", {{"Authorization", "Bearer secret"}, {"X-Trace", "1"}}, {}, 5,
                     kReplyCap, follow);
    EXPECT_EQ(response.status_code, 200);
    const QList<test::PeerRequest> seen = peer.requests();
    ASSERT_EQ(seen.size(), 2);
    EXPECT_TRUE(seen[1].line.startsWith("GET /landing "));
    // An ordinary header survives the move to the other host, which shows that the credential is
    // removed selectively and the headers are not simply dropped together.
    EXPECT_TRUE(seen[1].headers.contains("X-Trace: 1"));
    for (const QByteArray& header : seen[1].headers)
        EXPECT_FALSE(header.toLower().startsWith("authorization")) << header.toStdString();
}

} // namespace
} // namespace velqa

namespace velqa {
namespace {

// The stall limit, shortened to 1 s through the test routing: it ends a reply that drips a byte
// every 3 s long before the call's own time-out, but never the wait for a reply that comes after
// 3 s of silence; that wait is bounded by the call's time-out alone.
class HttpClientStall : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(slow.started());
        // Starting from a copy of the current routing keeps its other fields as they were and
        // changes just the stall limit.
        HttpTestRouting shortened = before;
        shortened.stall_ms = 1000;
        set_http_test_routing(shortened);
    }
    // The routing outlives the fixture, so leaving it shortened would put later tests under the 1
    // s limit.
    void TearDown() override { set_http_test_routing(before); }

    test::HostileHttpPeer slow{3000};
    // This is read while the fixture is being constructed, before SetUp installs the shortened
    // routing, so it holds the values to restore.
    const HttpTestRouting before = http_test_routing();
};

TEST_F(HttpClientStall, OnlyAMovingBodyStallsTheWaitForAReplyHasTheTimeOut)
{
    slow.set_silence_ms(3000);
    slow.set_reply_body(R"({"answer":1})");
    struct Case {
        const char* path;
        double timeout_seconds;
        QByteArray body; // empty: fails with the time-out
        int within_ms;
    };
    // The peer is silent for 3 s. Under a time-out of 5 s the reply arrives, although the silence
    // is three times the stall limit; under 2 s the time-out ends the wait. The drip has 60 s to
    // spend, so finishing within 3.5 s has to come from the stall limit.
    const Case cases[] = {
        {"/silent", 5, R"({"answer":1})", 4500},
        {"/silent", 2, {}, 3500},
        {"/drip", 60, {}, 3500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " under " + std::to_string(c.timeout_seconds));
        HttpResponse response;
        EXPECT_TRUE(test::finishes_within(c.within_ms, [&] {
            response = http_request("GET", slow.base() + c.path, {}, {}, c.timeout_seconds, kReplyCap, kNoRedirects);
        }));
        if (c.body.isEmpty()) {
            // A stalled body and an expired time-out give the same error text, so the message
            // alone does not tell them apart.
            EXPECT_EQ(response.message, win_http_error_text(kHttpErrorTimeout));
        } else {
            EXPECT_EQ(response.outcome, HttpOutcome::Ok) << response.message.toStdString();
            EXPECT_EQ(response.body, c.body);
        }
    }
}

TEST_F(HttpClientStall, AnUploadToAPeerThatAnswersAfterReadingItAllIsNoStall)
{
    // A 4 MB body crosses loopback in bursts; the reply then takes 3 s to begin.
    slow.set_silence_ms(3000);
    // 4 << 20 is 4194304 bytes, four times the cap passed below. The request still succeeds
    // because the cap applies to the reply and not to the upload.
    const QByteArray upload(4 << 20, 'x');
    const HttpResponse response =
        http_request("POST", slow.base() + "/silent", {}, upload, 10, kReplyCap, kNoRedirects);
    EXPECT_EQ(response.outcome, HttpOutcome::Ok) << response.message.toStdString();
}

} // namespace
} // namespace velqa
