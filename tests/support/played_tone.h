#pragma once
// A tone played into the test desktop's null output, and what a recording's audio track made of
// it: the track decoded, and where it is silent.

#include <QProcess>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace velqa::test {

// The decoded audio track, mono 48000 Hz; empty when ffmpeg cannot read it.
std::vector<std::int16_t> decoded_audio(const QString& path);

// The null output's latency in microseconds, -1 when the server does not say.
long long null_output_latency_us();

// The streams that record from the sound server's sources (the null output's monitor among
// them); -1 when the server does not answer.
int recording_streams();

// How the null output stands when the recording opens its monitor. Nobody listening, it renders
// two seconds of sound ahead at a time, which a recorder opening then never receives: the output
// a first recording meets. A low-latency listener on its monitor makes it play as it goes.
enum class Output { rendered_ahead, playing_as_it_goes };

// A 1 kHz tone played into the test desktop's null output while it lives.
class Tone {
  public:
    explicit Tone(Output output = Output::playing_as_it_goes);
    ~Tone();
    Tone(const Tone&) = delete;
    Tone& operator=(const Tone&) = delete;
    bool playing() const { return !module_.isEmpty() && settled_; }

  private:
    QString module_;
    QProcess listener_;
    bool settled_ = false;
};

// The stretches of at least 10 ms whose peak stays below a tenth of the track's, from the first
// sounding 10 ms on to the last 100 ms (where the capture drains), as {from, to} in seconds; and
// when the sound began, -1 when it never did.
struct Silences {
    double sound_from = -1;
    std::vector<std::pair<double, double>> stretches;
};

Silences silences_after_first_sound(const std::vector<std::int16_t>& samples);

// The root mean square of samples [from, to) seconds into the track, 0 where it holds none.
double rms_between(const std::vector<std::int16_t>& samples, double from, double to);

} // namespace velqa::test
