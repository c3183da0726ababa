#include "longshot/incremental_stitcher.h"

#include "scroll_fixture.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>
#include <vector>

namespace velqa {
namespace {

using test::ScrolledPage;

constexpr int kPreviewWidth = 100;

struct Stitcher {
    Stitcher()
        : stitcher(kPreviewWidth, 20, 0), frames(&stitcher, &IncrementalStitcher::frame_done),
          crops(&stitcher, &IncrementalStitcher::crop_done),
          extensions(&stitcher, &IncrementalStitcher::extension_ready)
    {
    }

    FrameResult submit(const StitchFrame& frame)
    {
        const qsizetype before = frames.size();
        stitcher.submit(frame);
        EXPECT_TRUE(QTest::qWaitFor([&] { return frames.size() > before; }, 10000));
        return frames.size() > before ? frames.last().at(0).value<FrameResult>() : FrameResult{};
    }

    FrameResult crop(const QString& edge)
    {
        const qsizetype before = crops.size();
        stitcher.crop(edge);
        EXPECT_TRUE(QTest::qWaitFor([&] { return crops.size() > before; }, 10000));
        return crops.size() > before ? crops.last().at(0).value<FrameResult>() : FrameResult{};
    }

    bool prepare(const StitchFrame& frame, quint64 token)
    {
        const qsizetype before = extensions.size();
        stitcher.prepare_extension(frame, token);
        EXPECT_TRUE(QTest::qWaitFor([&] { return extensions.size() > before; }, 10000));
        return extensions.size() > before && extensions.last().at(1).toBool();
    }

    IncrementalStitcher stitcher;
    QSignalSpy frames;
    QSignalSpy crops;
    QSignalSpy extensions;
};

TEST(IncrementalStitcher, TheFirstFrameStartsAStitchWithItsPreview)
{
    const ScrolledPage page;
    Stitcher s;
    const FrameResult r = s.submit(page.frame(0, 1));
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(r.started);
    EXPECT_EQ(r.id, 1);
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.shift, 0);
    EXPECT_TRUE(r.at_top);
    EXPECT_TRUE(r.at_bottom);
    EXPECT_EQ(r.preview.size(), QSize(kPreviewWidth, 150));
    EXPECT_EQ(r.output_size, std::make_pair(page.width, page.frame_rows));
    EXPECT_EQ(r.frame_span, std::make_pair(0, 150));
}

TEST(IncrementalStitcher, BadFramesFailAndLeaveTheStitchAsItWas)
{
    const ScrolledPage page;
    Stitcher s;
    StitchFrame short_frame = page.frame(0, 1);
    short_frame.pixels.chop(4);
    FrameResult r = s.submit(short_frame);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error, QStringLiteral("invalid capture pixels"));
    EXPECT_TRUE(s.stitcher.export_image().isNull()) << "an empty stitcher stays empty";

    StitchFrame no_band = page.frame(0, 2);
    no_band.top_margin = 100;
    no_band.bottom_margin = 200;
    EXPECT_EQ(s.submit(no_band).error, QStringLiteral("invalid capture margins"));

    ASSERT_TRUE(s.submit(page.frame(0, 3)).ok);
    StitchFrame smaller = page.frame(40, 4);
    smaller.pixels.chop(int(page.stride()) * 10);
    smaller.height -= 10;
    EXPECT_EQ(s.submit(smaller).error, QStringLiteral("frame size 200x290 differs from 200x300"));
}

TEST(IncrementalStitcher, ScrolledFramesExportTheWholePage)
{
    const ScrolledPage page;
    Stitcher s;
    int id = 0;
    for (int offset = 0; offset < page.last_offset(); offset += 60)
        ASSERT_TRUE(s.submit(page.frame(offset, ++id)).ok) << offset;
    const FrameResult last = s.submit(page.frame(page.last_offset(), ++id));
    ASSERT_TRUE(last.ok);
    EXPECT_EQ(last.height, page.rows);
    EXPECT_EQ(last.position, page.rows - page.frame_rows);
    EXPECT_FALSE(last.at_top);
    EXPECT_TRUE(last.at_bottom);
    EXPECT_EQ(last.preview.size(), QSize(kPreviewWidth, page.rows / 2));
    EXPECT_EQ(s.stitcher.export_image(), page.image());
}

