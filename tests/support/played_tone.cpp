/*
 * Plays a sine through pactl, decodes a recording's audio with ffmpeg and measures where it falls
 * silent. Tone loads the sound module, then waits on the reported latency until the output stands
 * as the test asked. The analysis counts on mono samples at 48000 a second, which is what
 * decoded_audio asks ffmpeg for.
 */
#include "tests/support/played_tone.h"

#include "tests/support/wait_until.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace velqa::test {

std::vector<std::int16_t> decoded_audio(const QString& path)
{
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-ac", "1", "-ar", "48000", "-f", "s16le", "-"});
    if (!ffmpeg.waitForFinished(60000))
        return {};
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    // Two bytes make a sample and an odd last byte is dropped: 7 bytes give 3 samples, and the
    // copy below takes 6.
    std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

long long null_output_latency_us()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "sinks"});
    if (!pactl.waitForFinished(10000))
        return -1;
    const QRegularExpressionMatch match =
        QRegularExpression("Latency: (\\d+) usec").match(QString::fromUtf8(pactl.readAllStandardOutput()));
    return match.hasMatch() ? match.captured(1).toLongLong() : -1;
}

int recording_streams()
{
    QProcess pactl;
    pactl.start("pactl", {"list", "short", "source-outputs"});
    if (!pactl.waitForFinished(10000) || pactl.exitCode() != 0)
        return -1;
    // One line is one stream. Skipping empty parts keeps the final newline from counting, so no
    // output gives 0.
    return int(QString::fromUtf8(pactl.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts).size());
}

Tone::Tone(Output output)
{
    QProcess pactl;
    pactl.start("pactl", {"load-module", "module-sine", "sink=velqa_null", "frequency=1000"});
    // pactl prints the index of the module it loaded, which the destructor needs to unload it. On
    // failure module_ stays empty and playing() is false.
    if (pactl.waitForFinished(10000) && pactl.exitCode() == 0)
        module_ = QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
    if (output == Output::rendered_ahead) {
        // Just after it rendered most of its two seconds: the longest the output stays ahead.
        settled_ = wait_until([] { return null_output_latency_us() > 1'500'000; }, 20000);
        // No listener is started here, as one on the monitor would end the state just waited for.
        return;
    }
    listener_.setStandardOutputFile(QProcess::nullDevice());
    listener_.start("parec", {"-d", "velqa_null.monitor", "--latency-msec=10"});
    settled_ = listener_.waitForStarted(10000) && wait_until(
                                                      [] {
                                                          const long long latency = null_output_latency_us();
                                                          // A latency of -1 means no reading and must not pass
                                                          // for a low one.
                                                          return latency >= 0 && latency < 50'000;
                                                      },
                                                      20000);
}

Tone::~Tone()
{
    if (listener_.state() != QProcess::NotRunning) {
        listener_.kill();
        listener_.waitForFinished(10000);
    }
    if (!module_.isEmpty())
        QProcess::execute("pactl", {"unload-module", module_});
}

// Takes the peak of each 10 ms window of 480 samples; a shorter rest at the end is ignored. A
// window is silent when ten times its peak is below the loudest peak: with a loudest of 8000, 799
// is silent and 800 is sound.
Silences silences_after_first_sound(const std::vector<std::int16_t>& samples)
{
    constexpr std::size_t kWindow = 480;
    std::vector<int> peaks;
    for (std::size_t at = 0; at + kWindow <= samples.size(); at += kWindow) {
        int peak = 0;
        // Widened to int first, since -32768 has no positive counterpart in 16 bits.
        for (std::size_t i = at; i < at + kWindow; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        peaks.push_back(peak);
    }
    Silences found;
    if (peaks.empty())
        return found;
    const int loud = *std::max_element(peaks.begin(), peaks.end());
    const auto first = std::find_if(peaks.begin(), peaks.end(), [&](int peak) { return peak * 10 >= loud; });
    // In a track of zeros every window passes the test above, so loud is checked too and
    // sound_from stays -1.
    if (loud == 0 || first == peaks.end())
        return found;
    const auto seconds = [](std::size_t window) { return double(window * kWindow) / 48000.0; };
    found.sound_from = seconds(std::size_t(first - peaks.begin()));
    // With 10 windows or fewer end is 0: sound_from is set but no stretch is reported.
    const std::size_t end = peaks.size() > 10 ? peaks.size() - 10 : 0;
    for (std::size_t window = std::size_t(first - peaks.begin()); window < end; ++window) {
        if (peaks[window] * 10 >= loud)
            continue;
        std::size_t last = window;
        while (last + 1 < end && peaks[last + 1] * 10 < loud)
            ++last;
        // The end is exclusive: silent windows 3 to 5 give {0.03, 0.06}.
        found.stretches.push_back({seconds(window), seconds(last + 1)});
        window = last;
    }
    return found;
}

double rms_between(const std::vector<std::int16_t>& samples, double from, double to)
{
    // Negative times become 0 before the unsigned conversion, and both ends are capped at the
    // track's size.
    const auto first = std::min(samples.size(), std::size_t(std::max(0.0, from) * 48000.0));
    const auto last = std::min(samples.size(), std::size_t(std::max(0.0, to) * 48000.0));
    if (last <= first)
        return 0.0;
    double sum = 0.0;
    for (std::size_t i = first; i < last; ++i)
        sum += double(samples[i]) * double(samples[i]);
    return std::sqrt(sum / double(last - first));
}

} // namespace velqa::test
