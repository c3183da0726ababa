#pragma once
// Read-aloud for the translation windows and the voice preview of the settings page: one
// process-wide service over the platform's speech back-end. It keeps the installed voices by
// language, chooses a voice for a translation language code, starts speech and follows it with
// a 100 ms poll. At most one request speaks; a second speak with the speaking id stops it, so
// one button is a play/stop toggle.
//
// GUI thread only, apart from the static listing for the settings page, which runs on the
// caller's thread with a back-end of its own.

#include "platform/speech.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {

using VoiceInfo = platform::SpeechVoice;
using SpeechStyle = platform::SpeechStyle;
using SpeechStatus = platform::SpeechStatus;
using SpeechBackend = platform::SpeechBackend;

class SpeechService : public QObject {
    Q_OBJECT
  public:
    using BackendFactory = std::function<std::shared_ptr<SpeechBackend>(QString& error)>;
    using Clock = std::function<double()>;

    static SpeechService* instance();
    explicit SpeechService(QObject* parent = nullptr);
    ~SpeechService() override;

    static quint64 next_request_id();
    bool is_active(quint64 id) const { return id != 0 && id == active_request_; }
    // Play/stop toggle for one caller; true when speech started.
    bool speak(quint64 id, const QString& text, const QString& language);
    bool preview(quint64 id, const QString& text, const QString& language, const QString& voice_id,
                 const SpeechStyle& style);
    // 0 stops whatever speaks; another id only when it is the one speaking.
    void stop(quint64 id);
    bool can_speak(const QString& language);
    void shutdown();

    // A language code guessed from the scripts of the text; empty when none is telling.
    static QString detect_language(const QString& text);
    // The key voice preferences are stored under: the lower-case two-letter language code.
    static QString language_key(const QString& code);
    static QString language_key(const QLocale& locale);

    // The settings page's listing, on its own thread. The Windows voice-store reading has no
    // counterpart here: the registry listing is empty and the engine's listing is used.
    static QStringList voice_registry_roots();
    static std::vector<VoiceInfo> list_registry_voices(const QStringList& roots, bool* token_enumerators);
    // Throws std::runtime_error when the engine cannot list.
    static std::vector<VoiceInfo> list_installed_voices(const QStringList& roots);

    // Replace the platform back-end, the clock and the voice-store roots; empty restores each.
    static void set_backend_factory(BackendFactory factory);
    static void set_clock(Clock clock);
    static void set_voice_registry_roots(QStringList roots);

  signals:
    void state_changed();

  private:
    static double now_seconds();
    std::shared_ptr<SpeechBackend> ensure_backend();
    void refresh_voices();
    std::optional<VoiceInfo> voice_for_language(const QString& language);
    std::optional<VoiceInfo> voice_by_id(const QString& id);
    std::optional<VoiceInfo> find_by_id(const QString& id) const;
    QString preferred_voice_id(const QString& key) const;
    std::optional<VoiceInfo> choose_voice(const QString& language);
    bool speak_resolved(quint64 id, const QString& text, const std::function<std::optional<VoiceInfo>()>& lookup,
                        const SpeechStyle& style);
    bool start_speaking(quint64 id, const std::optional<VoiceInfo>& voice, const QString& text,
                        const SpeechStyle& style);
    void stop_backend();
    void poll();
    void finish();

    std::shared_ptr<SpeechBackend> backend_;
    bool engine_failed_ = false;
    std::vector<VoiceInfo> voices_;
    QHash<quint16, std::vector<VoiceInfo>> voices_by_language_;
    double last_refresh_ = 0;
    bool voices_loaded_ = false;
    quint64 active_request_ = 0;
    quint64 last_word_position_ = 0;
    double last_progress_time_ = 0;
    QTimer poll_timer_;
};

} // namespace velqa