TEST(IncrementalStitcher, AFrameThatDoesNotJoinLeavesTheFirstFrameToTryAgain)
{
    const ScrolledPage page;
    const ScrolledPage other(2);
    Stitcher s;
    ASSERT_TRUE(s.submit(page.frame(0, 1)).ok);
    const FrameResult refused = s.submit(other.frame(0, 2));
    EXPECT_FALSE(refused.ok);
    EXPECT_FALSE(refused.error.has_value());
    EXPECT_EQ(refused.id, 2);
    const FrameResult joined = s.submit(page.frame(50, 2));
    ASSERT_TRUE(joined.ok);
    EXPECT_EQ(joined.height, page.frame_rows + 50);
    EXPECT_EQ(joined.position, 50);
}

TEST(IncrementalStitcher, CropsCutAtTheCurrentFrame)
{
    const ScrolledPage page;
    Stitcher s;
    s.stitcher.crop(QStringLiteral("top"));
    ASSERT_TRUE(s.submit(page.frame(0, 1)).ok);
    EXPECT_EQ(s.crops.size(), 0) << "no session yet: a crop answers nothing";
    ASSERT_TRUE(s.submit(page.frame(100, 2)).ok);
    ASSERT_TRUE(s.submit(page.frame(200, 3)).ok);
    ASSERT_TRUE(s.submit(page.frame(150, 4)).ok);

    const FrameResult bottom = s.crop(QStringLiteral("Top"));
    ASSERT_TRUE(bottom.ok);
    EXPECT_EQ(bottom.height, page.frame_rows + 150) << "anything but \"top\" cuts below";
    EXPECT_EQ(bottom.shift, 0);
    const FrameResult top = s.crop(QStringLiteral("top"));
    ASSERT_TRUE(top.ok);
    EXPECT_EQ(top.shift, -150);
    EXPECT_EQ(top.position, 0);
    EXPECT_EQ(top.height, page.frame_rows);
    const QImage whole = s.stitcher.export_image();
    const QImage expected = page.image().copy(0, 150, page.width, page.frame_rows);
    EXPECT_EQ(whole.copy(0, page.bar, page.width, page.frame_rows - 2 * page.bar),
              expected.copy(0, page.bar, page.width, page.frame_rows - 2 * page.bar));
}

TEST(IncrementalStitcher, HorizontalGrabsStitchTurnedAndComeBackUpright)
{
    QImage grab(300, 100, QImage::Format_ARGB32);
    for (int y = 0; y < grab.height(); ++y)
        for (int x = 0; x < grab.width(); ++x)
            grab.setPixel(x, y, qRgb(x, y, (x * y) & 0xff));
    StitchFrame frame;
    frame.pixels = QByteArray(reinterpret_cast<const char*>(grab.constBits()), grab.sizeInBytes());
    frame.width = 300;
    frame.height = 100;
    frame.id = 1;
    frame.direction = QStringLiteral("horizontal");
    Stitcher s;
    const FrameResult r = s.submit(frame);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.width, 300);
    EXPECT_EQ(r.output_size, std::make_pair(300, 100));
    EXPECT_EQ(r.preview.size(), QSize(300, 100)) << "the preview is turned back too";
    EXPECT_EQ(s.stitcher.export_image(), grab);
}

