// Speech over espeak-ng. The library keeps one process-wide synthesiser, so every call runs on
// one owner thread that outlives every back-end; a back-end queues its calls there and waits.
// Audio goes to the sound server through the library's own playback; progress comes back on
// the library's event thread as word and end-of-message events.
//
// The library is loaded when speech is first asked for rather than linked: with its sound and
// codec libraries it was seventeen shared objects that every start of the program mapped.
#include "platform/speech.h"

#include "platform/base/shared_library.h"
#include "platform/base/thread_name.h"

#include <espeak-ng/speak_lib.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace velqa::platform {
namespace {

// What the event thread reports about the message now playing.
struct Progress {
    // Identifier of the message whose events count. An event carrying another identifier belongs
    // to earlier speech and is dropped.
    std::atomic<unsigned> message{0};
    std::atomic<std::uint64_t> word_position{0};
    // Starts true, so a poll before anything was spoken does not wait for an end that never comes.
    std::atomic<bool> ended{true};
};

Progress& progress()
{
    // One record for the process, like the synthesiser itself. Back-ends share it, so a poll on
    // one reports the latest speech even if another started it.
    static Progress p;
    return p;
}

// Runs on the library's event thread, so it touches nothing but the atomics. The sample arguments
// are ignored because the library plays the audio itself.
int on_synth_events(short*, int, espeak_EVENT* events)
{
    auto& p = progress();
    for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
        if (e->unique_identifier != p.message.load())
            continue;
        // A negative position becomes 0; converted straight to unsigned it would turn into a huge
        // offset. Each word overwrites the last, so a slow poller sees only the newest.
        if (e->type == espeakEVENT_WORD)
            p.word_position.store(std::uint64_t(std::max(0, e->text_position)));
        else if (e->type == espeakEVENT_MSG_TERMINATED)
            p.ended.store(true);
    }
    // Zero lets the synthesis go on; a value of 1 would abort it.
    return 0;
}

// The library's soname: its headers carry no version to derive it from.
constexpr char kEspeakLibrary[] = "libespeak-ng.so.1";

// The one list of functions taken from the library. It is expanded twice, into the pointers of
// EspeakEntries and into the lookups of load_espeak(), so a function added here gets both.
#define VELQA_ESPEAK_ENTRIES(X)                                                                                        \
    X(espeak_Initialize)                                                                                               \
    X(espeak_SetSynthCallback)                                                                                         \
    X(espeak_ListVoices)                                                                                               \
    X(espeak_SetVoiceByName)                                                                                           \
    X(espeak_SetParameter)                                                                                             \
    X(espeak_Synth)                                                                                                    \
    X(espeak_Cancel)                                                                                                   \
    X(espeak_IsPlaying)                                                                                                \
    X(espeak_Terminate)

// The pointer type is taken from the library's header, so the two cannot drift apart. The leading
// :: is needed because the member has the same name as the function.
#define VELQA_ESPEAK_MEMBER(name) decltype(&::name) name = nullptr;
struct EspeakEntries {
    VELQA_ESPEAK_ENTRIES(VELQA_ESPEAK_MEMBER)
};
#undef VELQA_ESPEAK_MEMBER

