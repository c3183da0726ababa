// The element finder over AT-SPI against a real accessible window on the test desktop.
#include "capture/msaa_element_finder.h"
#include "platform/integration.h"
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

#include <algorithm>
#include <memory>

namespace velqa {
namespace {

using test::wait_until;

// How long the test waits for an answer that the bus and a loaded machine owe it.
constexpr int kAnswerMs = 30000;

ElementRect screen_rect(const QWidget* w)
{
    const QPoint tl = w->mapToGlobal(QPoint(0, 0));
    return {tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height()};
}

// The system's accessibility service, except that a window's first-contact probe may take as long
// as the test waits. The probed window is the test's own, answered by this GUI thread between its
// looks; a loaded machine can keep it from answering within the finder's 50 ms, and the finder
// then rightly answers that window with its frame alone for the rest of its life.
class PatientProbe final : public platform::Accessibility {
  public:
    explicit PatientProbe(std::shared_ptr<platform::Accessibility> system) : system_(std::move(system)) {}

    std::shared_ptr<platform::AccessibleNode> root_for_window(platform::WindowId window) override
    {
        return system_->root_for_window(window);
    }
    bool is_hung(platform::WindowId window) override { return system_->is_hung(window); }
    bool answers_within(platform::WindowId window, int timeout_ms) override
    {
        return system_->answers_within(window, std::max(timeout_ms, kAnswerMs));
    }
    std::optional<platform::ScreenRect> window_rect(platform::WindowId window) override
    {
        return system_->window_rect(window);
    }
    platform::WindowId child_window_at(platform::WindowId window, int x, int y) override
    {
        return system_->child_window_at(window, x, y);
    }
    std::string class_name(platform::WindowId window) override { return system_->class_name(window); }

  private:
    std::shared_ptr<platform::Accessibility> system_;
};

class ElementFinderDesktop : public ::testing::Test {
  protected:
    // A finder of its own for every try: one whose quick answer took longer than the finder
    // allows (a loaded machine again) keeps the window's frame as its answer, as it must, and
    // only a new finder asks the bus again.
    template <typename Answered> bool a_finder_answers(Answered&& answered)
    {
        return wait_until(
            [&] {
                MSAAElementFinder finder(nullptr, system);
                return answered(finder);
            },
            kAnswerMs);
    }

    // The finder's answer at a point once it has it.
    static std::vector<ElementRect> quick_answer(MSAAElementFinder& finder, WindowHandle window, QPoint at)
    {
        if (!wait_until([&] { return finder.refresh_now(window, at.x(), at.y()); }))
            return {};
        return finder.child_rects_at(window, at.x(), at.y(), 0, 0);
    }

    std::shared_ptr<platform::Accessibility> system =
        std::make_shared<PatientProbe>(platform::integration().accessibility());
};

TEST_F(ElementFinderDesktop, AnswersQuickAndDeepQuestionsForARealWindow)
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
    // own time: until then a finder sees the window without its button.
    const QPoint on_button = button->mapToGlobal(button->rect().center());
    ASSERT_TRUE(a_finder_answers([&](MSAAElementFinder& finder) {
        const auto rects = quick_answer(finder, handle, on_button);
        return !rects.empty() && rects.front() == screen_rect(button);
    })) << "the button never became known on the bus";

    // One finder asked at one point and then at another answers for the second.
    const QPoint on_edit = edit->mapToGlobal(edit->rect().center());
    std::vector<ElementRect> moved;
    EXPECT_TRUE(a_finder_answers([&](MSAAElementFinder& finder) {
        if (quick_answer(finder, handle, on_edit).empty())
            return false;
        moved = quick_answer(finder, handle, on_button);
        return !moved.empty() && moved.front() == screen_rect(button);
    })) << (moved.empty() ? "no answer" : "a stale answer")
        << " at the button after the edit field";

    // Resting on the edit field: the deep answer encloses it in its group and the window.
    std::vector<ElementRect> chain;
    ASSERT_TRUE(a_finder_answers([&](MSAAElementFinder& finder) {
        finder.track_point(handle, on_edit.x(), on_edit.y());
        if (!wait_until([&] { return finder.cached_deep_hit(handle, on_edit.x(), on_edit.y()); }))
            return false;
        chain = finder.child_rects_at(handle, on_edit.x(), on_edit.y(), 0, 0);
        return chain.size() >= 3 && chain.front() == screen_rect(edit);
    })) << "no deep answer at the edit field";
    EXPECT_NE(std::find(chain.begin(), chain.end(), screen_rect(group)), chain.end());
    EXPECT_EQ(chain.back(), screen_rect(&window));
}

} // namespace
} // namespace velqa
