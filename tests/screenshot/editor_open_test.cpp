// How the opening of the editor is timed and what waits for its first frame: the phases line
// the benchmark reads, and the call that comes once a painted frame is out.
#include "screenshot/editor_open_timeline.h"
#include "screenshot/first_frame_watch.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace velqa::test {
namespace {

using Clock = EditorOpenTimeline::Clock;
using std::chrono::microseconds;

// Counts from the clock's epoch, so a case's times are plain numbers and its text does not depend
// on when the test runs: at_us(1'500) lies 1.5 ms after the epoch.
Clock::time_point at_us(long us)
{
    return Clock::time_point(microseconds(us));
}

TEST(EditorOpenTimeline, NamesEachPhaseWithItsOwnDurationAfterTheRequestTime)
{
    struct Case {
        const char* name;
        std::function<void(EditorOpenTimeline&)> run;
        QString expected;
        bool running;
    };
    const std::vector<Case> cases = {
        {"phases in order",
         [](EditorOpenTimeline& t) {
             // The request prints as a time on the clock, each phase as the time since the mark
             // before it: 1'006'500 less 1'004'000 makes canvas 2.5 ms, not the 6.5 ms since the
             // request.
             t.begin(at_us(1'000'000));
             t.mark(QStringLiteral("grab"), at_us(1'004'000));
             t.mark(QStringLiteral("canvas"), at_us(1'006'500));
         },
         QStringLiteral("requested at 1000.0 ms | grab=4.0ms | canvas=2.5ms"), true},
        {"nothing before a request",
         [](EditorOpenTimeline& t) {
             t.drop();
             t.mark(QStringLiteral("grab"), at_us(5'000));
         },
         QString(), false},
        {"a new request drops the phases of the last",
         [](EditorOpenTimeline& t) {
             t.begin(at_us(1'000));
             t.mark(QStringLiteral("grab"), at_us(9'000));
             // Begins again while the first opening still runs. The grab of 8.0 ms must go, and
             // map counts from 20'000; counted from the old mark at 9'000 it would read 12.0 ms.
             t.begin(at_us(20'000));
             t.mark(QStringLiteral("map"), at_us(21'000));
         },
         QStringLiteral("requested at 20.0 ms | map=1.0ms"), true},
        {"finishing ends the opening",
         [](EditorOpenTimeline& t) {
             t.begin(at_us(1'000));
             t.finish(QStringLiteral("first_frame"), at_us(3'000));
             t.mark(QStringLiteral("late"), at_us(4'000));
         },
         QString(), false},
        {"a dropped opening marks nothing",
         [](EditorOpenTimeline& t) {
             t.begin(at_us(1'000));
             t.drop();
             t.mark(QStringLiteral("grab"), at_us(2'000));
         },
         QString(), false},
    };
    for (const Case& c : cases) {
        EditorOpenTimeline timeline;
        c.run(timeline);
        EXPECT_EQ(timeline.text(), c.expected) << c.name;
        EXPECT_EQ(timeline.running(), c.running) << c.name;
    }
}

class CountingContent : public QWidget {
  public:
    using QWidget::QWidget;
    int paints = 0;

  protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), Qt::darkCyan);
    }
};

// The top widget owns the content as its Qt child, so content is a plain pointer that dangles once
// top is gone. The member initialisers run before the constructor's body, which is why top can be
// used there.
struct Window {
    Window()
    {
        top->resize(160, 120);
        content = new CountingContent(top.get());
        content->setGeometry(0, 0, 160, 120);
    }
    std::unique_ptr<QWidget> top = std::make_unique<QWidget>();
    CountingContent* content = nullptr;
};

TEST(FirstFrameWatch, CallsOnceAfterTheContentPaintedAndNeverForAGoneWindowOrContentOrAnUncreatedWindow)
{
    {
        Window window;
        // Asking for the id creates the native window before it is shown. The watch depends on
        // that: the last block leaves this out and gets no call.
        window.top->winId();
        std::vector<int> paints_seen;
        // Keeps the paint count at the moment of each call, so the size tells how often the call
        // came and the first entry whether a paint preceded it.
        watch_first_frame(window.top.get(), window.content, [&] { paints_seen.push_back(window.content->paints); });
        window.top->show();
        ASSERT_TRUE(wait_until([&] { return !paints_seen.empty(); }, 5000));
        EXPECT_GE(paints_seen.front(), 1) << "the content painted before the call";
        // Forces one more paint: if the call saw 1, the wait ends at 2. Only then does a size of 1
        // show that a later frame brings no second call.
        window.content->update();
        ASSERT_TRUE(wait_until([&] { return window.content->paints > paints_seen.front(); }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(paints_seen.size(), 1u) << "later frames do not call again";
    }
    {
        int calls = 0;
        auto window = std::make_unique<Window>();
        window->top->winId();
        watch_first_frame(window->top.get(), window->content, [&] { ++calls; });
        window.reset();
        QApplication::processEvents();
        EXPECT_EQ(calls, 0) << "a window gone before its first frame";
    }
    {
        // The editor's window is kept between sessions: its content may go before a frame.
        int calls = 0;
        Window window;
        window.top->winId();
        watch_first_frame(window.top.get(), window.content, [&] { ++calls; });
        // A deleted child leaves its parent's list, so top does not delete it again. The new
        // content then paints in the same window, which shows that the watch follows the content,
        // not just the window.
        delete window.content;
        auto* next = new CountingContent(window.top.get());
        next->setGeometry(window.top->rect());
        window.top->show();
        ASSERT_TRUE(wait_until([&] { return next->paints > 0; }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(calls, 0) << "a frame after the watched content was gone";
    }
    {
        int calls = 0;
        Window window;
        watch_first_frame(window.top.get(), window.content, [&] { ++calls; });
        window.top->show();
        // Waits for a real paint first; otherwise zero calls could merely mean that no frame had
        // come yet.
        ASSERT_TRUE(wait_until([&] { return window.content->paints > 0; }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(calls, 0) << "a window without its native window when watched";
    }
}

} // namespace
} // namespace velqa::test
