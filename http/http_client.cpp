// libcurl's multi interface drives each exchange so that every wait can end at once: on the
// thread's cancel event (curl_multi_wakeup), on the client's own stall watch, on the call's
// overall deadline, or on curl's own connect time-out.
#include "http/http_client.h"

#include "http/cancel_event.h"
#include "http/curl_library.h"
#include "http/http_test_routing.h"

#include <QHash>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>

namespace velqa {

namespace {

constexpr uint32_t kErrorInvalidUrl = 12005;
constexpr uint32_t kErrorUnrecognizedScheme = 12006;
constexpr uint32_t kErrorNameNotResolved = 12007;
constexpr uint32_t kErrorCannotConnect = 12029;
constexpr uint32_t kErrorConnectionError = 12030;
constexpr uint32_t kErrorRedirectFailed = 12156;
constexpr uint32_t kErrorSecureFailure = 12175;
constexpr uint32_t kErrorOutOfHandles = 12001;

const char* const kUserAgent = "velqa-http/1.0";

std::mutex g_routing_mutex;
HttpTestRouting g_routing;

// ERROR_WINHTTP_INTERNAL_ERROR: the client itself cannot work (here: libcurl is missing).
constexpr uint32_t kErrorInternal = 12004;

// Only called once exchange_once has found the library.
const CurlLibrary& curl()
{
    return *curl_library();
}

uint32_t error_code_of(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return kHttpErrorTimeout;
    case CURLE_URL_MALFORMAT:
        return kErrorInvalidUrl;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kErrorUnrecognizedScheme;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kErrorNameNotResolved;
    case CURLE_COULDNT_CONNECT:
        return kErrorCannotConnect;
    case CURLE_TOO_MANY_REDIRECTS:
        return kErrorRedirectFailed;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return kErrorSecureFailure;
    case CURLE_OUT_OF_MEMORY:
        return kErrorOutOfHandles;
    case CURLE_FILESIZE_EXCEEDED:
        return kHttpErrorReplyTooLarge;
    default:
        return kErrorConnectionError;
    }
}

using Clock = std::chrono::steady_clock;

// What has moved so far, for the stall watch: bytes of the reply (head and body) and of the
// request body sent.
struct Exchange {
    QByteArray body;
    qint64 max_body_bytes = 0;
    bool over_cap = false;
    QByteArray status_line;
    qint64 upload_bytes = 0; // the request body's size
    qint64 reply_bytes = 0;
    curl_off_t sent_bytes = 0;
    bool reply_begun() const { return reply_bytes > 0; }
    bool uploading() const { return sent_bytes > 0 && sent_bytes < upload_bytes; }
    qint64 moved() const { return reply_bytes + static_cast<qint64>(sent_bytes); }
};

size_t on_body(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const size_t bytes = size * count;
    if (bytes > static_cast<size_t>(std::max<qint64>(0, exchange->max_body_bytes - exchange->body.size()))) {
        // Taking fewer bytes than offered makes curl end the transfer at once.
        exchange->over_cap = true;
        return 0;
    }
    exchange->body.append(data, static_cast<qsizetype>(bytes));
    exchange->reply_bytes += static_cast<qint64>(bytes);
    return size * count;
}

size_t on_header(char* data, size_t size, size_t count, void* user)
{
    auto* exchange = static_cast<Exchange*>(user);
    const QByteArray line(data, static_cast<qsizetype>(size * count));
    if (line.startsWith("HTTP/")) {
        // Every status line replaces the last one: after a followed redirect, the final reply's counts.
        exchange->status_line = line.trimmed();
        exchange->body.clear();
    }
    exchange->reply_bytes += line.size();
    return size * count;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t now_up)
{
    // The reply's bytes are counted as they are handed over; the request body's only here.
    static_cast<Exchange*>(user)->sent_bytes = now_up;
    return 0;
}

QString reason_phrase(const QByteArray& status_line)
{
    // "HTTP/1.1 404 Not Found": everything after the second space.
    const qsizetype first = status_line.indexOf(' ');
    if (first < 0) {
        return {};
    }
    const qsizetype second = status_line.indexOf(' ', first + 1);
    return second < 0 ? QString() : QString::fromLatin1(status_line.mid(second + 1)).trimmed();
}

struct CurlEasy {
    CURL* handle = curl().easy_init();
    ~CurlEasy() { curl().easy_cleanup(handle); }
};
struct CurlMulti {
    CURLM* handle = curl().multi_init();
    ~CurlMulti() { curl().multi_cleanup(handle); }
};
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl().slist_free_all(list); }
    void append(const QByteArray& line) { list = curl().slist_append(list, line.constData()); }
};

