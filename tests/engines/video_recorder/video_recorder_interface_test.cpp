// Whole recordings through the flat interface on a synthetic screen: what a stop, a pause, a
// cancel, a refused event and an existing file leave behind, and what ffprobe reads in the file.
#include "engine_screen.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/media_probe.h"
#include "tests/support/wait_until.h"
#include "video_recorder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using velqa::test::wait_until;

// A 1920 x 1080 screen whose content moves on every read; a read may be made slow.
struct SyntheticScreen {
    // The settings are atomic because a test sets them on its own thread while read_region looks
    // at them on the recording side. SetUp puts the delay and the failure limit back before each
    // fixture test.
    std::atomic<int> read_delay_ms{0};
    // Counts every read, failed ones included, and runs on from one recording to the next: SetUp
    // leaves it alone, so a test that counts reads has to zero it first.
    std::atomic<std::uint32_t> reads{0};
    // The way of reading the latest region was opened with.
    std::atomic<int32_t> opened_read{-1};
    // Reads after this many fail (negative: none).
    std::atomic<int> fail_after_reads{-1};
};
// One instance shared by all recordings, since the callbacks are registered with a null context
// and have no other way to reach their settings.
SyntheticScreen screen;

// Size of an opened region, kept behind the opaque handle: open_region allocates it, read_region
// needs the width to turn a byte offset into x and y, and close_region frees it.
struct Region {
    int width;
    int height;
};

// The count is reported even when no array is passed, so a caller can ask for the number first and
// fetch the entries in a second call.
int32_t list_displays(void*, VqScreenDisplay* displays, uint64_t capacity, uint64_t* count, char*, size_t)
{
    if (displays != nullptr && capacity > 0) {
        displays[0] = VqScreenDisplay{};
        std::strcpy(displays[0].name, "synthetic");
        displays[0].width = 1920;
        displays[0].height = 1080;
    }
    *count = 1;
    return ENGINE_OK;
}

// The position is ignored, as the picture is computed relative to the region. The returned object
// belongs to the caller until it is handed to close_region.
void* open_region(void*, int32_t, int32_t, int32_t width, int32_t height, int32_t read, char*, size_t)
{
    screen.opened_read = read;
    return new Region{width, height};
}

