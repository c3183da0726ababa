// The engine as its caller sees it: only the flat header, no display needed.
#include "gifrecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Calls the recorder's C functions on null handles, an empty store, an empty decode range and a
// session that never recorded, and checks both the return values and the exact error texts, so a
// reworded engine message fails here. Store owns the frame store the later tests work on, while
// decoders and sessions are freed by hand at the end of each test body, before the store goes. One
// error buffer serves several calls in a row, so each text has to be compared before the next
// failing call overwrites it.
TEST(GifRecorderInterface, NullHandlesAnswerWithoutCrashingOrWriting)
{
    // The marker text shows whether a call wrote here: reading a frame from a null store must
    // leave it alone, while the session start and export further down replace it with their own
    // messages.
    char error[64] = "untouched";
    uint8_t* out = nullptr;
    uint64_t out_len = 0;
    uint32_t stamps[4] = {};
    EXPECT_EQ(gifrecorder_frame_store_count(nullptr), 0u);
    EXPECT_EQ(gifrecorder_frame_store_timestamps(nullptr, stamps, 4), 0u);
    EXPECT_EQ(gifrecorder_frame_store_last_timestamp(nullptr), 0u);
    EXPECT_EQ(gifrecorder_frame_store_width(nullptr), 0);
    EXPECT_FALSE(gifrecorder_frame_store_set_state(nullptr, 1));
    EXPECT_EQ(gifrecorder_frame_store_read_frame(nullptr, 0, 0, 0, &out, &out_len, error, sizeof error), ENGINE_FAILED);
    EXPECT_STREQ(error, "untouched");
    gifrecorder_frame_store_clear(nullptr);
    gifrecorder_frame_store_free(nullptr);
    EXPECT_EQ(gifrecorder_decoder_start(nullptr, 0, 0, 6, 0), nullptr);
    EXPECT_EQ(gifrecorder_decoder_poll(nullptr, &out, &out_len, nullptr), GIFRECORDER_POLL_STOPPED);
    // A null decoder counts as finished, so a loop that polls until the end cannot spin on it.
    EXPECT_TRUE(gifrecorder_decoder_finished(nullptr));
    gifrecorder_decoder_stop(nullptr);
    gifrecorder_decoder_free(nullptr);
    EXPECT_FALSE(gifrecorder_session_pause(nullptr));
    EXPECT_FALSE(gifrecorder_session_resume(nullptr));
    EXPECT_EQ(gifrecorder_session_backend(nullptr), 0);
    gifrecorder_session_stop(nullptr);
    gifrecorder_session_free(nullptr);
    EXPECT_EQ(gifrecorder_session_start(nullptr, nullptr, 0, 0, 1, 1, 10, error, sizeof error), ENGINE_FAILED);
    EXPECT_STREQ(error, "session already stopped");
    EXPECT_EQ(gifrecorder_export_gif(nullptr, "/tmp/x.gif", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0, 1,
                                     error, sizeof error),
              ENGINE_FAILED);
    EXPECT_STREQ(error, "invalid arguments");
}

// Frees the store at scope exit, so a failed ASSERT that leaves the test early still releases it.
// The size checks below rely on the default 16 by 8.
struct Store {
    explicit Store(int32_t w = 16, int32_t h = 8) : handle(gifrecorder_frame_store_new(w, h, 10, 90, 0, 0)) {}
    ~Store() { gifrecorder_frame_store_free(handle); }
    VqGifFrameStore* handle;
};

