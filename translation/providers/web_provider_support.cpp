/*
 * Carries out the POST for web providers and sorts what comes back before a provider reads its own
 * fields. Replies fall into three groups: HTTP errors, which the provider explains itself;
 * timeouts and network failures, which get common wording here; and bodies to be parsed as JSON.
 * Failures yield two texts, a log line and a translated message for the user.
 */
#include "translation/providers/web_provider_support.h"

#include "core/logger.h"
#include "http/cancel_event.h"
#include "translation/reply_functions.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace velqa {

HttpResponse redirect_as_http_error(HttpResponse response)
{
    // Not followed, a redirect is the service's answer: no body to parse, and no key sent on.
    if (response.outcome == HttpOutcome::Ok && response.status_code >= 300 && response.status_code < 400) {
        // The status stays as it was, so a 302 later gets Other from kind_by_status(), and
        // reason_or_status() returns the message set here.
        response.outcome = HttpOutcome::HttpError;
        response.message = QStringLiteral("Redirected elsewhere, not followed");
    }
    return response;
}

HttpResponse post_to_service(const QString& url, const HttpHeaders& headers, const QByteArray& body,
                             int timeout_seconds)
{
    const bool follow_redirects = false;
    return redirect_as_http_error(http_request(QStringLiteral("POST"), url, headers, body,
                                               static_cast<double>(timeout_seconds), kServiceReplyLimit,
                                               follow_redirects));
}

void log_final_error(const QString& tag, const QString& text)
{
    log_error(LogMessage(text, {}, false), tag);
}

void log_final_warning(const QString& tag, const QString& text)
{
    log_warning(LogMessage(text, {}, false), tag);
}

// A thread with no cancel event counts as not cancelled.
bool request_cancelled()
{
    const CancelEvent* cancel = current_cancel_event();
    return cancel && cancel->is_cancelled();
}

// Changes only the log line and its level. After a cancel, transport_failure() still returns its
// ordinary ServiceUnavailable failure.
void log_transport_error(const QString& tag, const QString& service, const QString& text)
{
    // A transfer the user's cancel stopped is no fault of the service.
    if (request_cancelled()) {
        log_info(LogMessage("翻译请求已取消: {service}", {{"service", service}}), tag);
        return;
    }
    log_final_error(tag, text);
}

namespace {

// Qt looks up translations by context and source text together, so a changed name here would lose
// the existing translations of these messages.
constexpr char kFailureContext[] = "TranslationService";

} // namespace

QString network_failure_text(const HttpResponse& response)
{
    QString reason = response.message;
    if (reason == win_http_error_text(kHttpErrorReplyTooLarge)) {
        reason = QCoreApplication::translate(kFailureContext,
                                             "the service sent a reply larger than %1 MB, which was not read")
                     .arg(kServiceReplyLimit / (1024 * 1024));
    } else if (reason.startsWith(QLatin1String("[WinError "))) {
        // The client's own words after the number; the number itself tells a user nothing here.
        reason = reason.section(QLatin1Char(']'), 1).trimmed();
        if (reason.isEmpty())
            reason = QCoreApplication::translate(kFailureContext, "the connection failed");
    }
    return QCoreApplication::translate(kFailureContext, "Network error: %1").arg(reason);
}

QString timeout_failure_text(int timeout_seconds)
{
    return QCoreApplication::translate(kFailureContext, "Request timed out after %1s").arg(timeout_seconds);
}

// An empty result does not mean success: an HTTP error status also ends up there, so callers have
// to deal with HttpError themselves.
std::optional<TranslationResult> transport_failure(const HttpResponse& response, int timeout_seconds,
                                                   const QString& service, const QString& tag, bool log)
{
    if (response.outcome == HttpOutcome::Timeout) {
        if (log) {
            log_transport_error(tag, service,
                                QStringLiteral("%1 timed out after %2s").arg(service).arg(timeout_seconds));
        }
        return TranslationResult::failure(TranslationErrorKind::ServiceUnavailable,
                                          timeout_failure_text(timeout_seconds));
    }
    if (response.outcome == HttpOutcome::NetworkError) {
        if (log) {
            log_transport_error(tag, service, service + " network error: " + response.message);
        }
        return TranslationResult::failure(TranslationErrorKind::ServiceUnavailable, network_failure_text(response));
    }
    return std::nullopt;
}

JsonReply read_json_reply(const HttpResponse& response, int timeout_seconds, const ReplyService& from,
                          const std::function<TranslationResult(const HttpResponse&)>& http_error)
{
    // This must come first. transport_failure() returns nothing for an HTTP error, so its body
    // would otherwise be parsed and handed on as a normal reply.
    if (response.outcome == HttpOutcome::HttpError) {
        return {std::nullopt, http_error(response)};
    }
    if (auto failure = transport_failure(response, timeout_seconds, from.service, from.tag)) {
        return {std::nullopt, *failure};
    }
    auto value = parse_json_reply(response.body);
    if (!value) {
        log_final_error(from.tag, from.service + " response error: invalid JSON");
        return {std::nullopt, TranslationResult::failure(TranslationErrorKind::Other, from.unparsed)};
    }
    // With a value set, the failure member is just a default object and should not be read.
    return {std::move(value), {}};
}

QByteArray compact_json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray compact_json(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// 403 gives Authentication, 503 gives ServiceUnavailable, and 404 or an unfollowed 302 gives
// Other.
TranslationErrorKind kind_by_status(int status)
{
    if (status == 401 || status == 403) {
        return TranslationErrorKind::Authentication;
    }
    return status >= 500 ? TranslationErrorKind::ServiceUnavailable : TranslationErrorKind::Other;
}

QString without_secret(const QString& message, const QString& secret)
{
    // Very short secrets are not masked: replacing "a" would star out every a in the message, and
    // an empty secret would match between all characters.
    if (secret.size() < 4) {
        return message;
    }
    QString out = message;
    return out.replace(secret, QStringLiteral("***"));
}

QString reason_or_status(const HttpResponse& response)
{
    return response.message.isEmpty() ? QStringLiteral("HTTP %1").arg(response.status_code) : response.message;
}

} // namespace velqa
