// Batching of pin requests: one window after the last request, repeats removed.
#include "app/pin_request_queue.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace velqa;

namespace {

// The callback captures this, so a Collector must stay where it was built. batches is declared
// before queue and so outlives it.
struct Collector {
    std::vector<QStringList> batches;
    PinRequestQueue queue{[this](const QStringList& batch) { batches.push_back(batch); }, 300};

    bool wait_for_batches(std::size_t count)
    {
        // Batches arrive only while events are processed here; after 5 s without enough of them
        // the result is false instead of a hang.
        QDeadlineTimer deadline(5000);
        while (batches.size() < count && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        return batches.size() >= count;
    }
};

} // namespace

TEST(PinRequestQueue, DeliversOneBatchOneWindowAfterTheLastRequest)
{
    Collector c;
    QElapsedTimer since_last;
    c.queue.enqueue({"/p/a.png"});
    c.queue.enqueue({"/p/b.png"});
    c.queue.enqueue({"/p/c.png"});
    since_last.start();
    ASSERT_TRUE(c.wait_for_batches(1));
    EXPECT_GE(since_last.elapsed(), 300);
    EXPECT_EQ(c.batches[0], (QStringList{"/p/a.png", "/p/b.png", "/p/c.png"}));

    // No memory across batches; an empty request still restarts the window.
    c.queue.enqueue({"/p/a.png"});
    c.queue.enqueue({});
    ASSERT_TRUE(c.wait_for_batches(2));
    // a.png was already delivered in the first batch and comes again; the empty request adds no
    // entry of its own.
    EXPECT_EQ(c.batches[1], QStringList{"/p/a.png"});
    EXPECT_FALSE(c.queue.is_collecting());
}

TEST(PinRequestQueue, EmptyPendingAtTimeoutCallsNothing)
{
    Collector c;
    c.queue.enqueue({});
    // Called directly, so the test need not wait out the 300 ms.
    c.queue.flush();
    EXPECT_TRUE(c.batches.empty());
}

TEST(PinRequestQueue, RepeatsAreRemovedByTheRulesOfThePlatformsPaths)
{
    const QStringList windows{"C:\\Pics\\a.png", "c:/pics/A.PNG", "C:\\Pics\\a.png", "\\\\?\\C:\\Pics\\a.png",
                              "C:\\Pics\\b.png"};
    EXPECT_EQ(PinRequestQueue::without_repeats(windows, Qt::CaseInsensitive),
              (QStringList{"C:\\Pics\\a.png", "C:\\Pics\\b.png"}));
    // Here case does tell files apart: A.png stays and only the exact repeat goes, three becoming
    // two.
    const QStringList posix{"/p/a.png", "/p/A.png", "/p/a.png"};
    EXPECT_EQ(PinRequestQueue::without_repeats(posix, Qt::CaseSensitive), (QStringList{"/p/a.png", "/p/A.png"}));
}

TEST(PinRequestQueue, TheLogNamesABatchByAFewShortNames)
{
    QStringList huge;
    for (int i = 0; i < 4096; ++i)
        huge << "/" + QString(2000, u'd') + "/" + QString::number(i) + QString(300, u'n') + ".png";
    // The first path alone has 2307 characters and its file name 305, so a limit of 400 leaves no
    // room for a folder or a second full name.
    const QString summary = pin_batch_summary(huge);
    EXPECT_LT(summary.size(), 400);
    EXPECT_TRUE(summary.startsWith("0nnn")) << "the file names, not their folders";
    EXPECT_TRUE(summary.endsWith("…"));
    EXPECT_EQ(pin_batch_summary({"/p/a.png", "/p/b.png"}), "a.png, b.png");
}