int32_t read_region(void* region, uint8_t* bgra, uint64_t bgra_len)
{
    const auto* r = static_cast<Region*>(region);
    if (const int delay = screen.read_delay_ms.load(); delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
    // fetch_add gives the value before the increment, so n counts from zero. With a limit of 45,
    // reads 0 to 44 succeed and the 46th is the first to fail.
    const std::uint32_t n = screen.reads.fetch_add(1);
    if (const int limit = screen.fail_after_reads.load(); limit >= 0 && n >= static_cast<std::uint32_t>(limit))
        return ENGINE_FAILED;
    // Pixels are four bytes with no padding between rows, and values wrap at 256. For width 320
    // and n = 2, offset 1284 is pixel 321, so x = 1 and y = 1: the bytes are 3 + 10 = 13, 7 + 6 =
    // 13, 0 + 22 = 22 and 255. Since n is in all three colours, consecutive reads differ.
    for (uint64_t i = 0; i + 3 < bgra_len; i += 4) {
        const auto pixel = static_cast<std::uint32_t>(i / 4);
        const std::uint32_t x = pixel % static_cast<std::uint32_t>(r->width);
        const std::uint32_t y = pixel / static_cast<std::uint32_t>(r->width);
        bgra[i] = static_cast<uint8_t>(x * 3 + n * 5);
        bgra[i + 1] = static_cast<uint8_t>(y * 7 + n * 3);
        bgra[i + 2] = static_cast<uint8_t>((x ^ y) + n * 11);
        bgra[i + 3] = 255;
    }
    return ENGINE_OK;
}

// Returns success at once, so the pace of a recording is not held back by waiting for the screen.
int32_t wait_for_change(void*, uint32_t)
{
    return ENGINE_OK;
}

void close_region(void* region)
{
    delete static_cast<Region*>(region);
}

struct Event {
    std::string name;
    QJsonObject data;
};

// One run on its own thread with the events it sent.
class Recording {
  public:
    // The screen source is installed here, before start() can launch the run, so the recording
    // finds the synthetic screen from its first call.
    explicit Recording(const std::string& path, uint32_t width = 320, uint32_t height = 240, uint32_t fps = 30,
                       uint32_t bitrate = 1'000'000, bool use_dxgi = false)
        : recorder_(video_recorder_new(path.c_str(), 0, 0, width, height, fps, bitrate, false, false, false, use_dxgi))
    {
        const VqScreenSource source{nullptr,      &list_displays,   &open_region,
                                    &read_region, &wait_for_change, &close_region};
        engine_set_screen_source(&source);
    }
    ~Recording()
    {
        // The order matters. Stopping first lets a run end that a failed assertion left going,
        // joining waits until the thread no longer uses the handle or this object, and only then
        // may the handle be freed. Destroying a thread that is still joinable would terminate the
        // program.
        video_recorder_stop(recorder_);
        join();
        video_recorder_free(recorder_);
    }

    VqRecorder* handle() { return recorder_; }
    // Call this before start(): on_event reads the name on the recording side, and the write here
    // takes no lock.
    void refuse(const std::string& event) { refused_ = event; }
    // video_recorder_run blocks until the recording ends, so it gets a thread of its own while the
    // test steers it through handle().
    void start()
    {
        thread_ = std::thread([this] {
            result_ = video_recorder_run(recorder_, &Recording::on_event, this, code_, sizeof code_, message_,
                                         sizeof message_);
            // Set last, after the result and both text buffers are filled. Whoever sees done_ as
            // true can therefore read result(), code() and message() without a lock.
            done_ = true;
        });
    }
    bool finish()
    {
        // On a timeout the thread is not joined, so the test can report a failure instead of
        // hanging here; the destructor then stops the run and joins it.
        if (!wait_until([this] { return done_.load(); }, 60000))
            return false;
        join();
        return true;
    }
    bool result() const { return result_; }
    bool done() const { return done_.load(); }
    std::string code() const { return code_; }
    std::string message() const { return message_; }

    // Hands out a copy, so callers can walk through the events without holding the lock while
    // on_event keeps appending.
    std::vector<Event> events() const
    {
        const std::lock_guard lock(mutex_);
        return events_;
    }
    // The latest event of that name, waited for.
    std::optional<Event> wait_for(const std::string& name, int limit_ms = 30000) const
    {
        std::optional<Event> found;
        // The return value is not needed: found stays empty on a timeout. The loop does not break
        // at a match, so with ready, progress, progress in the list a wait for "progress" gives
        // the second one.
        wait_until(
            [&] {
                for (const Event& event : events())
                    if (event.name == name)
                        found = event;
                return found.has_value();
            },
            limit_ms);
        return found;
    }
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const Event& event : events())
            out.push_back(event.name);
        return out;
    }

  private:
    // Static so that it fits a plain C callback; user_data brings back the object that start()
    // passed. A payload that is not a JSON object is stored as an empty object.
    static bool on_event(const char* event, const char* payload, void* user_data)
    {
        auto* self = static_cast<Recording*>(user_data);
        const std::lock_guard lock(self->mutex_);
        // The event is stored before the answer is given, so a refused event still shows up in
        // events().
        self->events_.push_back({event, QJsonDocument::fromJson(payload).object()});
        return self->refused_ != event;
    }
    // The check makes it harmless to call this twice, as finish() followed by the destructor does,
    // or on a recording that was not started.
    void join()
    {
        if (thread_.joinable())
            thread_.join();
    }

    VqRecorder* recorder_;
    std::string refused_;
    std::thread thread_;
    std::atomic<bool> done_{false};
    bool result_ = false;
    char code_[64] = {};
    char message_[1024] = {};
    // Guards events_, which the callback appends to while the test reads. Mutable because the
    // const accessors lock it too.
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