class WakerTicket {
  public:
    WakerTicket(CancelEvent* event, CURLM* multi) : event_(event)
    {
        if (event_) {
            ticket_ = event_->add_waker([multi] { curl().multi_wakeup(multi); });
        }
    }
    ~WakerTicket()
    {
        if (event_) {
            event_->remove_waker(ticket_);
        }
    }
    WakerTicket(const WakerTicket&) = delete;
    WakerTicket& operator=(const WakerTicket&) = delete;

  private:
    CancelEvent* event_;
    int ticket_ = 0;
};

void apply_routing(CURL* easy, CurlList& connect_to)
{
    const HttpTestRouting routing = http_test_routing();
    for (const QString& entry : routing.connect_to) {
        connect_to.append(entry.toUtf8());
    }
    if (connect_to.list) {
        curl().easy_setopt(easy, CURLOPT_CONNECT_TO, connect_to.list);
    }
    if (!routing.ca_file.isEmpty()) {
        curl().easy_setopt(easy, CURLOPT_CAINFO, routing.ca_file.toUtf8().constData());
    }
}

} // namespace

HttpTimeouts http_timeouts(double timeout_seconds)
{
    HttpTimeouts timeouts;
    const double ms = timeout_seconds * 1000.0;
    timeouts.phase_ms = ms >= 2147483647.0 ? 2147483647 : (ms <= -2147483648.0 ? INT32_MIN : static_cast<int32_t>(ms));
    if (timeouts.phase_ms > 0) {
        timeouts.step_limit_ms = std::min<int64_t>(3 * static_cast<int64_t>(timeouts.phase_ms) + 5000, 4294967294LL);
    }
    return timeouts;
}

void set_http_test_routing(const HttpTestRouting& routing)
{
    std::lock_guard lock(g_routing_mutex);
    g_routing = routing;
}

HttpTestRouting http_test_routing()
{
    std::lock_guard lock(g_routing_mutex);
    return g_routing;
}

QString url_encode_component(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QString out;
    for (const char byte : text.toUtf8()) {
        const auto c = static_cast<unsigned char>(byte);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
            c == '-' || c == '~') {
            out += QChar(c);
        } else if (c == ' ') {
            out += QChar('+');
        } else {
            out += QChar('%');
            out += QChar(hex[c >> 4]);
            out += QChar(hex[c & 15]);
        }
    }
    return out;
}

QString form_url_encode(const HttpHeaders& pairs)
{
    QStringList parts;
    for (const auto& [key, value] : pairs) {
        parts << url_encode_component(key) + "=" + url_encode_component(value);
    }
    return parts.join('&');
}

QString win_http_error_text(uint32_t code)
{
    static const QHash<uint32_t, QString> texts = {
        {kErrorOutOfHandles, QStringLiteral("No more handles could be generated at this time.")},
        {kHttpErrorTimeout, QStringLiteral("The operation timed out")},
        {kErrorInvalidUrl, QStringLiteral("The URL is invalid.")},
        {kErrorUnrecognizedScheme, QStringLiteral("The URL does not use a recognized protocol")},
        {kErrorNameNotResolved, QStringLiteral("The server name or address could not be resolved")},
        {kHttpErrorCancelled, QStringLiteral("The operation has been canceled")},
        {kErrorCannotConnect, QStringLiteral("A connection with the server could not be established")},
        {kErrorConnectionError, QStringLiteral("The connection with the server was terminated abnormally")},
        {kErrorRedirectFailed, QStringLiteral("The HTTP redirect request failed")},
        {kErrorSecureFailure, QStringLiteral("A security error occurred")},
        {kHttpErrorReplyTooLarge, QStringLiteral("The response exceeded the size limit")},
    };
    return QStringLiteral("[WinError %1] %2").arg(code).arg(texts.value(code));
}

namespace {

// A transfer that failed on its way (the port refused, the name not found, the certificate
// rejected) is told in the words of the library that carried it, which name the host and port
// and what happened there; the Windows form's error number would mean nothing on this system.
// A time-out and an oversized reply keep the client's own texts, which the callers name.
HttpResponse transfer_failure(CURLcode result, const char* detail)
{
    const uint32_t code = error_code_of(result);
    HttpResponse response = http_error_response(code);
    const QString words = QString::fromUtf8(detail).trimmed();
    if (!words.isEmpty() && code != kHttpErrorTimeout && code != kHttpErrorReplyTooLarge)
        response.message = words;
    return response;
}

} // namespace

