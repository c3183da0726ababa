#pragma once
// Read-aloud through the system's speech engine: the installed voices, asynchronous speech
// with a voice, rate and volume, a status query that never blocks, and stopping.
//
// Here: espeak-ng, whose state is process-wide, so one owner thread makes every library call
// and each back-end queues its calls to it; text is synthesised literally (never markup).
// A back-end may be used from any one thread at a time; its calls wait for the owner thread.

#include <QLocale>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace velqa::platform {

struct SpeechVoice {
    QString name;
    QLocale locale;
    QString id; // matched exactly by the back-end
};

struct SpeechStyle {
    int rate = 0;     // -10..10, 0 is the normal speed
    int volume = 100; // 0..100
};

struct SpeechStatus {
    bool done = true;                // everything queued has been spoken (or dropped)
    std::uint64_t word_position = 0; // character position of the word being spoken
    std::int32_t last_result = 0;    // negative: the last speech failed
};

// Every failing call returns false and fills `error`. After close every call fails.
class SpeechBackend {
  public:
    virtual ~SpeechBackend() = default;
    virtual bool voices(std::vector<SpeechVoice>& out, QString& error) = 0;
    // Drops any speech still queued, then starts this text and returns at once.
    virtual bool speak(const SpeechVoice& voice, const QString& text, const SpeechStyle& style, QString& error) = 0;
    virtual bool stop(QString& error) = 0;
    virtual bool poll_status(SpeechStatus& out, QString& error) = 0;
    virtual bool close(QString& error) = 0;
};

class Speech {
  public:
    virtual ~Speech() = default;
    // A new back-end over the engine; null with `error` when the engine cannot start.
    virtual std::shared_ptr<SpeechBackend> create_backend(QString& error) = 0;
};

std::unique_ptr<Speech> make_speech();

} // namespace velqa::platform