class VideoRecorderRun : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        // The screen outlives each test, so a delay or failure limit set by one would otherwise
        // carry over into the next.
        screen.read_delay_ms = 0;
        screen.fail_after_reads = -1;
    }
    // Every name in the folder, hidden ones too.
    QStringList entries() const
    {
        // The hidden flag is needed to see the partial file, whose name starts with a dot. The
        // list comes sorted by name, which lets tests compare it with a fixed list.
        return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    std::string path(const char* name) const { return folder_.filePath(name).toStdString(); }
    QTemporaryDir folder_;
};

// Waits until the active time passed elapsed_ms, as the recording itself reports it; false at
// once when the run ended before.
bool record_until(const Recording& run, int elapsed_ms)
{
    // Progress comes about once a second, so the wait ends at the first mark past the limit, not
    // at the limit itself. With marks near 0, 1000, 2000 and so on, a limit of 300 ends near 1000
    // and one of 4200 near 5000.
    bool reached = false;
    wait_until(
        [&] {
            for (const Event& event : run.events())
                if (event.name == "progress" && event.data.value("elapsed_ms").toInt() >= elapsed_ms)
                    reached = true;
            return reached || run.done();
        },
        60000);
    return reached;
}

TEST_F(VideoRecorderRun, StopAfterFramesKeepsAMainProfileFileWithinItsBitRate)
{
    const std::string output = path("clip.mp4");
    Recording run(output);
    run.start();
    const auto ready = run.wait_for("ready");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->data.value("width").toInt(), 320);
    EXPECT_EQ(ready->data.value("fps").toInt(), 30);
    EXPECT_EQ(ready->data.value("audio").toString(), "none");
    EXPECT_FALSE(ready->data.value("hardware").toBool());
    ASSERT_TRUE(record_until(run, 4200)) << run.code() << ": " << run.message();
    video_recorder_stop(run.handle());
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.result()) << run.code() << ": " << run.message();

    const std::vector<Event> events = run.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().name, "ready");
    const Event& complete = events.back();
    ASSERT_EQ(complete.name, "complete");
    EXPECT_EQ(complete.data.value("output").toString().toStdString(), output);
    EXPECT_EQ(complete.data.value("path").toString().toStdString(), output);
    EXPECT_TRUE(complete.data.value("finalized").toBool());
    // Progress about once a second of active time.
    std::vector<int> marks;
    for (const Event& event : events)
        if (event.name == "progress")
            marks.push_back(event.data.value("elapsed_ms").toInt());
    ASSERT_GE(marks.size(), 4u);
    // The first mark comes right at the start, not after a full second.
    EXPECT_LT(marks.front(), 200);
    for (std::size_t i = 1; i < marks.size(); ++i)
        EXPECT_GE(marks[i] - marks[i - 1], 1000) << i;

    const velqa::test::MediaProbe probe = velqa::test::probe_media(QString::fromStdString(output));
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    ASSERT_EQ(probe.streams.size(), 1);
    const QJsonObject video = velqa::test::stream_of_type(probe, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("profile").toString(), "Main");
    EXPECT_EQ(video.value("width").toInt(), 320);
    EXPECT_EQ(video.value("height").toInt(), 240);
    // One frame lasts about 33 ms at 30 frames a second; the file's duration may differ from the
    // reported active time by that much.
    const double frame = 1.0 / 30.0;
    const double elapsed = complete.data.value("elapsed_ms").toDouble() / 1000.0;
    EXPECT_NEAR(probe.format.value("duration").toString().toDouble(), elapsed, frame);
    // Key frames two seconds of frames apart, counted in frames.
    ASSERT_GE(probe.keys.size(), 2u);
    // Positions are frame numbers, so 0, 60, 120 is expected at 30 frames a second, whatever time
    // the frames took to arrive.
    for (std::size_t i = 0; i < probe.keys.size(); ++i)
        EXPECT_EQ(probe.keys[i], static_cast<int>(i) * 60);
    // The requested rate caps the stream; a picture that needs less takes less.
    const double bit_rate = video.value("bit_rate").toString().toDouble();
    // A missing field converts to 0, which would pass the upper bound unnoticed. That bound is the
    // requested 1,000,000 plus ten percent.
    EXPECT_GT(bit_rate, 0.0);
    EXPECT_LE(bit_rate, 1'100'000.0);
}

