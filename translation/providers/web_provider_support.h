#pragma once
// What the web translation providers share around one exchange: the POST itself (credentialed
// calls follow no redirect: these APIs never send one, and a key must not follow a Location), the
// final-text error log line, and the time-out and network failures of a response.
// Threads: pure helpers; any thread.

#include "http/http_client.h"
#include "translation/translation_provider.h"

#include <QJsonObject>
#include <QJsonValue>

#include <functional>
#include <optional>

namespace velqa {

// The largest reply a translation or model listing may send: far above any real answer, far
// below what would hurt the process.
inline constexpr qint64 kServiceReplyLimit = 4 * 1024 * 1024;

// A 3xx reply (credentialed calls follow none) as the HTTP error it is for the caller: its status
// kept, its words "Redirected elsewhere, not followed".
HttpResponse redirect_as_http_error(HttpResponse response);
HttpResponse post_to_service(const QString& url, const HttpHeaders& headers, const QByteArray& body,
                             int timeout_seconds);
// An ERROR line whose text is already final (no placeholders, no log-text translation).
void log_final_error(const QString& tag, const QString& text);
// Whether the job of the calling thread was cancelled (its requests then end early).
bool request_cancelled();
// A failed transfer at error level, or at info as a cancel when the job was cancelled.
void log_transport_error(const QString& tag, const QString& service, const QString& text);
void log_final_warning(const QString& tag, const QString& text);

// What the user reads of a transfer that failed on its way, in the interface language ("Network
// error: …"): the words of the library that carried it where it gave some, plain words for the
// client's own failures (a reply past kServiceReplyLimit), never a Windows error number.
QString network_failure_text(const HttpResponse& response);
// "Request timed out after %1s", in the interface language.
QString timeout_failure_text(int timeout_seconds);

// The failure of a time-out or network outcome ("Request timed out after %1s", "Network error: …"),
// logged as "<service> timed out after %1s" / "<service> network error: …" when log is true; empty
// for any other outcome.
std::optional<TranslationResult> transport_failure(const HttpResponse& response, int timeout_seconds,
                                                   const QString& service, const QString& tag, bool log = true);

// Who answered a reply, for its log lines and its parse failure.
struct ReplyService {
    QString service; // "Amazon Translate": the log lines' name
    QString tag;
    QString unparsed; // the failure text of a body that is no JSON
};

// A JSON reply before the provider reads its own fields: the parsed body, or the failure to
// return (the provider's own for an HTTP error status, the time-out or network failure, or the
// unparsed text with "<service> response error: invalid JSON" logged).
struct JsonReply {
    std::optional<QJsonValue> value;
    TranslationResult failure;
};
JsonReply read_json_reply(const HttpResponse& response, int timeout_seconds, const ReplyService& from,
                          const std::function<TranslationResult(const HttpResponse&)>& http_error);

QByteArray compact_json(const QJsonObject& object);
QByteArray compact_json(const QJsonArray& array);
// "Authentication" for 401/403, "ServiceUnavailable" for 500 and above, "Other" otherwise.
TranslationErrorKind kind_by_status(int status);
// A service's own message with any copy of the secret masked: a message a service echoes back
// reaches the log and the user, a key never does.
QString without_secret(const QString& message, const QString& secret);
// The reason phrase, else "HTTP <status>".
QString reason_or_status(const HttpResponse& response);

} // namespace velqa
