// A 200 MB text copied by another program, served slowly in parts and to one reader at a time by
// a copying program in a process of its own while the resident's history reads the same offer, pinned with the real
// hotkey 0.3 s after the copy began: the pin refuses it with its size, as it does once the history is done, and never
// says the clipboard holds nothing.
#include "tests/app/resident_walk.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QElapsedTimer>

namespace velqa {
namespace {

using test::kWalkControlL;
using test::kWalkStepMs;
using test::wait_until;

constexpr qsizetype kCopyBytes = qsizetype(200) << 20;
const QString kRefusal = QStringLiteral("Text too large to pin: 200.00 MiB (at most 64.00 MiB)");
const QString kNothing = QStringLiteral("Nothing on the clipboard to pin");
const QString kHistoryItem = QStringLiteral("Clipboard empty: pinned the newest history picture");
// The copying program's parts and their pace: the whole copy takes it a few seconds to send.
constexpr qsizetype kPartBytes = 256 << 10;
constexpr int kPaceMs = 5;

class LargeCopyPinProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        ASSERT_NO_FATAL_FAILURE(start_with_pin_hotkey());
    }

    xcb_window_t clipboard_owner()
    {
        const xcb_intern_atom_cookie_t atom_cookie = xcb_intern_atom(driver.connection(), 0, 9, "CLIPBOARD");
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(driver.connection(), atom_cookie, nullptr);
        if (!atom)
            return 0;
        xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
            driver.connection(), xcb_get_selection_owner(driver.connection(), atom->atom), nullptr);
        free(atom);
        const xcb_window_t window = owner ? owner->owner : 0;
        free(owner);
        return window;
    }

    bool note_shown(const QString& text) const { return bool(test::shown_control(pid(), {}, text)); }
};

TEST_F(LargeCopyPinProcess, APinAskedWhileTheHistoryReadsTheCopySaysItsSize)
{
    const xcb_window_t before = clipboard_owner();
    QProcess copier;
    copier.start(test::binary_dir() + QStringLiteral("/tests/serial_clipboard_owner"),
                 {QString::number(kCopyBytes), QString::number(kPartBytes), QString::number(kPaceMs)});
    ASSERT_TRUE(copier.waitForStarted(5000));
    ASSERT_TRUE(wait_until([&] { return copier.readAllStandardOutput().contains("owned"); }, kWalkStepMs))
        << copier.readAllStandardError().toStdString();
    ASSERT_NE(clipboard_owner(), before);
    QElapsedTimer since_copy;
    since_copy.start();

    // The user presses the pin's hotkey 0.3 s after the copy, while the history reads it.
    const QDeadlineTimer press_at(300);
    wait_until([&] { return press_at.hasExpired(); }, 1000);
    driver.chord({kWalkControlL}, pin_digit);
    driver.sync();
    const qint64 pressed_after = since_copy.elapsed();

    QString shown;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const QString& text : {kRefusal, kNothing, kHistoryItem})
                if (note_shown(text))
                    shown = text;
            return !shown.isEmpty();
        },
        120000))
        << log_text().right(6000).toStdString();
    EXPECT_EQ(shown, kRefusal) << "pressed " << pressed_after << " ms after the copy began; the log:\n"
                               << log_text().right(3000).toStdString();
    // The history's own read was under way then: it ends after the press.
    EXPECT_TRUE(
        wait_until([&] { return log_text().contains(QStringLiteral("Not kept in the clipboard history")); }, 60000));
    EXPECT_EQ(copier.state(), QProcess::Running) << "the copying program ended";
    copier.kill();
    copier.waitForFinished(5000);
}

} // namespace
} // namespace velqa