TEST_F(VideoRecorderRun, TheCaptureChoiceNamesTheWayTheScreenIsRead)
{
    const struct {
        bool use_dxgi;
        int32_t read;
    } cases[] = {{true, ENGINE_SCREEN_READ_SHARED}, {false, ENGINE_SCREEN_READ_COPY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use_dxgi ? "dxgi" : "gdi");
        // Cleared for each case, so that a value left by the previous recording cannot satisfy the
        // check below.
        screen.opened_read = -1;
        Recording run(path(c.use_dxgi ? "dxgi.mp4" : "gdi.mp4"), 320, 240, 30, 1'000'000, c.use_dxgi);
        run.start();
        // Stopping only after ready makes sure the region was opened; a stop before the run would
        // end it with nothing but a cancelled event.
        ASSERT_TRUE(run.wait_for("ready"));
        video_recorder_stop(run.handle());
        ASSERT_TRUE(run.finish());
        EXPECT_TRUE(run.result()) << run.code() << ": " << run.message();
        EXPECT_EQ(screen.opened_read.load(), c.read);
    }
}

TEST_F(VideoRecorderRun, PausedTimeIsLeftOutOfTheFile)
{
    const std::string output = path("paused.mp4");
    Recording run(output);
    run.start();
    ASSERT_TRUE(record_until(run, 1000));
    video_recorder_pause(run.handle());
    const auto paused = run.wait_for("paused");
    ASSERT_TRUE(paused);
    // Five seconds of pause: far more than the file's duration may be off by were it not left out.
    QElapsedTimer pause_length;
    pause_length.start();
    ASSERT_TRUE(wait_until([&] { return pause_length.elapsed() >= 5000; }));
    video_recorder_resume(run.handle());
    const auto resumed = run.wait_for("resumed");
    ASSERT_TRUE(resumed);
    // Equal time and frame counts show that both clocks stood still during the pause.
    EXPECT_EQ(resumed->data.value("elapsed_ms").toInt(), paused->data.value("elapsed_ms").toInt());
    EXPECT_EQ(resumed->data.value("frames").toInt(), paused->data.value("frames").toInt());
    const int resumed_at = resumed->data.value("elapsed_ms").toInt();
    // The limit is in active time, so another second is added to the value at which recording
    // resumed.
    ASSERT_TRUE(record_until(run, resumed_at + 1000));
    video_recorder_stop(run.handle());
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.result()) << run.message();
    const auto complete = run.wait_for("complete");
    ASSERT_TRUE(complete);
    const double elapsed = complete->data.value("elapsed_ms").toDouble() / 1000.0;
    const velqa::test::MediaProbe probe = velqa::test::probe_media(QString::fromStdString(output));
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    EXPECT_NEAR(probe.format.value("duration").toString().toDouble(), elapsed, 1.0 / 30.0);
    EXPECT_LT(elapsed * 1000.0, pause_length.elapsed() + resumed_at + 1000);
}

TEST_F(VideoRecorderRun, EndsWithoutAFileWhenNothingWasKept)
{
    struct Case {
        const char* name;
        bool pause_first; // stop during a pause entered before any frame
        bool cancel;      // cancel after frames were written
    };
    for (const Case c : {Case{"stop during an early pause", true, false}, Case{"cancel after frames", false, true}}) {
        SCOPED_TRACE(c.name);
        const std::string output = path(c.cancel ? "cancelled.mp4" : "early.mp4");
        Recording run(output);
        // Pausing before start() makes the run enter the pause before its first frame, hence the
        // zero frames checked below.
        if (c.pause_first)
            video_recorder_pause(run.handle());
        run.start();
        if (c.pause_first) {
            const auto paused = run.wait_for("paused");
            ASSERT_TRUE(paused);
            EXPECT_EQ(paused->data.value("frames").toInt(), 0);
            video_recorder_stop(run.handle());
        } else {
            // Progress marks are a second apart, so this returns at about one second, when frames
            // exist that the cancel has to discard.
            ASSERT_TRUE(record_until(run, 300));
            video_recorder_cancel(run.handle());
        }
        ASSERT_TRUE(run.finish());
        // Ending without a file on request counts as success; only the last event tells it from a
        // completed recording.
        EXPECT_TRUE(run.result()) << run.message();
        ASSERT_FALSE(run.events().empty());
        EXPECT_EQ(run.events().back().name, "cancelled");
        if (c.pause_first) {
            EXPECT_EQ(run.events().back().data.value("frames").toInt(), 0);
        }
        EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
    }
}

