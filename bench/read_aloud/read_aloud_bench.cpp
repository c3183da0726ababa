// read_aloud_bench: read-aloud's first sound, from the request to the first loud sample on the
// sound server, beside the espeak-ng command given the same text, voice, speed and volume
// (medians of 7 runs, the two taking turns). Both are heard the same way, through the default
// sink's monitor recorded by parec in 10 ms blocks, so the recorder's own delay is in both.
// Needs a sound server (bench/read_aloud/run.sh starts the test desktop, which has one).
#include "settings/tool_settings_manager.h"
#include "translation_ui/speech_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

using namespace velqa;

namespace {

constexpr int kRuns = 7;
constexpr int kLoud = 1000; // of 32767: well above the monitor's noise floor of silence
const QString kVoice = QStringLiteral("gmw/en");
const QString kText = QStringLiteral("Hello, this is a preview of the reading voice.");

// The monitor of the default sink, read as 16-bit mono; remembers when sound was last heard.
class SinkMonitor {
  public:
    SinkMonitor()
    {
        clock_.start();
        QObject::connect(&recorder_, &QProcess::readyReadStandardOutput, [this] { read(); });
        recorder_.start(QStringLiteral("parec"), {"-d", "@DEFAULT_MONITOR@", "--raw", "--format=s16le", "--rate=16000",
                                                  "--channels=1", "--latency-msec=10"});
        started_ = recorder_.waitForStarted(5000);
    }
    ~SinkMonitor()
    {
        recorder_.kill();
        recorder_.waitForFinished(5000);
    }
    bool started() const { return started_; }
    qint64 now_ns() const { return clock_.nsecsElapsed(); }
    // The time of the first loud block after this call.
    void arm()
    {
        heard_at_.reset();
        armed_ = true;
    }
    std::optional<qint64> heard_at() const { return heard_at_; }
    qint64 quiet_for_ns() const { return now_ns() - last_loud_; }

  private:
    void read()
    {
        const QByteArray bytes = recorder_.readAllStandardOutput();
        const qint64 at = now_ns();
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
            qint16 sample;
            std::memcpy(&sample, bytes.constData() + i, 2);
            if (std::abs(int(sample)) < kLoud)
                continue;
            last_loud_ = at;
            if (armed_) {
                heard_at_ = at;
                armed_ = false;
            }
            break;
        }
    }

    QProcess recorder_;
    QElapsedTimer clock_;
    bool started_ = false;
    bool armed_ = false;
    std::optional<qint64> heard_at_;
    qint64 last_loud_ = 0;
};

bool pump_until(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// Milliseconds from start() to the first loud block, or a negative number when none came.
double first_sound_ms(SinkMonitor& sink, const std::function<void()>& start, const std::function<void()>& stop)
{
    pump_until([&] { return sink.quiet_for_ns() > 400'000'000; }, 10000);
    sink.arm();
    const qint64 begun = sink.now_ns();
    start();
    const bool heard = pump_until([&] { return sink.heard_at().has_value(); }, 5000);
    stop();
    return heard ? double(*sink.heard_at() - begun) / 1e6 : -1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    QSettings store(dir.path() + "/settings.ini", QSettings::IniFormat);
    ToolSettingsManager::instance(&store);
    SinkMonitor sink;
    if (!sink.started()) {
        std::fprintf(stderr, "parec did not start: a sound server is needed\n");
        return 1;
    }
    SpeechService* speech = SpeechService::instance();
    const SpeechStyle style{0, 100};
    const auto speak = [&] { speech->preview(SpeechService::next_request_id(), kText, "en", kVoice, style); };
    const auto stop_speech = [&] { speech->stop(0); };
    QProcess command;
    const auto run_command = [&] {
        command.start(QStringLiteral("espeak-ng"),
                      {"-v", kVoice, "-s", "175", "-a", "100", kText}); // 175 words a minute is rate 0
    };
    const auto stop_command = [&] {
        command.kill();
        command.waitForFinished(5000);
    };
    // A freshly started sound server takes over a second to play its first stream, whoever
    // plays it: one run of the command, not counted, gets it past that.
    first_sound_ms(sink, run_command, stop_command);
    // The first request in the process also starts the engine and lists its voices.
    const double first = first_sound_ms(sink, speak, stop_speech);
    std::vector<double> velqa_runs, command_runs;
    for (int i = 0; i < kRuns; ++i) {
        velqa_runs.push_back(first_sound_ms(sink, speak, stop_speech));
        command_runs.push_back(first_sound_ms(sink, run_command, stop_command));
    }
    if (first < 0 || std::any_of(velqa_runs.begin(), velqa_runs.end(), [](double v) { return v < 0; }) ||
        std::any_of(command_runs.begin(), command_runs.end(), [](double v) { return v < 0; })) {
        std::fprintf(stderr, "some runs were never heard on the default sink's monitor\n");
        return 1;
    }
    const double velqa_median = median(velqa_runs);
    const double command_median = median(command_runs);
    std::printf("%-52s %10s\n", "read aloud, request to the first sound", "ms");
    std::printf("%-52s %10.1f\n", "velqa, first request in the process", first);
    std::printf("%-52s %10.1f\n", "velqa (median)", velqa_median);
    std::printf("%-52s %10.1f\n", "espeak-ng command, same text and voice (median)", command_median);
    std::printf("%-52s %10.2f  (target at most 1.20)\n", "ratio velqa / command", velqa_median / command_median);
    speech->shutdown();
    return 0;
}
