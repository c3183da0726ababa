/*
 * Plays the part of a speech engine from a script. The switches, the status and the call records
 * sit in one state held by shared pointer, while being closed belongs to a single back-end.
 * Listing, speaking, stopping and polling are recorded only when they succeed. A successful speak
 * marks the status as not done, and it stays so until a stop or the test changes it.
 */
#pragma once
// A speech engine for tests: scripted voices and status, every call recorded. The back-ends it
// makes share one state, so a test scripts the engine before or after the service made one.

#include "platform/speech.h"

#include <QStringList>

#include <memory>
#include <vector>

namespace velqa::platform {

struct FakeSpeechState {
    std::vector<SpeechVoice> installed;
    SpeechStatus status;
    // Voice ids whose speak fails as a vanished voice does.
    QStringList broken_voices;
    // While one of these is set, the matching call fails and its counter stands still.
    bool fail_listing = false;
    bool fail_status = false;
    bool fail_stop = false;

    struct Spoken {
        SpeechVoice voice;
        QString text;
        SpeechStyle style;
    };
    std::vector<Spoken> spoken;
    int listings = 0;
    int polls = 0;
    // Includes the stop that close makes: one speak followed by close gives stops 1 and closes 1.
    int stops = 0;
    int closes = 0;
};

class FakeSpeechBackend final : public SpeechBackend {
  public:
    explicit FakeSpeechBackend(std::shared_ptr<FakeSpeechState> state) : state_(std::move(state)) {}

    bool voices(std::vector<SpeechVoice>& out, QString& error) override
    {
        // Emptied before the failure check, so a failed listing leaves no voices from an earlier
        // call.
        out.clear();
        if (closed_ || state_->fail_listing)
            return fail(error, closed_ ? "engine closed" : "listing failed");
        ++state_->listings;
        out = state_->installed;
        return true;
    }
    bool speak(const SpeechVoice& voice, const QString& text, const SpeechStyle& style, QString& error) override
    {
        if (closed_ || state_->broken_voices.contains(voice.id))
            return fail(error, "voice unavailable: " + voice.id);
        state_->spoken.push_back({voice, text, style});
        // Discards whatever status was scripted earlier, so a test that wants particular values
        // during speech sets them after this call.
        state_->status = {};
        state_->status.done = false;
        return true;
    }
    bool stop(QString& error) override
    {
        if (closed_ || state_->fail_stop)
            return fail(error, closed_ ? "engine closed" : "stop failed");
        ++state_->stops;
        state_->status.done = true;
        return true;
    }
    bool poll_status(SpeechStatus& out, QString& error) override
    {
        if (closed_ || state_->fail_status)
            return fail(error, closed_ ? "engine closed" : "status failed");
        ++state_->polls;
        out = state_->status;
        return true;
    }
    bool close(QString& error) override
    {
        if (closed_)
            return fail(error, "engine closed");
        ++state_->closes;
        // stop refuses once closed_ is set, so it has to run first. With fail_stop set, close
        // returns false with the stop error, yet the back-end is closed and the close is counted.
        const bool stopped = stop(error);
        closed_ = true;
        return stopped;
    }

  private:
    static bool fail(QString& error, const QString& text)
    {
        error = text;
        return false;
    }

    std::shared_ptr<FakeSpeechState> state_;
    bool closed_ = false;
};

class FakeSpeech final : public Speech {
  public:
    std::shared_ptr<SpeechBackend> create_backend(QString& error) override
    {
        // Counts refused requests as well.
        ++backends_made;
        if (unavailable) {
            error = "no speech engine";
            return nullptr;
        }
        return std::make_shared<FakeSpeechBackend>(state);
    }

    std::shared_ptr<FakeSpeechState> state = std::make_shared<FakeSpeechState>();
    bool unavailable = false;
    int backends_made = 0;
};

} // namespace velqa::platform