TEST_F(VideoRecorderRun, StopBeforeTheRunSendsOnlyCancelledWithZeros)
{
    const std::string output = path("never.mp4");
    Recording run(output);
    // The handle remembers a stop given before the run, so the run ends at once without sending
    // ready.
    video_recorder_stop(run.handle());
    run.start();
    ASSERT_TRUE(run.finish());
    EXPECT_TRUE(run.result());
    ASSERT_EQ(run.names(), std::vector<std::string>{"cancelled"});
    const QJsonObject data = run.events().front().data;
    // QJsonObject keeps its keys sorted, so the text does not depend on the order in which they
    // were sent. Comparing the whole text also rules out extra fields.
    EXPECT_EQ(QJsonDocument(data).toJson(QJsonDocument::Compact), R"({"dropped":0,"elapsed_ms":0,"frames":0})");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(output)));
}

TEST_F(VideoRecorderRun, RefusedEventAndExistingFileFailTheRunAndLeaveNoFileOfTheirs)
{
    const std::string refused_output = path("refused.mp4");
    {
        Recording run(refused_output);
        run.refuse("ready");
        run.start();
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.result());
        EXPECT_EQ(run.code(), "callback");
        EXPECT_EQ(run.message(), "Recording callback failed");
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(refused_output)));

    const std::string existing = path("existing.mp4");
    {
        // The inner scope closes the file, so its content is on disk before the recorder meets it.
        QFile file(QString::fromStdString(existing));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    Recording run(existing);
    run.start();
    ASSERT_TRUE(run.finish());
    EXPECT_FALSE(run.result());
    EXPECT_EQ(run.code(), "output_exists");
    // Not even ready is sent: the existing file is noticed before the recording announces itself.
    EXPECT_TRUE(run.events().empty());
    QFile file(QString::fromStdString(existing));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "keep me");
}

TEST_F(VideoRecorderRun, TheFinalNameOnlyEverHoldsAFileThatPlays)
{
    // While recording, the file is only under its hidden partial name.
    const std::string output = path("whole.mp4");
    {
        Recording run(output);
        run.start();
        ASSERT_TRUE(record_until(run, 500));
        EXPECT_EQ(entries(), QStringList{".whole.mp4.part"});
        video_recorder_stop(run.handle());
        ASSERT_TRUE(run.finish());
        ASSERT_TRUE(run.result()) << run.code() << ": " << run.message();
    }
    EXPECT_EQ(entries(), QStringList{"whole.mp4"});
    EXPECT_TRUE(velqa::test::probe_media(QString::fromStdString(output)).ok);

    // A disk that fills up mid-recording: the index cannot be written, so nothing is named.
    const std::string full = path("full.mp4");
    {
        // Declared before the recording, so it is lifted only after the recorder is freed. The
        // limit is 262,144 bytes; at the full 4,000,000 bits, or 500,000 bytes, a second it would
        // be reached in about half a second. No stop is sent, so the run has to end by itself.
        const velqa::test::FileSizeLimit limit(256 * 1024);
        ASSERT_TRUE(limit.active());
        Recording run(full, 320, 240, 30, 4'000'000);
        run.start();
        ASSERT_TRUE(run.finish());
        EXPECT_FALSE(run.result());
        EXPECT_EQ(run.code(), "disk_full") << run.message();
    }
    // The list includes hidden files, so this also shows that the partial file was removed.
    EXPECT_EQ(entries(), QStringList{"whole.mp4"});

    // A screen lost mid-recording: what was recorded up to then is finalized, named and plays.
    const std::string lost = path("lost.mp4");
    // The earlier recordings in this test already advanced the counter. Without the reset the
    // first read could be past the limit and nothing would be recorded.
    screen.reads = 0;
    screen.fail_after_reads = 45;
    Recording run(lost);
    run.start();
    ASSERT_TRUE(run.finish());
    EXPECT_FALSE(run.result());
    EXPECT_EQ(run.code(), "capture");
    EXPECT_EQ(entries(), (QStringList{"lost.mp4", "whole.mp4"}));
    const velqa::test::MediaProbe probe = velqa::test::probe_media(QString::fromStdString(lost));
    ASSERT_TRUE(probe.ok) << probe.error.toStdString();
    // Each of the 45 successful reads, 0 to 44, ends up as one packet, so no captured frame is
    // lost when the run fails.
    EXPECT_EQ(probe.video_packets, 45);
}

