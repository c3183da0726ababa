// Another program's copies made in a quick burst right after a window of the resident closed
// with Escape (the history window, a pin), the last one standing 170 ms before the next copy:
// that last copy, which the clipboard settled on, is recorded, as is one made with no window
// before it.
#include "tests/app/resident_walk.h"
#include "tests/support/clipboard_owner.h"
#include "tests/support/x11_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velqa {
namespace {

using test::ClipboardOwner;
using test::kWalkControlL;
using test::kWalkStepMs;
using test::wait_until;

constexpr std::uint32_t kCloseKey = 0xff1b;
// How long the burst's last copy stands before the next one, and the gaps inside the burst.
constexpr auto kStand = std::chrono::milliseconds(170);
constexpr auto kBurstGap = std::chrono::milliseconds(5);

// The other program, copying on a thread of its own: each copy a new owner, the older ones
// answered until they have lost the clipboard, as a reader may still be asking them.
class Copier {
  public:
    Copier() : thread_([this] { run(); }) {}
    ~Copier()
    {
        stop_ = true;
        thread_.join();
    }
    Copier(const Copier&) = delete;
    Copier& operator=(const Copier&) = delete;

    void copy(const QByteArray& text)
    {
        std::lock_guard lock(lock_);
        asked_.push_back(text);
    }

  private:
    void run()
    {
        std::deque<std::unique_ptr<ClipboardOwner>> owners;
        while (!stop_) {
            std::deque<QByteArray> asked;
            {
                std::lock_guard lock(lock_);
                asked.swap(asked_);
            }
            for (const QByteArray& text : asked)
                owners.push_back(std::make_unique<ClipboardOwner>(text));
            for (const auto& owner : owners)
                owner->serve();
            while (owners.size() > 1 && !owners.front()->owns())
                owners.pop_front();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::mutex lock_;
    std::deque<QByteArray> asked_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class CopyAfterCloseProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        ASSERT_NO_FATAL_FAILURE(start_with_pin_hotkey());
    }

    bool recorded(const QByteArray& text) const
    {
        return history_query(QStringLiteral("SELECT COUNT(*) FROM clipboard WHERE content = '%1'")
                                 .arg(QString::fromUtf8(text))) == QLatin1String("1");
    }

    // Four copies 5 ms apart, the last standing kStand until the next; the last of the burst.
    // Returns once the next copy is recorded, which nothing follows.
    QByteArray burst(Copier& copier, const QByteArray& name)
    {
        QByteArray last;
        for (int k = 0; k < 4; ++k) {
            last = name + " burst " + QByteArray::number(k);
            copier.copy(last);
            std::this_thread::sleep_for(kBurstGap);
        }
        std::this_thread::sleep_for(kStand);
        const QByteArray next = name + " next";
        copier.copy(next);
        EXPECT_TRUE(wait_until([&] { return recorded(next); }, kWalkStepMs)) << log_text().toStdString();
        return last;
    }

    std::optional<test::ShownWindow> pin_window()
    {
        for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
            if (window.title == QLatin1String("velqa pin"))
                return window;
        return std::nullopt;
    }

    // The pin of the clipboard's text, holding the keyboard.
    void open_pin()
    {
        driver.chord({kWalkControlL}, pin_digit);
        driver.sync();
        std::optional<test::ShownWindow> pin;
        ASSERT_TRUE(wait_until([&] { return (pin = pin_window()).has_value(); }, kWalkStepMs))
            << log_text().toStdString();
        driver.move_to(pin->geometry.center().x(), pin->geometry.center().y());
        driver.button(1, true);
        driver.button(1, false);
        driver.sync();
        ASSERT_TRUE(wait_until([&] { return test::holds_focus(driver.connection(), pin->id); }, kWalkStepMs))
            << "the pin does not take the keyboard";
    }
};

TEST_F(CopyAfterCloseProcess, TheCopyABurstEndsOnIsRecordedAfterAWindowClosedAsWithoutOne)
{
    Copier copier;
    struct Case {
        const char* what;
        std::function<void()> open; // empty: no window before the burst
    };
    const std::array<Case, 3> cases = {{
        {"the history window",
         [this] {
             ASSERT_NO_FATAL_FAILURE(open_history());
             // Escape closes it once it holds the keyboard.
             ASSERT_TRUE(wait_until([&] { return in_front(QStringLiteral("Clipboard History")); }, kWalkStepMs))
                 << "the history window is not in front";
         }},
        {"a pin", [this] { ASSERT_NO_FATAL_FAILURE(open_pin()); }},
        {"no window", {}},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A few rounds each: the loss depended on when the burst began.
        for (int round = 0; round < 3; ++round) {
            const QByteArray name = QByteArray(c.what) + " " + QByteArray::number(round);
            ASSERT_NO_FATAL_FAILURE(burst(copier, name + " before"));
            if (c.open) {
                ASSERT_NO_FATAL_FAILURE(c.open());
                driver.tap(kCloseKey);
                driver.sync();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            const QByteArray last = burst(copier, name);
            EXPECT_TRUE(recorded(last)) << "\"" << last.toStdString() << "\" was not recorded";
        }
    }
}

} // namespace
} // namespace velqa
