#pragma once
// One blocking, cancellable HTTP(S) exchange over libcurl, and the form encoding of the web
// services. Failures come back as data with Windows-style error codes (12002 time-out, 12017
// cancelled …), never as exceptions.
// Threads: any number of calls at once; each call owns its handles. The cancel event is read from
// the calling thread (see cancel_event.h).

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace velqa {

enum class HttpOutcome : int32_t { Ok = 0, HttpError = 1, Timeout = 2, NetworkError = 3 };

struct HttpResponse {
    HttpOutcome outcome = HttpOutcome::NetworkError;
    int32_t status_code = 0;
    QString message;
    QByteArray body;
};

using HttpHeaders = std::vector<std::pair<QString, QString>>;

inline constexpr uint32_t kHttpErrorTimeout = 12002;
inline constexpr uint32_t kHttpErrorCancelled = 12017;
// ERROR_WINHTTP_RESPONSE_DRAIN_OVERFLOW: the reply outgrew the caller's body cap.
inline constexpr uint32_t kHttpErrorReplyTooLarge = 12184;

// timeout_seconds (when above 0) bounds the whole call, the wait for the reply included; a body
// on the move (the request's, or the reply once it has begun) that makes less than a byte a
// second over 30 s (or the time-out, when shorter) ends the call as a time-out too.
// max_body_bytes caps the reply body, a larger reply failing with kHttpErrorReplyTooLarge. A redirect is followed only
// when asked, never from https to anything else, and credential headers never travel to another host.
HttpResponse http_request(const QString& method, const QString& url, const HttpHeaders& headers, const QByteArray& body,
                          double timeout_seconds, qint64 max_body_bytes, const bool& follow_redirects);

QString form_url_encode(const HttpHeaders& pairs);
QString url_encode_component(const QString& text);
QString win_http_error_text(uint32_t code);
HttpResponse http_error_response(uint32_t code);

// True when a credential header may travel with a request to this URL: https, or plain http to a
// loopback host (local chat endpoints). Keys never cross the network in the clear.
bool credential_transport_allowed(const QString& url);

// The per-phase time-outs of one call, derived from the caller's time-out in seconds: the connect
// and stall limits in milliseconds, 0 meaning none; step_limit_ms is the client's own limit on one
// step without progress (-1 for none).
struct HttpTimeouts {
    int32_t phase_ms = 0;
    int64_t step_limit_ms = -1;
};
HttpTimeouts http_timeouts(double timeout_seconds);

} // namespace velqa
