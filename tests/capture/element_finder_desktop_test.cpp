// The element finder over AT-SPI against a real accessible window on the test desktop.
#include "capture/msaa_element_finder.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace velqa {
namespace {

using test::wait_until;

ElementRect screen_rect(const QWidget* w)
{
    const QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return {tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

TEST(ElementFinderDesktop, AnswersQuickAndDeepQuestionsForARealWindow)
{
    QWidget window;
    window.setWindowTitle("velqa element finder test");
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton("Press", &window);
    auto* group = new QGroupBox("Group", &window);
    auto* inner = new QVBoxLayout(group);
    auto* edit = new QLineEdit(group);
    inner->addWidget(edit);
    layout->addWidget(button);
    layout->addWidget(group);
    window.setGeometry(200, 200, 300, 200);
    window.show();
    ASSERT_TRUE(wait_until([&] { return window.isVisible() && window.windowHandle()->isExposed(); }, 5000));

    const auto handle = static_cast<WindowHandle>(window.winId());
    // The window manager places the window and the accessibility bus learns its widgets in their
    // own time: until then a finder of its own sees the window without its button.
    const auto widgets_known = [&] {
        MSAAElementFinder fresh;
        const QPoint at = button->mapToGlobal(button->rect().center());
        if (!wait_until([&] { return fresh.refresh_now(handle, at.x(), at.y()); }))
            return false;
        const auto rects = fresh.child_rects_at(handle, at.x(), at.y(), 0, 0);
        return !rects.empty() && rects.front() == screen_rect(button);
    };
    ASSERT_TRUE(wait_until(widgets_known, 20000)) << "the button never became known on the bus";

    MSAAElementFinder finder;
    const QPoint on_edit = edit->mapToGlobal(edit->rect().center());
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(handle, on_edit.x(), on_edit.y()); }));
    const QPoint on_button = button->mapToGlobal(button->rect().center());
    ASSERT_TRUE(wait_until([&] { return finder.refresh_now(handle, on_button.x(), on_button.y()); }));
    const auto rects = finder.child_rects_at(handle, on_button.x(), on_button.y(), 0, 0);
    ASSERT_FALSE(rects.empty());
    EXPECT_EQ(rects.front(), screen_rect(button));

    // Resting on the edit field: the deep answer encloses it in its group and the window.
    finder.track_point(handle, on_edit.x(), on_edit.y());
    ASSERT_TRUE(wait_until([&] { return finder.cached_deep_hit(handle, on_edit.x(), on_edit.y()); }));
    const auto chain = finder.child_rects_at(handle, on_edit.x(), on_edit.y(), 0, 0);
    ASSERT_GE(chain.size(), 3u);
    EXPECT_EQ(chain.front(), screen_rect(edit));
    EXPECT_NE(std::find(chain.begin(), chain.end(), screen_rect(group)), chain.end());
    EXPECT_EQ(chain.back(), screen_rect(&window));
}

} // namespace
} // namespace velqa