HttpResponse http_error_response(uint32_t code)
{
    HttpResponse response;
    response.outcome = code == kHttpErrorTimeout ? HttpOutcome::Timeout : HttpOutcome::NetworkError;
    response.status_code = 0;
    response.message = win_http_error_text(code);
    return response;
}

bool credential_transport_allowed(const QString& url)
{
    const QUrl parsed(url);
    const QString scheme = parsed.scheme().toLower();
    if (scheme == "https") {
        return true;
    }
    if (scheme != "http") {
        return false;
    }
    const QString host = parsed.host().toLower();
    if (host == "localhost" || host == "::1") {
        return true;
    }
    const QStringList octets = host.split('.');
    bool ok = false;
    return octets.size() == 4 && octets[0].toInt(&ok) == 127 && ok;
}

namespace {

// A body that moves less than a byte a second over this long has stalled, whatever the call's
// own time-out: a peer that drips a byte now and then ends the call here instead of holding it
// (an upload, a translation) for the whole time-out. Only a moving body is watched: the wait for
// the first byte of a reply, once the request is sent, is the server's work (a chat model
// writing its whole answer) and is bounded by the call's own time-out alone.
constexpr int64_t kStallMs = 30000;
constexpr int64_t kStallFloorBytesPerSecond = 1;

// The bounds of one call, kept across every exchange it makes.
struct CallLimits {
    HttpTimeouts timeouts;
    std::optional<Clock::time_point> deadline; // none when the time-out is 0 or less
    int64_t stall_ms = kStallMs;
    qint64 max_body_bytes = 0;
};

CallLimits call_limits(double timeout_seconds, qint64 max_body_bytes)
{
    CallLimits limits;
    limits.timeouts = http_timeouts(timeout_seconds);
    const int test_stall_ms = http_test_routing().stall_ms;
    if (test_stall_ms > 0) {
        limits.stall_ms = test_stall_ms;
    }
    if (limits.timeouts.phase_ms > 0) {
        limits.deadline = Clock::now() + std::chrono::milliseconds(limits.timeouts.phase_ms);
        limits.stall_ms = std::min<int64_t>({limits.stall_ms, limits.timeouts.phase_ms, limits.timeouts.step_limit_ms});
    }
    limits.max_body_bytes = std::max<qint64>(0, max_body_bytes);
    return limits;
}

int64_t ms_left(const CallLimits& limits)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(*limits.deadline - Clock::now()).count();
}

void set_limits(CURL* e, const CallLimits& limits)
{
    if (limits.deadline) {
        const long left = static_cast<long>(std::max<int64_t>(1, ms_left(limits)));
        curl().easy_setopt(e, CURLOPT_TIMEOUT_MS, left);
        curl().easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(left, static_cast<long>(limits.timeouts.phase_ms)));
    }
    // No low-speed limit of curl's own: it would also count the wait for the reply as a stall.
    // The StallWatch below holds the floor.
    if (limits.max_body_bytes > 0) {
        // Refuses a reply whose announced length is already past the cap; on_body holds it for
        // a reply that announces none.
        curl().easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_body_bytes));
    }
}

// The floor over windows of the stall time: a window in which a moving body made less than the
// floor's bytes ends the call. A window starts when the body starts moving, and again after each
// window that kept the floor.
class StallWatch {
  public:
    explicit StallWatch(int64_t window_ms) : window_ms_(window_ms) {}

    // True when the exchange has stalled; *wait_ms then shrinks to the end of the window.
    bool stalled(const Exchange& exchange, bool watch_waiting, int* wait_ms)
    {
        const Clock::time_point now = Clock::now();
        const bool moving = exchange.reply_begun() || exchange.uploading() || watch_waiting;
        if (!moving || !started_) {
            window_start_ = now;
            moved_at_start_ = exchange.moved();
            started_ = moving;
            *wait_ms = static_cast<int>(std::min<int64_t>(*wait_ms, window_ms_));
            return false;
        }
        const int64_t elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - window_start_).count();
        if (elapsed < window_ms_) {
            *wait_ms = static_cast<int>(std::min<int64_t>(*wait_ms, window_ms_ - elapsed));
            return false;
        }
        const qint64 floor = std::max<qint64>(1, kStallFloorBytesPerSecond * window_ms_ / 1000);
        if (exchange.moved() - moved_at_start_ < floor) {
            return true;
        }
        window_start_ = now;
        moved_at_start_ = exchange.moved();
        *wait_ms = static_cast<int>(std::min<int64_t>(*wait_ms, window_ms_));
        return false;
    }

  private:
    int64_t window_ms_;
    bool started_ = false;
    Clock::time_point window_start_ = Clock::now();
    qint64 moved_at_start_ = 0;
};

