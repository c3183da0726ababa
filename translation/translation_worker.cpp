#include "translation/translation_worker.h"

#include "core/logger.h"

#include <stdexcept>

namespace velqa {

TranslationWorker::TranslationWorker(TranslationService service, const TranslationRequest& request,
                                     const QString& provider_id, const ProviderConfig& overrides, QObject* parent)
    : QThread(parent), service_(std::move(service)), request_(request)
{
    static const int registered = qRegisterMetaType<velqa::TranslationResult>("velqa::TranslationResult");
    Q_UNUSED(registered);
    try {
        provider_ = service_.create_provider(provider_id, overrides);
    } catch (const std::invalid_argument& e) {
        creation_error_ = QString::fromUtf8(e.what());
    }
    if (provider_) {
        quota_failure_ = service_.check_quota(*provider_);
    }
    // Queued to this object, which lives on the owner's thread: the counting happens there.
    connect(
        this, &TranslationWorker::usage_signal, this,
        [this](qint64 characters) {
            if (provider_) {
                service_.record_usage(*provider_, characters);
            }
        },
        Qt::QueuedConnection);
}

TranslationWorker::~TranslationWorker() = default;

void TranslationWorker::cancel()
{
    requestInterruption();
    cancel_event_.cancel();
}

int TranslationWorker::timeout_ms() const
{
    if (!provider_) {
        return 0;
    }
    return std::max(request_.timeout_seconds, provider_->timeout_seconds) * 1000;
}

TranslationResult TranslationWorker::translate_now()
{
    if (!provider_) {
        return TranslationResult::failure(TranslationErrorKind::NotConfigured, creation_error_);
    }
    try {
        if (!provider_->is_configured()) {
            return TranslationResult::failure(TranslationErrorKind::NotConfigured,
                                              provider_->display_name() + " is not configured");
        }
        if (quota_failure_) {
            return *quota_failure_;
        }
        TranslationResult result = provider_->translate(request_);
        if (result.success) {
            emit usage_signal(code_point_count(request_.text));
        }
        return result;
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        log_error(LogMessage("翻译线程异常: {exc}", {{"exc", text}}), QStringLiteral("Translation"));
        return TranslationResult::failure(TranslationErrorKind::Other, "Translation failed: " + text);
    }
}

void TranslationWorker::run()
{
    ScopedCancelEvent scoped(&cancel_event_);
    const TranslationResult result = translate_now();
    if (!isInterruptionRequested()) {
        emit finished_signal(result);
    }
}

} // namespace velqa
