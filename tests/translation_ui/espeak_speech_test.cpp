// The espeak-ng back-end on the test desktop's sound server: its voices, speech that reaches
// the null sink (recorded from its monitor), stopping, and the calls after close.
#include "platform/speech.h"
#include "tests/support/wait_until.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace velqa::platform {
namespace {

// Reads the null sink's monitor as 16-bit mono samples until one is far from silence.
class SinkRecorder {
  public:
    SinkRecorder()
    {
        recorder_.start(QStringLiteral("parec"), {"-d", "velqa_null.monitor", "--raw", "--format=s16le", "--rate=16000",
                                                  "--channels=1", "--latency-msec=20"});
        started_ = recorder_.waitForStarted(5000);
    }
    ~SinkRecorder()
    {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }
    bool started() const { return started_; }
    int loudest()
    {
        const QByteArray bytes = recorder_.readAllStandardOutput();
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, bytes.constData() + i, 2);
            peak_ = std::max(peak_, std::abs(int(sample)));
        }
        return peak_;
    }

  private:
    QProcess recorder_;
    bool started_ = false;
    int peak_ = 0;
};

SpeechVoice english(SpeechBackend& backend)
{
    std::vector<SpeechVoice> voices;
    QString error;
    EXPECT_TRUE(backend.voices(voices, error)) << error.toStdString();
    const auto found = std::find_if(voices.begin(), voices.end(),
                                    [](const SpeechVoice& v) { return v.locale.language() == QLocale::English; });
    return found == voices.end() ? SpeechVoice{} : *found;
}

TEST(EspeakSpeech, VoicesCarryLanguagesAndSpeechReachesTheSoundServer)
{
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the test desktop's sound server";
    auto speech = make_speech();
    QString error;
    auto backend = speech->create_backend(error);
    ASSERT_TRUE(backend) << error.toStdString();

    std::vector<SpeechVoice> voices;
    ASSERT_TRUE(backend->voices(voices, error));
    const bool mandarin = std::any_of(voices.begin(), voices.end(),
                                      [](const SpeechVoice& v) { return v.locale.language() == QLocale::Chinese; });
    EXPECT_TRUE(mandarin);
    const SpeechVoice voice = english(*backend);
    ASSERT_FALSE(voice.id.isEmpty());

    SinkRecorder sink;
    ASSERT_TRUE(sink.started());
    // Markup characters are read as text, never taken as SSML.
    ASSERT_TRUE(backend->speak(voice, "Hello <b>world</b>, this is a longer sentence to read aloud.", {0, 100}, error))
        << error.toStdString();
    SpeechStatus status;
    ASSERT_TRUE(backend->poll_status(status, error));
    EXPECT_FALSE(status.done);
    EXPECT_TRUE(test::wait_until([&] { return sink.loudest() > 1000; }, 15000)) << sink.loudest();

    // The read-aloud poll that follows a stop already finds the speech ended.
    ASSERT_TRUE(backend->stop(error));
    ASSERT_TRUE(backend->poll_status(status, error));
    EXPECT_TRUE(status.done);

    ASSERT_TRUE(backend->speak(voice, "Short.", {10, 100}, error));
    EXPECT_TRUE(test::wait_until([&] { return backend->poll_status(status, error) && status.done; }, 15000));

    EXPECT_TRUE(backend->close(error));
    EXPECT_FALSE(backend->speak(voice, "again", {}, error));
    EXPECT_EQ(error, "voice unavailable: " + voice.id);
    EXPECT_FALSE(backend->stop(error));
    EXPECT_EQ(error, "engine closed");
    EXPECT_FALSE(backend->poll_status(status, error));
    EXPECT_EQ(error, "engine closed");

    // The engine outlives one back-end: a new one speaks again.
    auto next = speech->create_backend(error);
    ASSERT_TRUE(next);
    EXPECT_FALSE(next->speak({"none", QLocale::c(), "no/such-voice"}, "x", {}, error));
    EXPECT_EQ(error, "voice unavailable: no/such-voice");
}

} // namespace
} // namespace velqa::platform
