// A one-shot start's copy handed to the process that keeps it after the start has ended, over the
// platform's clipboard double whose keeping process can be made slow to start: the copy (a code's
// text, and one far larger than one answer of the display server) is served here to each request
// while that process starts, the copy on the clipboard once it is ready is the one handed over
// and its pid logged, and a keeping process that cannot start or take the copy leaves it here.
#include "app/clipboard_hand_over.h"
#include "platform/fake/fake_integration.h"
#include "save/image_delivery.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velqa::test {
namespace {

class OneShotHandOver : public ::testing::Test {
  protected:
    // As the single code's copy does: Qt's clipboard, then the notice that this process serves it.
    static void copy_text(const QString& text)
    {
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
        keep_serving_clipboard();
    }
    std::optional<std::string> kept_text(std::size_t index) const
    {
        const auto kept = fakes.clipboard_service->kept();
        if (index >= kept.size())
            return std::nullopt;
        for (const platform::ClipboardTarget& target : kept[index])
            if (target.name == "UTF8_STRING")
                return std::string(target.bytes.begin(), target.bytes.end());
        return std::nullopt;
    }
    bool logged_served_by(int pid) const
    {
        return log.text().contains(QStringLiteral("served by a background process (PID %1)").arg(pid));
    }
    void TearDown() override
    {
        fakes.clipboard_service->hold_keeper_starts(false);
        wait_until([&] { return fakes.clipboard_service->keeper_starts_waiting() == 0; }, 5000);
        // Another program's copy, heard here before the next case copies: Qt claims the clipboard
        // at the time of the last event it saw, which the server refuses when older than that copy.
        copy_as_other_program(QStringLiteral("another program's"));
        wait_until([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
    }

    platform::FakeIntegration fakes;
    platform::IntegrationScope installed{fakes};
    LogCapture log;
};

TEST_F(OneShotHandOver, TheCopyIsServedHereWhileItsKeeperStartsAndGoesToItOnceItIsReady)
{
    // A code's text, and a text far larger than one answer of the display server carries.
    const QString texts[] = {QStringLiteral("velqa one code"), QString(QLatin1Char('7')).repeated(3 << 20)};
    int pid = 4242;
    for (const QString& text : texts) {
        SCOPED_TRACE(text.size());
        fakes.clipboard_service->set_keeper_pid(++pid);
        fakes.clipboard_service->hold_keeper_starts(true);
        const std::size_t kept_before = fakes.clipboard_service->kept().size();
        OneShotClipboardHandOver hand_over;
        copy_text(text);
        ASSERT_TRUE(wait_until([&] { return fakes.clipboard_service->keeper_starts_waiting() == 1; }, 5000))
            << "the keeper's start held the event loop";
        // The program that asked for the copy at once gets it from this process meanwhile, and
        // so does its next request.
        EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING"), 10000), text.toUtf8());
        EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING"), 10000), text.toUtf8());
        EXPECT_TRUE(serving_clipboard());
        EXPECT_EQ(fakes.clipboard_service->kept().size(), kept_before);

        fakes.clipboard_service->hold_keeper_starts(false);
        EXPECT_TRUE(wait_until([&] { return logged_served_by(pid); }, 5000));
        EXPECT_FALSE(serving_clipboard()) << "the keeper holds the copy: nothing keeps this process";
        ASSERT_EQ(fakes.clipboard_service->kept().size(), kept_before + 1);
        EXPECT_EQ(kept_text(kept_before), text.toStdString());
        copy_as_other_program(QStringLiteral("another program's"));
        wait_until([] { return !QGuiApplication::clipboard()->ownsClipboard(); }, 5000);
    }
}

TEST_F(OneShotHandOver, TheCopyMadeWhileTheKeeperStartsIsTheOneHandedOver)
{
    fakes.clipboard_service->set_keeper_pid(4300);
    fakes.clipboard_service->hold_keeper_starts(true);
    OneShotClipboardHandOver hand_over;
    copy_text(QStringLiteral("first"));
    ASSERT_TRUE(wait_until([&] { return fakes.clipboard_service->keeper_starts_waiting() == 1; }, 5000));
    copy_text(QStringLiteral("second"));
    fakes.clipboard_service->hold_keeper_starts(false);
    ASSERT_TRUE(wait_until([&] { return logged_served_by(4300); }, 5000)) << log.text().toStdString();
    EXPECT_EQ(fakes.clipboard_service->kept().size(), 1u);
    EXPECT_EQ(kept_text(0), "second");
    EXPECT_EQ(fakes.clipboard_service->keeper_starts(), 1) << "one keeper for the copies of one start";
}

TEST_F(OneShotHandOver, AKeeperThatCannotStartOrTakeTheCopyLeavesItServedHere)
{
    const struct {
        const char* name;
        bool startable;
    } cases[] = {{"the keeper did not get ready", false}, {"the keeper took nothing", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.clipboard_service->set_keeper_startable(c.startable);
        fakes.clipboard_service->set_keeper_pid(std::nullopt);
        const LogCapture this_case;
        OneShotClipboardHandOver hand_over;
        copy_text(QStringLiteral("kept here"));
        EXPECT_TRUE(wait_until(
            [&] {
                return this_case.text().contains(
                    QStringLiteral("Could not hand the clipboard to a background process"));
            },
            5000))
            << this_case.text().toStdString();
        EXPECT_TRUE(serving_clipboard());
        EXPECT_EQ(read_clipboard(QStringLiteral("UTF8_STRING"), 5000), "kept here");
    }
}

} // namespace
} // namespace velqa::test
