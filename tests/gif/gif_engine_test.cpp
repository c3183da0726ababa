// The owners of the engine's handles: empty answers, the exceptions and their texts, the records
// handed to the export, and the progress callback's guard.
#include "gif/gif_engine.h"
#include "tests/gif/gif_test_store.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velqa::gifrecorder {
namespace {

TEST(GifEngineWrappers, AnEmptyStoreAnswersAndRefusesABadState)
{
    FrameStore store(40, 30, 10, 90, 0, 0);
    EXPECT_TRUE(store.timestamps().empty());
    EXPECT_EQ(store.last_timestamp(), 0);
    // State 2 is accepted though the store holds no frame; 4 is the first value past the allowed 0
    // to 3.
    EXPECT_TRUE(store.set_state(2));
    try {
        store.set_state(4);
        // FAIL returns from the test, so a call that wrongly succeeds ends it here.
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "state must be 0-3 (Idle/Recording/Paused/Stopped)");
    }
    try {
        store.read_frame(5, 0, 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "frame index 5 out of range (count=0)");
    }
}

TEST(GifEngineWrappers, AStoppedSessionAndDecoderThrowTheirTexts)
{
    const auto session = RecordSession::create(false);
    EXPECT_EQ(session->backend(), QString());
    // The session was never started, yet stopping it is allowed and final: pause and resume both
    // throw from then on.
    session->stop();
    EXPECT_THROW(
        {
            try {
                session->pause();
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "session already stopped");
                // Rethrown after its text is checked, because EXPECT_THROW has to see the
                // exception itself; a pause that returned normally would fail there.
                throw;
            }
        },
        std::runtime_error);
    EXPECT_THROW(session->resume(), std::runtime_error);

    const auto store = test::filled_store(16, 8, 3);
    auto decoder = store->start_decoder(16, 8, 6, 0);
    decoder->stop();
    EXPECT_TRUE(decoder->finished());
    try {
        // Once stopped, the decoder throws here, where a running one with no frame ready gives an
        // empty optional.
        decoder->poll();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "decoder already stopped");
    }
}

TEST(GifEngineWrappers, TrackPointsCarryTheirBytesAndAbsentOnesAreZero)
{
    const VqGifCursorPoint point = to_track_point({10, -4, 2, -1, 3, 2, true});
    EXPECT_EQ(point.present, 1);
    EXPECT_EQ(point.x, 10);
    EXPECT_EQ(point.y, -4);
    // The wheel step of -1 travels as one byte, which reads as 0xFF when unsigned.
    EXPECT_EQ(static_cast<uint8_t>(point.wheel), 0xFF);
    EXPECT_EQ(point.click_phase, 3);
    EXPECT_EQ(point.click_button, 2);
    // The inputs are nonzero on purpose: x 10 and wheel 1 must come out as 0 because the last
    // field is false.
    const VqGifCursorPoint absent = to_track_point({10, 4, 1, 1, 1, 1, false});
    EXPECT_EQ(absent.present, 0);
    EXPECT_EQ(absent.x, 0);
    EXPECT_EQ(absent.wheel, 0);
}

TEST(GifEngineWrappers, AProgressCallbackThatThrowsCancelsTheExport)
{
    QTemporaryDir dir;
    const auto store = test::filled_store(32, 16, 4);
    int calls = 0;
    // The return type has to be written out: a body that only throws would be deduced as void and
    // not fit a callback returning bool.
    const FrameStore::Progress throwing = [&](std::uint64_t, std::uint64_t) -> bool {
        ++calls;
        throw std::runtime_error("boom");
    };
    try {
        store->export_gif(dir.filePath("a.gif"), 0, 0, 0, 0, 0, throwing, nullptr, nullptr, std::nullopt);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The callback's own "boom" does not come through; the caller sees the export's
        // cancellation, and the count of 1 below shows that no further call followed.
        EXPECT_STREQ(e.what(), "cancelled");
    }
    EXPECT_EQ(calls, 1);

    std::uint64_t last = 0;
    CursorSprites sprites; // all empty: passed, draw nothing
    store->export_gif(
        dir.filePath("b.gif"), 16, 8, 0, 0, 0,
        [&](std::uint64_t done, std::uint64_t) {
            last = done;
            return true;
        },
        &sprites, nullptr, 2.0);
    // The last progress report has to cover all 4 frames of the store.
    EXPECT_EQ(last, 4u);
    EXPECT_TRUE(QFileInfo::exists(dir.filePath("b.gif")));
}

TEST(GifEngineWrappers, APolledFrameBecomesAnImageThatOutlivesTheDecoder)
{
    const auto store = test::filled_store(16, 8, 2);
    QImage shown;
    {
        auto decoder = store->start_decoder(16, 8, 6, 1);
        std::optional<PolledFrame> frame;
        const QDeadlineTimer deadline(10000);
        // An empty poll means no frame yet. Polling comes before the deadline check, so a frame
        // that arrives on the last try is kept; after 10 seconds without one the assertion below
        // fails.
        while (!(frame = decoder->poll()) && !deadline.hasExpired())
            QThread::yieldCurrentThread();
        ASSERT_TRUE(frame.has_value());
        // Decoding was started at index 1, so the first frame out is the one stamped 100, not
        // frame 0.
        EXPECT_EQ(frame->timestamp, 100);
        // Sizes that the buffer does not hold give no image.
        EXPECT_TRUE(frame->image(8, 8).isNull());
        EXPECT_TRUE(frame->image(0, 8).isNull());
        EXPECT_TRUE(PolledFrame{}.image(16, 8).isNull());
        shown = frame->image(16, 8);
    }
    // The decoder and the polled frame are gone: the image still holds the pixels of frame 1.
    ASSERT_EQ(shown.size(), QSize(16, 8));
    EXPECT_NEAR(qRed(shown.pixel(5, 3)), 30, 3);
    // The bottom right pixel, where a wrong row length or a buffer cut short would show.
    EXPECT_NEAR(qBlue(shown.pixel(15, 7)), 30, 3);
}

} // namespace
} // namespace velqa::gifrecorder
