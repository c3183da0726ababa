// The selected text of the program in front on the test desktop: a terminal, a Tk window and a
// Qt line edit each hold their selection as PRIMARY, which the backend reads with the top-level
// window that holds it, a window with no process id on it included.
#include "platform/integration.h"
#include "platform/selection_copy.h"
#include "platform/window_system.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <memory>

namespace velqa::platform {
namespace {

using test::wait_until;
constexpr std::chrono::milliseconds kReadTimeout{2000};

// Another program's window, started with a title of its own and put in front.
struct ForeignWindow {
    ForeignWindow(const QString& program, const QStringList& arguments, const QString& title,
                  const QByteArray& input = {})
    {
        process.start(program, arguments);
        if (!input.isEmpty()) {
            process.write(input);
            process.closeWriteChannel();
        }
        window = driver.window_titled(title);
        if (window == 0)
            return;
        integration().window_system()->activate_window(window);
        wait_until([&] { return integration().window_system()->active_window() == window; });
    }
    ~ForeignWindow()
    {
        process.kill();
        process.waitForFinished(5000);
    }
    // The window's top-left corner on screen.
    QPoint origin()
    {
        std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&free)> at(
            xcb_translate_coordinates_reply(driver.connection(),
                                            xcb_translate_coordinates(driver.connection(), window, driver.root(), 0, 0),
                                            nullptr),
            &free);
        return at ? QPoint(at->dst_x, at->dst_y) : QPoint();
    }
    void drag(QPoint from, QPoint to)
    {
        driver.move_to(from.x(), from.y());
        driver.button(1, true);
        driver.move_to((from.x() + to.x()) / 2, to.y());
        driver.move_to(to.x(), to.y());
        driver.button(1, false);
        driver.sync();
    }

    test::X11Driver driver;
    QProcess process;
    xcb_window_t window = 0;
};

// The selection as the backend reads it, away from this thread, which keeps answering for the
// selections this process holds.
std::optional<SelectedText> read_selection()
{
    std::shared_ptr<SelectionCopy> copy = integration().selection_copy();
    auto read = std::async(std::launch::async, [copy] { return copy->read_selection(kReadTimeout); });
    wait_until([&] { return read.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    return read.get();
}

// The selection once its text reads `text` (a program may claim PRIMARY a moment after the
// input that selected).
std::optional<SelectedText> selection_reading(const QString& text)
{
    std::optional<SelectedText> selected;
    wait_until([&] {
        selected = read_selection();
        return selected && QString::fromStdString(selected->utf8).trimmed() == text;
    });
    return selected;
}

TEST(SelectionCopyDesktop, TheBackendKeepsTheSelectionAndSendsNoKeys)
{
    auto copy = integration().selection_copy();
    EXPECT_TRUE(copy->keeps_selection());
    EXPECT_FALSE(copy->send_copy_keys());
}

TEST(SelectionCopyDesktop, ATerminalsSelectionComesWithItsWindow)
{
    ForeignWindow xterm(QStringLiteral("xterm"),
                        {"-T", "selection xterm", "-geometry", "40x4+80+80", "-e", "sh", "-c",
                         "printf 'alpha beta gamma'; exec sleep 600"},
                        QStringLiteral("selection xterm"));
    ASSERT_NE(xterm.window, 0u);
    // A drag over the first line, past its end.
    const QPoint origin = xterm.origin();
    const std::optional<SelectedText> selected = [&] {
        std::optional<SelectedText> found;
        wait_until([&] {
            xterm.drag(origin + QPoint(3, 8), origin + QPoint(200, 8));
            found = read_selection();
            return found && QString::fromStdString(found->utf8).trimmed() == QStringLiteral("alpha beta gamma");
        });
        return found;
    }();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->window, xterm.window);
    EXPECT_FALSE(selected->secret);
}

TEST(SelectionCopyDesktop, ATkWindowsSelectionComesWithItsWindow)
{
    ForeignWindow tk(QStringLiteral("wish"), {}, QStringLiteral("selection tk"),
                     "wm title . {selection tk}\n"
                     "entry .e -width 30\n"
                     ".e insert 0 {delta épsilon}\n"
                     "pack .e\n"
                     "focus -force .e\n"
                     "after 300 {.e selection range 0 end}\n");
    ASSERT_NE(tk.window, 0u);
    const std::optional<SelectedText> selected = selection_reading(QStringLiteral("delta épsilon"));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->window, tk.window);
}

TEST(SelectionCopyDesktop, AQtLineEditsSelectionComesWithItsWindow)
{
    QLineEdit edit;
    edit.setWindowTitle(QStringLiteral("selection qt"));
    edit.setText(QStringLiteral("zeta eta theta"));
    edit.resize(260, 32);
    edit.show();
    edit.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&edit));
    ASSERT_TRUE(test::wait_placed(&edit)) << test::places_seen(&edit);
    test::X11Driver driver;
    const QPoint from = edit.mapToGlobal(QPoint(2, edit.height() / 2));
    const QPoint to = edit.mapToGlobal(QPoint(edit.width() - 2, edit.height() / 2));
    driver.move_to(from.x(), from.y());
    driver.button(1, true);
    driver.move_to(to.x(), to.y());
    driver.button(1, false);
    driver.sync();
    const std::optional<SelectedText> selected = selection_reading(QStringLiteral("zeta eta theta"));
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->window, edit.winId());
    EXPECT_EQ(integration().window_system()->active_window(), edit.winId());
}

} // namespace
} // namespace velqa::platform