// The entry points of the library, or the loader's message.
bool load_espeak(EspeakEntries& e, QString& error)
{
    std::string why;
    const std::optional<base::NativeLibrary> library = base::load_native_library(kEspeakLibrary, why);
    if (!library) {
        error = QStringLiteral("espeak-ng could not be loaded: ") + QString::fromLocal8Bit(why);
        return false;
    }
// The first missing name ends the load. Entries bound before it stay set, so the table may be used
// only after a true result.
#define VELQA_ESPEAK_BIND(name)                                                                                        \
    if (!library->resolve_into(#name, e.name)) {                                                                       \
        error = QStringLiteral("espeak-ng has no " #name);                                                             \
        return false;                                                                                                  \
    }
    VELQA_ESPEAK_ENTRIES(VELQA_ESPEAK_BIND)
#undef VELQA_ESPEAK_BIND
    return true;
}

class EspeakOwner {
  public:
    static EspeakOwner& instance()
    {
        static EspeakOwner owner;
        return owner;
    }

    // Queues work for the owner thread and blocks until it has run, which is why callers may
    // capture locals by reference. An exception thrown by work comes out of get() here. Never call
    // this from inside a queued job: the owner thread would wait for itself.
    template <class F> auto run(F work) -> decltype(work())
    {
        using Result = decltype(work());
        // std::function needs a copyable target and a packaged_task can only be moved, so the
        // queue holds a shared pointer to it.
        auto task = std::make_shared<std::packaged_task<Result()>>(std::move(work));
        auto result = task->get_future();
        {
            std::lock_guard lock(mutex_);
            queue_.emplace_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return result.get();
    }

    // Owner thread only.
    bool ready(QString& error) const
    {
        // The load error goes first: when loading fails the sample rate also stays 0, and the
        // status message would hide the real cause.
        if (!load_error_.isEmpty())
            error = load_error_;
        else if (sample_rate_ <= 0)
            error = QStringLiteral("espeak-ng could not start (status %1)").arg(sample_rate_);
        return sample_rate_ > 0;
    }

    // The library's entry points; owner thread only, once ready.
    const EspeakEntries& api() const { return api_; }

  private:
    EspeakOwner() : thread_([this] { loop(); }) {}
    ~EspeakOwner()
    {
        {
            // The flag changes under the mutex so that the owner thread cannot miss it between
            // testing its condition and going to sleep.
            std::lock_guard lock(mutex_);
            quit_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

    void loop()
    {
        base::set_current_thread_name("velqa speech");
        // This happens before the first job is taken, so a job sees the final outcome. After a
        // failure the loop still serves jobs; otherwise callers of run() would block for ever
        // instead of getting the error from ready().
        if (load_espeak(api_, load_error_)) {
            // A positive result is the sample rate, anything else a failure. Without
            // espeakINITIALIZE_DONT_EXIT the library would end the whole program when its voice
            // data is missing.
            sample_rate_ = api_.espeak_Initialize(AUDIO_OUTPUT_PLAYBACK, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
            if (sample_rate_ > 0)
                api_.espeak_SetSynthCallback(on_synth_events);
        }
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return quit_ || !queue_.empty(); });
                // Tested instead of quit_, so jobs still queued at shutdown are run before the
                // thread ends and their callers get an answer.
                if (queue_.empty())
                    break;
                job = std::move(queue_.front());
                queue_.pop_front();
            }
            // Runs without the mutex, so other threads can queue work while a slow call into the
            // library is under way.
            job();
        }
        if (sample_rate_ > 0) {
            api_.espeak_Cancel();
            api_.espeak_Terminate();
        }
    }

    EspeakEntries api_;
    QString load_error_;
    int sample_rate_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool quit_ = false;
    // Declared last because members are initialised in this order: the thread starts using the
    // queue, the mutex and the flag as soon as it is constructed.
    std::thread thread_;
};

// "en-gb-scotland" -> en_GB; Mandarin and Cantonese carry the Chinese language code.
QLocale locale_of_voice_language(const char* language)
{
    // value() gives an empty string for a part that is not there, so a plain "fr" passes through
    // without a region.
    QStringList parts = QString::fromUtf8(language).split('-');
    QString lang = parts.value(0).toLower();
    if (lang == QLatin1String("cmn"))
        return QLocale(QLocale::Chinese, QLocale::China);
    if (lang == QLatin1String("yue"))
        return QLocale(QLocale::Chinese, QLocale::HongKong);
    QString name = lang;
    const QString region = parts.value(1);
    // A region is two characters, or three starting with a digit: "es-419" gives es_419. A longer
    // second part, such as a dialect name, is left out of the locale name.
    if (region.size() == 2 || (region.size() == 3 && region.front().isDigit()))
        name += '_' + region.toUpper();
    return QLocale(name);
}

int words_per_minute(int rate)
{
    // Each ten steps multiply or divide the speed by three: rate 0 gives 175, 5 gives 303 and -5
    // gives 101. The outer limits flatten the ends: 9 and 10 both give 450, and -8 to -10 all give
    // 80.
    const double wpm = 175.0 * std::pow(3.0, std::clamp(rate, -10, 10) / 10.0);
    return std::clamp(int(std::lround(wpm)), 80, 450);
}

class EspeakBackend final : public SpeechBackend {
  public:
    bool voices(std::vector<SpeechVoice>& out, QString& error) override
    {
        // Cleared before any check, so a failed call leaves an empty list and not the previous
        // one.
        out.clear();
        if (closed_)
            return fail(error, QStringLiteral("engine closed"));
        return EspeakOwner::instance().run([&] {
            if (!EspeakOwner::instance().ready(error))
                return false;
            const EspeakEntries& api = EspeakOwner::instance().api();
            QSet<QString> seen;
            for (const espeak_VOICE* const* v = api.espeak_ListVoices(nullptr); v && *v; ++v) {
                const espeak_VOICE* voice = *v;
                // languages: a priority byte, then a NUL-terminated name; the first is the main one.
                if (!voice->languages || !voice->languages[0] || !voice->identifier)
                    continue;
                // Skips the priority byte. Only the first language of a voice is used, so a voice
                // that speaks several is listed once.
                const QLocale locale = locale_of_voice_language(voice->languages + 1);
                const QString name = QString::fromUtf8(voice->name);
                // A language that Qt does not know yields the C locale, and such a voice is left
                // out. Of several voices with one name, the first listed is kept.
                if (locale == QLocale::c() || locale.language() == QLocale::AnyLanguage || seen.contains(name))
                    continue;
                seen.insert(name);
                out.push_back({name, locale, QString::fromUtf8(voice->identifier)});
            }
            return true;
        });
    }

    bool speak(const SpeechVoice& voice, const QString& text, const SpeechStyle& style, QString& error) override
    {
        if (closed_)
            return fail(error, QStringLiteral("voice unavailable: ") + voice.id);
        return EspeakOwner::instance().run([&] {
            if (!EspeakOwner::instance().ready(error))
                return false;
            const EspeakEntries& api = EspeakOwner::instance().api();
            // Whatever is playing is cut off, including speech from another back-end. The end is
            // recorded here too, so the early returns below leave a finished state behind.
            api.espeak_Cancel();
            progress().ended.store(true);
            if (api.espeak_SetVoiceByName(voice.id.toUtf8().constData()) != EE_OK)
                return fail(error, QStringLiteral("voice unavailable: ") + voice.id);
            // The final 0 makes each value absolute and not relative to the current one. A volume
            // outside 0 to 100 is clamped, not refused.
            if (api.espeak_SetParameter(espeakRATE, words_per_minute(style.rate), 0) != EE_OK ||
                api.espeak_SetParameter(espeakVOLUME, std::clamp(style.volume, 0, 100), 0) != EE_OK)
                return fail(error, QStringLiteral("espeak_SetParameter failed"));
            const QByteArray utf8 = text.toUtf8();
            unsigned message = 0;
            progress().word_position.store(0);
            progress().ended.store(false);
            // Plain characters only: no SSML, no phoneme input, so the text is read as it stands.
            const espeak_ERROR status = api.espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0,
                                                         espeakCHARS_UTF8, &message, nullptr);
            progress().message.store(message);
            if (status != EE_OK) {
                // No message was accepted, so no end event will follow; without this,
                // poll_status() would never report done.
                progress().ended.store(true);
                return fail(error, QStringLiteral("espeak_Synth failed: status %1").arg(int(status)));
            }
            return true;
        });
    }

    bool stop(QString& error) override
    {
        if (closed_)
            return fail(error, QStringLiteral("engine closed"));
        return EspeakOwner::instance().run([&] {
            if (!EspeakOwner::instance().ready(error))
                return false;
            const EspeakEntries& api = EspeakOwner::instance().api();
            api.espeak_Cancel();
            progress().ended.store(true);
            return true;
        });
    }

    bool poll_status(SpeechStatus& out, QString& error) override
    {
        if (closed_)
            return fail(error, QStringLiteral("engine closed"));
        return EspeakOwner::instance().run([&] {
            if (!EspeakOwner::instance().ready(error))
                return false;
            const EspeakEntries& api = EspeakOwner::instance().api();
            out.word_position = progress().word_position.load();
            // Both must hold: the message's end was recorded, and the library no longer reports
            // audio as playing.
            out.done = progress().ended.load() && api.espeak_IsPlaying() == 0;
            out.last_result = 0;
            return true;
        });
    }

    bool close(QString& error) override
    {
        if (closed_)
            return fail(error, QStringLiteral("engine closed"));
        // Must come before closed_ is set, because stop() refuses a closed back-end. The back-end
        // is closed even when stopping fails; the result then tells of that failure.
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

    bool closed_ = false;
};

class EspeakSpeech final : public Speech {
  public:
    // The first call starts the owner thread and with it loads the library, then waits for the
    // outcome. On failure it returns null with the reason in error.
    std::shared_ptr<SpeechBackend> create_backend(QString& error) override
    {
        const bool ready = EspeakOwner::instance().run([&] { return EspeakOwner::instance().ready(error); });
        return ready ? std::make_shared<EspeakBackend>() : nullptr;
    }
};

} // namespace

std::unique_ptr<Speech> make_speech()
{
    return std::make_unique<EspeakSpeech>();
}

} // namespace velqa::platform
