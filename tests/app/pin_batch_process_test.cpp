// Many tiny pictures pinned in one start, as a file manager or a script hands them over: the
// resident asks whether so many pins may open, then asks once whether pins that small may be made,
// and the one answer pins or skips every one of them. The questions are answered with keys and the
// window manager's close, as a user answers them; what came of them is read from the X server and
// the log.
#include "settings/tool_settings_manager.h"
#include "tests/app/program_run.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "tests/support/x11_windows.h"

#include <QColor>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <memory>
#include <sys/types.h>

namespace velqa {
namespace {

using test::ProgramRun;
using test::wait_until;

constexpr std::uint32_t kPinBatchReturn = 0xff0d;
// Past the count that asks whether so many may open (16), so both questions meet, and few enough
// that the windows the yes opens do not make the test's time.
constexpr int kPinBatchPictures = 60;
// Fewer than ask whether so many may open: the small question is the only one they meet.
constexpr int kPinBatchLaterPictures = 10;
// The pin windows take a while to open on a machine of two cores.
constexpr int kPinBatchLimitMs = 300000;

class PinBatchProcess : public ::testing::Test {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(x11.ok());
        open_machine_store()->setValue(QStringLiteral("app/has_run_before"), true);
    }
    QString log_text() const { return test::sandbox_log_text(sandbox.path()); }

    // The resident, its start finished.
    void start_resident()
    {
        const qsizetype starts = log_text().count(QStringLiteral("Start-up preload finished"));
        resident = std::make_unique<ProgramRun>(QStringList{});
        ASSERT_TRUE(
            wait_until([&] { return log_text().count(QStringLiteral("Start-up preload finished")) > starts; }, 20000))
            << resident->process.readAll().toStdString();
    }

    // The "--pin" arguments of count pictures of 12 x 8 pixels, each of its own colour (the same
    // pixels would be one pin), named after set.
    QStringList tiny_picture_arguments(const QString& set, int count)
    {
        QStringList args;
        for (int i = 0; i < count; ++i) {
            const QString path = sandbox.path() + QStringLiteral("/%1_%2.png").arg(set).arg(i);
            QImage image(12, 8, QImage::Format_RGB32);
            image.fill(QColor::fromRgb(QRgb(0x102030 + ++colours_ * 97)));
            if (!image.save(path))
                return {};
            args << QStringLiteral("--pin") << path;
        }
        return args;
    }

    // The resident's windows titled title, shown now.
    std::vector<xcb_window_t> shown_titled(const QString& title) const
    {
        std::vector<xcb_window_t> ids;
        for (const test::ShownWindow& window : test::shown_windows_of(x11.connection(), resident->process.processId()))
            if (window.title == title)
                ids.push_back(window.id);
        return ids;
    }

    // Yes: the question's default button, with the key a user presses once it has the focus.
    void answer_yes(const QString& title)
    {
        const xcb_window_t question = x11.window_titled(title);
        ASSERT_NE(question, 0u) << title.toStdString() << " was not asked\n" << log_text().toStdString();
        ASSERT_TRUE(wait_until([&] { return test::holds_focus(x11.connection(), question); }, 10000));
        x11.tap(kPinBatchReturn);
    }

    int pins_made() const { return int(log_text().count(QStringLiteral("Created: "))); }

    test::Sandbox sandbox;
    test::X11Driver x11;
    int colours_ = 0;
    std::unique_ptr<ProgramRun> resident;
};

// The roads: the pictures of one start, and those of a second start (as a file manager starts the
// program once per file) that come while the first start's question waits.
TEST_F(PinBatchProcess, ManyTinyPicturesAskOnceAndTheAnswerTakesThemAll)
{
    const struct {
        const char* road;
        int later_pictures;
        bool yes;
    } cases[] = {
        {"one start, no", 0, false},
        {"one start, yes", 0, true},
        {"a second start while the question waits, no", kPinBatchLaterPictures, false},
        {"a second start while the question waits, yes", kPinBatchLaterPictures, true},
    };
    const QStringList first_args = tiny_picture_arguments(QStringLiteral("first"), kPinBatchPictures);
    const QStringList later_args = tiny_picture_arguments(QStringLiteral("later"), kPinBatchLaterPictures);
    ASSERT_FALSE(first_args.isEmpty());
    ASSERT_FALSE(later_args.isEmpty());
    const QString small = QStringLiteral("Pin Too Small");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.road);
        ASSERT_NO_FATAL_FAILURE(start_resident());
        const int pins_before = pins_made();
        const qsizetype batches_before = log_text().count(QStringLiteral("Pin batch finished"));
        ProgramRun first(first_args);
        EXPECT_EQ(first.finish(), 0);
        ASSERT_NO_FATAL_FAILURE(answer_yes(QStringLiteral("Pin Many Images")));
        const xcb_window_t question = x11.window_titled(small);
        ASSERT_NE(question, 0u) << log_text().toStdString();
        const int batches = c.later_pictures > 0 ? 2 : 1;
        if (c.later_pictures > 0) {
            const qsizetype requests = log_text().count(QStringLiteral("Pin request received"));
            ProgramRun later(later_args);
            EXPECT_EQ(later.finish(), 0);
            ASSERT_TRUE(
                wait_until([&] { return log_text().count(QStringLiteral("Pin request received")) > requests; }, 20000));
        }
        // The one question: none beside it, no pin made while it waits.
        int asked_again = 0;
        const auto count_other_questions = [&] {
            for (const xcb_window_t id : shown_titled(small))
                asked_again += id != question;
        };
        count_other_questions();
        EXPECT_EQ(pins_made(), pins_before);
        if (c.yes)
            ASSERT_NO_FATAL_FAILURE(answer_yes(small));
        else
            ASSERT_TRUE(x11.close_window_titled(small));
        // Until every batch is done, whatever is asked meanwhile is counted.
        EXPECT_TRUE(wait_until(
            [&] {
                count_other_questions();
                return log_text().count(QStringLiteral("Pin batch finished")) >= batches_before + batches;
            },
            kPinBatchLimitMs))
            << pins_made() - pins_before << " pins made";
        EXPECT_EQ(asked_again, 0) << "asked again";
        EXPECT_EQ(pins_made(), pins_before + (c.yes ? kPinBatchPictures + c.later_pictures : 0));
        ASSERT_EQ(::kill(pid_t(resident->process.processId()), SIGTERM), 0);
        EXPECT_EQ(resident->finish(), 0);
        resident.reset();
    }
}

} // namespace
} // namespace velqa
