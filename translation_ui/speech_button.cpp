#include "translation_ui/speech_button.h"

#include "translation_ui/dashboard_buttons.h"
#include "translation_ui/speech_service.h"
#include "ui/i18n.h"

#include <QAbstractButton>

namespace velqa {

namespace {

constexpr const char* kSpeechButtonContext = "TranslationDialog";

}

SpeechButton::SpeechButton(QAbstractButton* host, Source text_source, Source language_source)
    : QObject(host), host_(host), text_source_(std::move(text_source)), language_source_(std::move(language_source)),
      request_id_(SpeechService::next_request_id())
{
    connect(host_, &QAbstractButton::clicked, this, &SpeechButton::on_clicked);
}

SpeechService* SpeechButton::ensure_service()
{
    // The engine starts only once some text could be read.
    if (!service_) {
        service_ = SpeechService::instance();
        connect(service_, &SpeechService::state_changed, this, &SpeechButton::refresh);
    }
    return service_;
}

void SpeechButton::set_texts(bool enabled, const QString& icon, const QString& text)
{
    host_->setEnabled(enabled);
    if (auto* tool = qobject_cast<VectorToolButton*>(host_))
        tool->set_icon_name(icon);
    host_->setToolTip(text);
    host_->setAccessibleName(text);
}

void SpeechButton::refresh()
{
    if (service_ && service_->is_active(request_id_)) {
        set_texts(true, QStringLiteral("stop"), velqa::tr("Stop Reading", kSpeechButtonContext));
        return;
    }
    const QString text = text_source_ ? text_source_() : QString();
    if (text.trimmed().isEmpty()) {
        set_texts(false, QStringLiteral("speak"), velqa::tr("Read Aloud", kSpeechButtonContext));
        return;
    }
    const QString language = language_source_ ? language_source_() : QString();
    if (ensure_service()->can_speak(language))
        set_texts(true, QStringLiteral("speak"), velqa::tr("Read Aloud", kSpeechButtonContext));
    else
        set_texts(false, QStringLiteral("speak"),
                  velqa::tr("No voice installed for this language. Install an espeak-ng voice for it.",
                            kSpeechButtonContext));
}

void SpeechButton::stop()
{
    if (service_)
        service_->stop(request_id_);
}

void SpeechButton::on_clicked()
{
    const QString text = text_source_ ? text_source_() : QString();
    if (text.isEmpty() && !(service_ && service_->is_active(request_id_)))
        return;
    ensure_service()->speak(request_id_, text, language_source_ ? language_source_() : QString());
}

} // namespace velqa