TEST(GifRecorderInterface, AnEmptyStoreAnswersItsQueriesAndRefusesBadStatesAndPaths)
{
    Store store;
    EXPECT_EQ(gifrecorder_frame_store_width(store.handle), 16);
    EXPECT_EQ(gifrecorder_frame_store_height(store.handle), 8);
    // A null output array is accepted together with capacity 0.
    EXPECT_EQ(gifrecorder_frame_store_timestamps(store.handle, nullptr, 0), 0u);
    EXPECT_TRUE(gifrecorder_frame_store_set_state(store.handle, GIFRECORDER_STOPPED));
    EXPECT_FALSE(gifrecorder_frame_store_set_state(store.handle, 4));

    char error[512] = {};
    uint8_t* out = nullptr;
    uint64_t out_len = 0;
    EXPECT_EQ(gifrecorder_frame_store_read_frame(store.handle, 5, 0, 200, &out, &out_len, error, sizeof error),
              ENGINE_FAILED);
    EXPECT_STREQ(error, "frame index 5 out of range (count=0)");
    // One byte has room for the terminator alone, so the message is cut to an empty string; the
    // 'x' proves that the terminator was really written.
    char one[1] = {'x'};
    EXPECT_EQ(gifrecorder_frame_store_read_frame(store.handle, 5, 0, 0, &out, &out_len, one, sizeof one),
              ENGINE_FAILED);
    EXPECT_EQ(one[0], '\0');

    // 0xC3 opens a two-byte UTF-8 sequence, but 0x28 is not a continuation byte, so the path is
    // malformed. The char casts are needed because 0xC3 does not fit a signed char in a braced
    // list.
    const char invalid_utf8[] = {'/', 't', 'm', 'p', '/', char(0xC3), char(0x28), '\0'};
    EXPECT_EQ(gifrecorder_export_gif(store.handle, invalid_utf8, 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0,
                                     1, error, sizeof error),
              ENGINE_FAILED);
    EXPECT_STREQ(error, "invalid arguments");
    // This path passes the argument check, so the export gets as far as finding the store empty.
    EXPECT_EQ(gifrecorder_export_gif(store.handle, "/tmp/velqa_never.gif", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr,
                                     nullptr, 0, 1, error, sizeof error),
              ENGINE_FAILED);
    EXPECT_STREQ(error, "no frames to export");
}

TEST(GifRecorderInterface, ADecoderOfAnEmptyRangeIsFinishedAndAStoppedOneSaysSo)
{
    Store store;
    // The last argument is the start frame: 9 lies past the end of a store with 0 frames, so
    // nothing is left to decode.
    VqGifDecoder* decoder = gifrecorder_decoder_start(store.handle, 0, 0, 0, 9);
    ASSERT_NE(decoder, nullptr);
    EXPECT_TRUE(gifrecorder_decoder_finished(decoder));
    uint8_t* out = nullptr;
    uint64_t out_len = 0;
    // Running out of frames polls as empty, not as stopped; a caller tells the end from a frame
    // that is not ready yet by asking gifrecorder_decoder_finished.
    EXPECT_EQ(gifrecorder_decoder_poll(decoder, &out, &out_len, nullptr), GIFRECORDER_POLL_EMPTY);
    gifrecorder_decoder_stop(decoder);
    EXPECT_EQ(gifrecorder_decoder_poll(decoder, &out, &out_len, nullptr), GIFRECORDER_POLL_STOPPED);
    EXPECT_TRUE(gifrecorder_decoder_finished(decoder));
    gifrecorder_decoder_free(decoder);
}

TEST(GifRecorderInterface, ASessionStartsOnceAndNotAfterItsStop)
{
    Store store;
    char error[512] = {};
    VqGifSession* session = gifrecorder_session_new(0);
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(gifrecorder_session_backend(session), GIFRECORDER_BACKEND_NONE);
    // The null store is the cause here, since nothing has been stopped yet; it is reported with
    // the same text as a start after a stop.
    EXPECT_EQ(gifrecorder_session_start(session, nullptr, 0, 0, 16, 8, 10, error, sizeof error), ENGINE_FAILED);
    EXPECT_STREQ(error, "session already stopped");
    // A stop is final even for a session that never ran: the start below has a valid store and is
    // still refused.
    gifrecorder_session_stop(session);
    EXPECT_EQ(gifrecorder_session_backend(session), GIFRECORDER_BACKEND_NONE);
    EXPECT_FALSE(gifrecorder_session_pause(session));
    EXPECT_EQ(gifrecorder_session_start(session, store.handle, 0, 0, 16, 8, 10, error, sizeof error), ENGINE_FAILED);
    EXPECT_STREQ(error, "session already stopped");
    gifrecorder_session_free(session);
}

} // namespace