// The failure that ends the wait loop now, or 0 to wait on for at most *wait_ms.
uint32_t wait_failure(const CancelEvent* cancel, const CallLimits& limits, const Exchange& exchange, StallWatch& stall,
                      int* wait_ms)
{
    if (cancel && cancel->is_cancelled()) {
        return kHttpErrorCancelled;
    }
    *wait_ms = 1000;
    // Without a deadline of the call nothing else bounds the wait for a reply: the watch holds it.
    if (stall.stalled(exchange, !limits.deadline, wait_ms)) {
        return kHttpErrorTimeout;
    }
    if (limits.deadline) {
        const int64_t left = ms_left(limits);
        if (left <= 0) {
            return kHttpErrorTimeout;
        }
        *wait_ms = static_cast<int>(std::min<int64_t>(*wait_ms, left));
    }
    return 0;
}

// One exchange, redirects never followed by curl itself; redirect_url receives the absolute
// target of a 3xx reply that names one.
HttpResponse exchange_once(const QString& method, const QString& url, const HttpHeaders& headers,
                           const QByteArray& body, const CallLimits& limits, QString* redirect_url)
{
    CancelEvent* cancel = current_cancel_event();
    if (cancel && cancel->is_cancelled()) {
        return http_error_response(kHttpErrorCancelled);
    }
    if (limits.deadline && ms_left(limits) <= 0) {
        return http_error_response(kHttpErrorTimeout);
    }
    const QString scheme = QUrl(url).scheme().toLower();
    if (!url.contains("://")) {
        return http_error_response(kErrorInvalidUrl);
    }
    if (scheme != "http" && scheme != "https") {
        return http_error_response(kErrorUnrecognizedScheme);
    }
    if (!curl_library()) {
        return http_error_response(kErrorInternal);
    }
    CurlEasy easy;
    CurlMulti multi;
    if (!easy.handle || !multi.handle) {
        return http_error_response(kErrorOutOfHandles);
    }
    CURL* e = easy.handle;
    Exchange exchange;
    exchange.max_body_bytes = limits.max_body_bytes;
    exchange.upload_bytes = body.size();
    StallWatch stall(limits.stall_ms);
    const QByteArray url_bytes = url.toUtf8();
    const QByteArray method_bytes = method.toUtf8();
    curl().easy_setopt(e, CURLOPT_URL, url_bytes.constData());
    char failure_words[CURL_ERROR_SIZE] = {};
    curl().easy_setopt(e, CURLOPT_ERRORBUFFER, failure_words);
    // Only the two web schemes, also after a redirect; never from https down to http.
    curl().easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    // Should curl ever follow a Location, it stays on https and sends no credential elsewhere.
    curl().easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl().easy_setopt(e, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl().easy_setopt(e, CURLOPT_PATH_AS_IS, 1L);
    curl().easy_setopt(e, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl().easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
    curl().easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl().easy_setopt(e, CURLOPT_CUSTOMREQUEST, method_bytes.constData());
    if (method == "GET") {
        curl().easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (method == "HEAD") {
        curl().easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    if (!body.isEmpty()) {
        curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl().easy_setopt(e, CURLOPT_POSTFIELDS, body.constData());
    } else if (method != "GET" && method != "HEAD") {
        curl().easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl().easy_setopt(e, CURLOPT_POSTFIELDS, "");
    }
    CurlList header_list;
    // No header of the client's own: curl's Accept and Expect go, a POST without a caller's
    // Content-Type sends none.
    header_list.append("Accept:");
    header_list.append("Expect:");
    bool has_content_type = false;
    for (const auto& [name, value] : headers) {
        has_content_type = has_content_type || name.compare("Content-Type", Qt::CaseInsensitive) == 0;
        header_list.append((name + ": " + value).toUtf8());
    }
    if (!has_content_type) {
        header_list.append("Content-Type:");
    }
    curl().easy_setopt(e, CURLOPT_HTTPHEADER, header_list.list);
    set_limits(e, limits);
    curl().easy_setopt(e, CURLOPT_WRITEFUNCTION, on_body);
    curl().easy_setopt(e, CURLOPT_WRITEDATA, &exchange);
    curl().easy_setopt(e, CURLOPT_HEADERFUNCTION, on_header);
    curl().easy_setopt(e, CURLOPT_HEADERDATA, &exchange);
    curl().easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl().easy_setopt(e, CURLOPT_XFERINFOFUNCTION, on_progress);
    curl().easy_setopt(e, CURLOPT_XFERINFODATA, &exchange);
    CurlList connect_to;
    apply_routing(e, connect_to);

    curl().multi_add_handle(multi.handle, e);
    HttpResponse response;
    {
        WakerTicket waker(cancel, multi.handle);
        CURLcode result = CURLE_OK;
        bool done = false;
        uint32_t failure = 0;
        while (!done) {
            int running = 0;
            curl().multi_perform(multi.handle, &running);
            int queued = 0;
            while (CURLMsg* msg = curl().multi_info_read(multi.handle, &queued)) {
                if (msg->msg == CURLMSG_DONE) {
                    result = msg->data.result;
                    done = true;
                }
            }
            if (done) {
                break;
            }
            int wait_ms = 0;
            failure = wait_failure(cancel, limits, exchange, stall, &wait_ms);
            if (failure != 0) {
                break;
            }
            curl().multi_poll(multi.handle, nullptr, 0, std::max(wait_ms, 1), nullptr);
        }
        curl().multi_remove_handle(multi.handle, e);
        if (exchange.over_cap) {
            return http_error_response(kHttpErrorReplyTooLarge);
        }
        if (failure != 0) {
            return http_error_response(failure);
        }
        if (result != CURLE_OK) {
            return transfer_failure(result, failure_words);
        }
    }
    long status = 0;
    curl().easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
    response.status_code = static_cast<int32_t>(status);
    response.message = reason_phrase(exchange.status_line);
    response.body = exchange.body;
    response.outcome = response.status_code >= 400 ? HttpOutcome::HttpError : HttpOutcome::Ok;
    const char* location = nullptr;
    if (redirect_url && curl().easy_getinfo(e, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
        *redirect_url = QString::fromUtf8(location);
    }
    return response;
}

bool is_credential_header(const QString& name)
{
    static const QStringList names = {"authorization",       "proxy-authorization", "cookie",
                                      "x-api-key",           "x-goog-api-key",      "ocp-apim-subscription-key",
                                      "x-amz-security-token"};
    return names.contains(name.toLower());
}

} // namespace

HttpResponse http_request(const QString& method, const QString& url, const HttpHeaders& headers, const QByteArray& body,
                          double timeout_seconds, qint64 max_body_bytes, const bool& follow_redirects)
{
    const CallLimits limits = call_limits(timeout_seconds, max_body_bytes);
    QString current_url = url;
    QString current_method = method;
    QByteArray current_body = body;
    HttpHeaders current_headers = headers;
    for (int hop = 0;; ++hop) {
        QString next;
        HttpResponse response = exchange_once(current_method, current_url, current_headers, current_body, limits,
                                              follow_redirects ? &next : nullptr);
        const bool redirect = response.status_code >= 300 && response.status_code < 400 && !next.isEmpty();
        if (!redirect) {
            return response;
        }
        if (hop >= 10) {
            return http_error_response(kErrorRedirectFailed);
        }
        const QUrl from(current_url);
        const QUrl to(next);
        // Never down from https to http: the 3xx comes back as it is.
        if (from.scheme().toLower() == "https" && to.scheme().toLower() != "https") {
            return response;
        }
        // A credential never follows the redirect to another host.
        if (from.host().toLower() != to.host().toLower() || from.port(-1) != to.port(-1)) {
            std::erase_if(current_headers, [](const auto& header) { return is_credential_header(header.first); });
        }
        const int status = response.status_code;
        if ((status == 301 || status == 302 || status == 303) && current_method != "GET" && current_method != "HEAD") {
            current_method = QStringLiteral("GET");
            current_body.clear();
            std::erase_if(current_headers,
                          [](const auto& h) { return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
        }
        current_url = next;
    }
}

} // namespace velqa