TEST(IncrementalStitcher, AnExtensionAddsTheGrownEdgeOnlyWhileThePageStandsStill)
{
    const ScrolledPage page;
    Stitcher s;
    ASSERT_TRUE(s.submit(page.frame(0, 1)).ok);
    ASSERT_TRUE(s.submit(page.frame(60, 2)).ok);

    // The region grows 30 rows downward: the grab is the old frame with 30 more rows under it.
    StitchFrame grown = page.frame(60, 3);
    grown.pixels += QByteArray(int(page.stride()) * 30, '\x40');
    grown.height += 30;
    grown.bottom_margin = 30;
    ASSERT_TRUE(s.prepare(grown, 7));
    EXPECT_FALSE(s.stitcher.commit_extension(8, 1).ok) << "another token";
    const FrameResult committed = s.stitcher.commit_extension(7, 1);
    ASSERT_TRUE(committed.ok);
    EXPECT_EQ(committed.revision, 1u);
    EXPECT_EQ(committed.output_size, std::make_pair(page.width, page.frame_rows + 60 + 30));
    EXPECT_EQ(s.stitcher.export_image().height(), page.frame_rows + 90);

    // Growing the top edge while the current frame is below the image top is refused.
    StitchFrame upward = grown;
    upward.pixels = QByteArray(int(page.stride()) * 10, '\x20') + grown.pixels;
    upward.height += 10;
    upward.top_margin = 10;
    EXPECT_FALSE(s.prepare(upward, 9));

    // A frame taken in after the preparation makes the commit stale.
    StitchFrame again = grown;
    again.bottom_margin = 40;
    again.pixels += QByteArray(int(page.stride()) * 10, '\x40');
    again.height += 10;
    ASSERT_TRUE(s.prepare(again, 10));
    StitchFrame next = grown;
    next.id = 4;
    next.revision = 1;
    ASSERT_TRUE(s.submit(next).ok);
    EXPECT_FALSE(s.stitcher.commit_extension(10, 2).ok);
}

// A plain area has no features to match: frames of it with nothing scrolled add nothing.
TEST(IncrementalStitcher, FramesOfAPlainAreaWithNothingScrolledStayOneFrame)
{
    const struct {
        const char* name;
        int width;
        int rows;
    } cases[] = {
        {"a small area", 200, 300},
        {"a wide short strip", 900, 120},
        {"a tall area", 400, 800},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StitchFrame plain;
        plain.pixels = QByteArray(qsizetype(c.width) * c.rows * 4, '\xee');
        plain.width = c.width;
        plain.height = c.rows;
        plain.direction = QStringLiteral("vertical");
        Stitcher s;
        for (int id = 1; id <= 6; ++id) {
            plain.id = id;
            const FrameResult r = s.submit(plain);
            EXPECT_EQ(r.height, c.rows) << "frame " << id;
        }
        EXPECT_EQ(s.stitcher.export_image().height(), c.rows);
    }
}

TEST(IncrementalStitcher, RestartAndShutdown)
{
    const ScrolledPage page;
    Stitcher s;
    ASSERT_TRUE(s.submit(page.frame(0, 1)).ok);
    ASSERT_TRUE(s.submit(page.frame(60, 2)).ok);
    s.stitcher.restart();
    const FrameResult first = s.submit(page.frame(300, 1));
    EXPECT_TRUE(first.started);
    EXPECT_EQ(s.stitcher.export_image().height(), page.frame_rows);
    s.stitcher.shutdown();
    EXPECT_TRUE(s.stitcher.export_image().isNull());
    EXPECT_FALSE(s.stitcher.commit_extension(1, 1).ok);
}

// A receiver connected directly (a spy, a lambda) must never run on the worker: its owner reads and
// deletes it on its own thread, and a worker call racing with that corrupts the heap.
TEST(IncrementalStitcher, AnswersReachDirectReceiversOnTheStitchersThreadOnly)
{
    const ScrolledPage page;
    IncrementalStitcher stitcher(kPreviewWidth, 20, 0);
    std::mutex mutex;
    std::vector<QThread*> threads;
    const auto note = [&] {
        const std::lock_guard lock(mutex);
        threads.push_back(QThread::currentThread());
    };
    const auto answers = [&] {
        const std::lock_guard lock(mutex);
        return threads.size();
    };
    QObject::connect(&stitcher, &IncrementalStitcher::frame_done, note);
    QObject::connect(&stitcher, &IncrementalStitcher::crop_done, note);
    QObject::connect(&stitcher, &IncrementalStitcher::extension_ready, note);

    stitcher.submit(page.frame(0, 1));
    stitcher.submit(page.frame(60, 2));
    stitcher.crop(QStringLiteral("bottom"));
    stitcher.prepare_extension(page.frame(60, 3), 5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers() == 4; }, 10000));
    for (QThread* thread : threads)
        EXPECT_EQ(thread, stitcher.thread());

    // An answer the worker sent before the shutdown but not yet delivered is dropped with it.
    stitcher.submit(page.frame(120, 4));
    ASSERT_FALSE(stitcher.export_image().isNull()); // the worker has answered the frame by now
    stitcher.shutdown();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(answers(), 4u);
}

} // namespace
} // namespace velqa