TEST_F(VideoRecorderRun, SlowCaptureCountsTheSkippedSlotsAsDropped)
{
    screen.read_delay_ms = 100;
    Recording run(path("slow.mp4"));
    run.start();
    ASSERT_TRUE(record_until(run, 1000));
    video_recorder_stop(run.handle());
    ASSERT_TRUE(run.finish());
    ASSERT_TRUE(run.result()) << run.message();
    const QJsonObject complete = run.events().back().data;
    const int frames = complete.value("frames").toInt();
    const int dropped = complete.value("dropped").toInt();
    ASSERT_GE(frames, 5);
    // Three 33 ms slots pass during each 100 ms grab: about two of them are skipped per frame.
    EXPECT_GE(dropped, frames);
    // For 10 frames about 20 drops are expected and 10 to 40 accepted, which leaves room for
    // uneven scheduling.
    EXPECT_LE(dropped, 4 * frames);
}

TEST(VideoRecorderInterface, RefusesMissingHandleOrCallbackAndASecondRun)
{
    char code[64] = {};
    char message[1024] = {};
    EXPECT_FALSE(video_recorder_run(nullptr, nullptr, nullptr, code, sizeof code, message, sizeof message));
    EXPECT_STREQ(code, "state");
    EXPECT_STREQ(message, "Recorder state is unavailable");
    // Creation takes a null path and zero sizes without complaint; the values are checked only
    // when the run is called.
    VqRecorder* recorder = video_recorder_new(nullptr, 0, 0, 0, 0, 0, 0, false, false, false, false);
    EXPECT_FALSE(video_recorder_run(recorder, nullptr, nullptr, code, sizeof code, message, sizeof message));
    EXPECT_STREQ(code, "arguments");
    EXPECT_STREQ(message, "callback must be callable");
    const auto accept = [](const char*, const char*, void*) { return true; };
    // The missing callback above did not use up the handle's single run, as the arguments are
    // still examined here. This call does use it up, although it fails, so the later ones report a
    // second run.
    EXPECT_FALSE(video_recorder_run(recorder, accept, nullptr, code, sizeof code, message, sizeof message));
    EXPECT_STREQ(code, "arguments");
    EXPECT_STREQ(message, "Dimensions must be positive even values, up to 8K");
    // Buffers are cut to their capacity; a null buffer is skipped.
    char short_code[4] = {'x', 'x', 'x', 'x'};
    char one[1] = {'x'};
    // Four bytes hold three characters and the closing NUL, so "state" becomes "sta"; a single
    // byte has room for the NUL alone.
    EXPECT_FALSE(video_recorder_run(recorder, accept, nullptr, short_code, sizeof short_code, one, sizeof one));
    EXPECT_STREQ(short_code, "sta");
    EXPECT_EQ(one[0], '\0');
    EXPECT_FALSE(video_recorder_run(recorder, accept, nullptr, nullptr, 0, message, sizeof message));
    EXPECT_STREQ(message, "Recorder.run can only be called once");
    video_recorder_free(recorder);
    // These calls have no result to check: the test passes if a null handle is simply ignored.
    video_recorder_pause(nullptr);
    video_recorder_stop(nullptr);
    video_recorder_cancel(nullptr);
    video_recorder_free(nullptr);
}

} // namespace
