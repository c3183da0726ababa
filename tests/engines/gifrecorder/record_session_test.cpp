// Recording the test desktop: the schedule with a pause left out, stop during a pause, a start
// that cannot read the screen, a second start, playback of what was recorded, and a store that
// outlives its handle.
#include "capture/engine_screen_source.h"
#include "engine_screen.h"
#include "gifrecorder.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using velqa::test::wait_until;

struct Recording {
    Recording(int32_t w, int32_t h) : store(gifrecorder_frame_store_new(w, h, 10, 90, 0, 0)), session(new_session()) {}
    static VqGifSession* new_session()
    {
        velqa::install_engine_screen_source(); // the desktop's grabber, as the application hands it
        return gifrecorder_session_new(0);
    }
    ~Recording()
    {
        gifrecorder_session_free(session);
        gifrecorder_frame_store_free(store);
    }
    uint64_t count() const { return gifrecorder_frame_store_count(store); }
    VqGifFrameStore* store;
    VqGifSession* session;
    char error[512] = {};
};

TEST(RecordSession, RecordsAtItsRateLeavesThePauseOutAndPlaysBack)
{
    Recording rec(300, 200);
    ASSERT_EQ(gifrecorder_session_start(rec.session, rec.store, 10, 10, 300, 200, 20, rec.error, sizeof rec.error),
              ENGINE_OK);
    EXPECT_EQ(gifrecorder_session_start(rec.session, rec.store, 10, 10, 300, 200, 20, rec.error, sizeof rec.error),
              ENGINE_FAILED);
    EXPECT_STREQ(rec.error, "recording has already begun");
    ASSERT_TRUE(wait_until([&] { return rec.count() >= 10; }));
    EXPECT_EQ(gifrecorder_session_backend(rec.session), GIFRECORDER_BACKEND_DIRECT);
    ASSERT_TRUE(gifrecorder_session_pause(rec.session));
    const uint32_t before_pause = gifrecorder_frame_store_last_timestamp(rec.store);
    const uint64_t paused_count = rec.count();
    // The pause lasts as long as it takes the resumed session to add ten frames more: the
    // timestamps must show no gap beyond the schedule however long the pause was.
    ASSERT_TRUE(wait_until([&] { return rec.count() <= paused_count + 1; }, 200));
    ASSERT_TRUE(gifrecorder_session_resume(rec.session));
    ASSERT_TRUE(wait_until([&] { return rec.count() >= paused_count + 10; }));
    gifrecorder_session_stop(rec.session);
    EXPECT_EQ(gifrecorder_session_backend(rec.session), GIFRECORDER_BACKEND_DIRECT);

    std::vector<uint32_t> stamps(rec.count());
    gifrecorder_frame_store_timestamps(rec.store, stamps.data(), stamps.size());
    EXPECT_LT(stamps.front(), 100u);
    for (std::size_t i = 1; i < stamps.size(); ++i)
        EXPECT_GE(stamps[i], stamps[i - 1]);
    const uint64_t resumed = paused_count + 1; // at most one frame landed while the pause took hold
    EXPECT_LT(stamps[std::min<std::size_t>(resumed, stamps.size() - 1)], before_pause + 400);

    // Playback of the recording at half size, then the store outliving its own handle.
    VqGifDecoder* decoder = gifrecorder_decoder_start(rec.store, 150, 100, 6, 0);
    gifrecorder_frame_store_free(rec.store);
    rec.store = nullptr;
    uint64_t delivered = 0;
    ASSERT_TRUE(wait_until([&] {
        uint8_t* out = nullptr;
        uint64_t len = 0;
        int32_t stamp = 0;
        while (gifrecorder_decoder_poll(decoder, &out, &len, &stamp) == GIFRECORDER_POLL_FRAME) {
            EXPECT_EQ(len, 150u * 100 * 3);
            EXPECT_EQ(uint32_t(stamp), stamps[delivered]);
            engine_buffer_free(out, len);
            ++delivered;
        }
        return gifrecorder_decoder_finished(decoder);
    }));
    EXPECT_EQ(delivered, stamps.size());
    gifrecorder_decoder_free(decoder);
}

TEST(RecordSession, AStartThatCannotReadTheScreenFailsWithTheReason)
{
    struct Case {
        const char* name;
        bool source_installed;
        int32_t width;
        const char* reason;
    };
    const Case cases[] = {{"no screen source", false, 300, "no screen source"},
                          {"a zero width", true, 0, "invalid capture size: 0x300"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recording rec(c.width, 300);
        if (!c.source_installed)
            engine_set_screen_source(nullptr);
        testing::internal::CaptureStderr();
        EXPECT_EQ(
            gifrecorder_session_start(rec.session, rec.store, 0, 0, c.width, 300, 10, rec.error, sizeof rec.error),
            ENGINE_FAILED);
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(rec.error, c.reason);
        EXPECT_NE(errors.find(std::string("[gifrecorder] FrameSource 创建失败: ") + c.reason), std::string::npos)
            << errors;
        gifrecorder_session_stop(rec.session);
        EXPECT_EQ(rec.count(), 0u);
        velqa::install_engine_screen_source();
    }
}

TEST(RecordSession, StopsPromptlyDuringAPauseAndDropsFramesOfTheWrongSize)
{
    Recording rec(50, 50);
    ASSERT_EQ(gifrecorder_session_start(rec.session, rec.store, 0, 0, 60, 40, 30, rec.error, sizeof rec.error),
              ENGINE_OK);
    ASSERT_TRUE(wait_until([&] { return gifrecorder_session_backend(rec.session) != 0; }));
    EXPECT_EQ(rec.count(), 0u); // every push failed its size check
    gifrecorder_session_pause(rec.session);
    gifrecorder_session_stop(rec.session);
    EXPECT_EQ(rec.count(), 0u);
}

} // namespace
