#include "translation_ui/speech_service.h"

#include "core/logger.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <stdexcept>

namespace velqa {

namespace {

const QString kSpeechServiceTag = QStringLiteral("Speech");
constexpr double kRefreshAfterSeconds = 5.0;
constexpr double kStallSeconds = 10.0;

QPointer<SpeechService> g_instance;
quint64 g_request_counter = 0;
SpeechService::BackendFactory g_factory;
SpeechService::Clock g_clock;
QStringList g_roots;

// The service's lines are plain English, never looked up in the log translations.
LogMessage plain(const QString& text)
{
    return LogMessage(text, {}, false);
}

// Provider codes are upper case ("ZH-HANT"); QLocale reads the cased form ("zh_Hant").
QLocale locale_of_code(const QString& code)
{
    QStringList parts = QString(code).replace('-', '_').split('_');
    parts[0] = parts[0].toLower();
    for (qsizetype i = 1; i < parts.size(); ++i)
        parts[i] = parts[i].size() == 4 ? parts[i].left(1).toUpper() + parts[i].mid(1).toLower() : parts[i].toUpper();
    return QLocale(parts.join('_'));
}

std::shared_ptr<SpeechBackend> make_backend(QString& error)
{
    if (g_factory)
        return g_factory(error);
    return platform::integration().speech()->create_backend(error);
}

bool same_id(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

SpeechService* SpeechService::instance()
{
    if (!g_instance) {
        g_instance = new SpeechService(QCoreApplication::instance());
        if (auto* app = QCoreApplication::instance())
            connect(app, &QCoreApplication::aboutToQuit, g_instance.data(), &SpeechService::shutdown);
    }
    return g_instance;
}

SpeechService::SpeechService(QObject* parent) : QObject(parent)
{
    poll_timer_.setInterval(100);
    connect(&poll_timer_, &QTimer::timeout, this, &SpeechService::poll);
}

SpeechService::~SpeechService()
{
    if (g_instance == this)
        g_instance = nullptr;
    if (backend_) {
        QString ignored;
        backend_->close(ignored);
    }
}

quint64 SpeechService::next_request_id()
{
    return ++g_request_counter;
}

void SpeechService::set_backend_factory(BackendFactory factory)
{
    g_factory = std::move(factory);
}

void SpeechService::set_clock(Clock clock)
{
    g_clock = std::move(clock);
}

void SpeechService::set_voice_registry_roots(QStringList roots)
{
    g_roots = std::move(roots);
}

double SpeechService::now_seconds()
{
    if (g_clock)
        return g_clock();
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::shared_ptr<SpeechBackend> SpeechService::ensure_backend()
{
    if (backend_ || engine_failed_)
        return backend_;
    QString error;
    backend_ = make_backend(error);
    if (!backend_) {
        engine_failed_ = true;
        log_warning(plain("Speech engine unavailable: " + error), kSpeechServiceTag);
    }
    return backend_;
}

void SpeechService::refresh_voices()
{
    ensure_backend();
    voices_by_language_.clear();
    voices_.clear();
    last_refresh_ = now_seconds();
    voices_loaded_ = true;
    if (!backend_)
        return;
    QString error;
    std::vector<VoiceInfo> listed;
    if (!backend_->voices(listed, error)) {
        log_warning(plain("Speech voice enumeration failed: " + error), kSpeechServiceTag);
        return;
    }
    voices_ = std::move(listed);
    QStringList names;
    for (const auto& voice : voices_) {
        voices_by_language_[quint16(voice.locale.language())].push_back(voice);
        names << voice.name;
    }
    log_debug(plain("Speech voices: " + names.join(", ")), kSpeechServiceTag);
}

std::optional<VoiceInfo> SpeechService::voice_for_language(const QString& language)
{
    if (language.isEmpty())
        return std::nullopt;
    if (!voices_loaded_)
        refresh_voices();
    const QLocale wanted = locale_of_code(language);
    const auto key = quint16(wanted.language());
    if (!voices_by_language_.contains(key) && now_seconds() - last_refresh_ >= kRefreshAfterSeconds)
        refresh_voices();
    const auto found = voices_by_language_.constFind(key);
    if (found == voices_by_language_.constEnd() || found->empty())
        return std::nullopt;
    for (const auto& voice : *found) {
        if (voice.locale.territory() == wanted.territory())
            return voice;
    }
    return found->front();
}

std::optional<VoiceInfo> SpeechService::find_by_id(const QString& id) const
{
    for (const auto& voice : voices_) {
        if (same_id(voice.id, id))
            return voice;
    }
    return std::nullopt;
}

std::optional<VoiceInfo> SpeechService::voice_by_id(const QString& id)
{
    if (!voices_loaded_)
        refresh_voices();
    if (auto voice = find_by_id(id))
        return voice;
    if (now_seconds() - last_refresh_ < kRefreshAfterSeconds)
        return std::nullopt;
    refresh_voices();
    return find_by_id(id);
}

QString SpeechService::preferred_voice_id(const QString& key) const
{
    for (const QString& entry : ToolSettingsManager::instance()->speech_voices()) {
        const qsizetype equals = entry.indexOf('=');
        if (equals >= 0 && entry.left(equals) == key)
            return entry.mid(equals + 1);
    }
    return {};
}

std::optional<VoiceInfo> SpeechService::choose_voice(const QString& language)
{
    if (language.isEmpty())
        return std::nullopt;
    const QString key = language_key(language);
    const QString stored = preferred_voice_id(key);
    if (!stored.isEmpty()) {
        // A preference naming a voice of another language (an edited file) is not followed.
        if (auto voice = voice_by_id(stored); voice && language_key(voice->locale) == key)
            return voice;
    }
    return voice_for_language(language);
}

bool SpeechService::speak(quint64 id, const QString& text, const QString& language)
{
    if (is_active(id)) {
        stop_backend();
        poll_timer_.stop();
        active_request_ = 0;
        emit state_changed();
        return false;
    }
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    auto* settings = ToolSettingsManager::instance();
    const SpeechStyle style{int(settings->speech_rate()), int(settings->speech_volume())};
    return speak_resolved(
        id, trimmed, [this, language] { return choose_voice(language); }, style);
}

bool SpeechService::preview(quint64 id, const QString& text, const QString& language, const QString& voice_id,
                            const SpeechStyle& style)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    return speak_resolved(
        id, trimmed,
        [this, language, voice_id] {
            return voice_id.isEmpty() ? voice_for_language(language) : voice_by_id(voice_id);
        },
        style);
}

bool SpeechService::speak_resolved(quint64 id, const QString& text,
                                   const std::function<std::optional<VoiceInfo>()>& lookup, const SpeechStyle& style)
{
    const auto first = lookup();
    if (start_speaking(id, first, text, style))
        return true;
    if (!first || !backend_)
        return false;
    // The voice may have gone since the listing: list again and try a different one once.
    refresh_voices();
    const auto second = lookup();
    if (second && same_id(second->id, first->id))
        return false;
    emit state_changed();
    return second ? start_speaking(id, second, text, style) : false;
}

bool SpeechService::start_speaking(quint64 id, const std::optional<VoiceInfo>& voice, const QString& text,
                                   const SpeechStyle& style)
{
    if (!voice || !backend_)
        return false;
    QString error;
    if (backend_->speak(*voice, text, style, error)) {
        active_request_ = id;
        last_word_position_ = 0;
        last_progress_time_ = now_seconds();
        poll_timer_.start();
        emit state_changed();
        return true;
    }
    log_warning(plain(QStringLiteral("Speech failed to start with %1: %2").arg(voice->name, error)), kSpeechServiceTag);
    stop_backend();
    poll_timer_.stop();
    if (active_request_ != 0) {
        active_request_ = 0;
        emit state_changed();
    }
    return false;
}

void SpeechService::stop_backend()
{
    QString error;
    if (backend_ && !backend_->stop(error))
        log_warning(plain("Speech failed to stop: " + error), kSpeechServiceTag);
}

void SpeechService::stop(quint64 id)
{
    if (active_request_ == 0 || (id != 0 && id != active_request_))
        return;
    stop_backend();
    poll_timer_.stop();
    active_request_ = 0;
    emit state_changed();
}

bool SpeechService::can_speak(const QString& language)
{
    return choose_voice(language).has_value();
}

void SpeechService::finish()
{
    poll_timer_.stop();
    if (active_request_ != 0) {
        active_request_ = 0;
        emit state_changed();
    }
}

void SpeechService::poll()
{
    if (active_request_ == 0 || !backend_) {
        finish();
        return;
    }
    SpeechStatus status;
    QString error;
    if (!backend_->poll_status(status, error)) {
        log_warning(plain("Speech status unavailable: " + error), kSpeechServiceTag);
        stop_backend();
        finish();
        return;
    }
    if (status.done) {
        if (status.last_result < 0)
            log_warning(plain(QStringLiteral("Speech ended with HRESULT 0x%1")
                                  .arg(quint32(status.last_result), 8, 16, QLatin1Char('0'))),
                        kSpeechServiceTag);
        finish();
        return;
    }
    if (status.word_position != last_word_position_) {
        last_word_position_ = status.word_position;
        last_progress_time_ = now_seconds();
        return;
    }
    if (now_seconds() - last_progress_time_ >= kStallSeconds) {
        log_warning(plain("Speech made no progress, giving up"), kSpeechServiceTag);
        stop_backend();
        finish();
    }
}

void SpeechService::shutdown()
{
    if (active_request_ != 0) {
        stop_backend();
        poll_timer_.stop();
        active_request_ = 0;
        emit state_changed();
    }
    auto backend = std::move(backend_);
    backend_.reset();
    engine_failed_ = true;
    // Nothing can be spoken any more, so no voice is offered either.
    voices_.clear();
    voices_by_language_.clear();
    voices_loaded_ = true;
    if (!backend)
        return;
    QString error;
    if (!backend->close(error))
        log_debug(plain("Speech engine close failed: " + error), kSpeechServiceTag);
}

QString SpeechService::language_key(const QString& code)
{
    if (code.isEmpty())
        return {};
    return language_key(locale_of_code(code));
}

QString SpeechService::language_key(const QLocale& locale)
{
    if (locale == QLocale::c() || locale.language() == QLocale::AnyLanguage)
        return {};
    return QLocale::languageToCode(locale.language(), QLocale::ISO639Part1).toLower();
}

QString SpeechService::detect_language(const QString& text)
{
    static const char32_t kUkrainian[] = {0x0456, 0x0457, 0x0454, 0x0491, 0x0406, 0x0407, 0x0404, 0x0490};
    bool kana = false, han = false, cyrillic = false, ukrainian = false, thai = false, arabic = false, latin = false;
    for (const char32_t c : text.toUcs4()) {
        switch (QChar::script(c)) {
        case QChar::Script_Hangul:
            return QStringLiteral("KO");
        case QChar::Script_Hiragana:
        case QChar::Script_Katakana:
            kana = true;
            break;
        case QChar::Script_Han:
            han = true;
            break;
        case QChar::Script_Cyrillic:
            cyrillic = true;
            ukrainian = ukrainian || std::find(std::begin(kUkrainian), std::end(kUkrainian), c) != std::end(kUkrainian);
            break;
        case QChar::Script_Thai:
            thai = true;
            break;
        case QChar::Script_Arabic:
            arabic = true;
            break;
        case QChar::Script_Latin:
            latin = latin || (c < 0x80 ? ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') : QChar::isLetter(c));
            break;
        default:
            break;
        }
    }
    if (kana)
        return QStringLiteral("JA");
    if (han)
        return QStringLiteral("ZH");
    if (cyrillic)
        return ukrainian ? QStringLiteral("UK") : QStringLiteral("RU");
    if (thai)
        return QStringLiteral("TH");
    if (arabic)
        return QStringLiteral("AR");
    if (latin)
        return QStringLiteral("EN");
    return {};
}

QStringList SpeechService::voice_registry_roots()
{
    if (!g_roots.isEmpty())
        return g_roots;
    return {QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech\\Voices"),
            QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Speech_OneCore\\Voices")};
}

std::vector<VoiceInfo> SpeechService::list_registry_voices(const QStringList&, bool* token_enumerators)
{
    // No voice store to read without the engine here: the engine's own listing stands in.
    if (token_enumerators)
        *token_enumerators = true;
    return {};
}

std::vector<VoiceInfo> SpeechService::list_installed_voices(const QStringList& roots)
{
    bool enumerators = false;
    auto listed = list_registry_voices(roots, &enumerators);
    if (!enumerators)
        return listed;
    QString error;
    auto backend = make_backend(error);
    std::vector<VoiceInfo> voices;
    if (!backend || !backend->voices(voices, error))
        throw std::runtime_error(error.toStdString());
    return voices;
}

} // namespace velqa
