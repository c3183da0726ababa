// In-place translation walked through the running program: a region holding a line of text taken
// with the capture hotkey, the editor's translate key pressed with a service on loopback that holds
// its answer, and the wait given up by the strip's Cancel or by pressing translate again. The
// answer then sent is never drawn, as the screen's pixels over the text show, and nothing is logged
// as an error; translating once more draws the translation. The translation hotkey's popup is
// walked the same way with its own Cancel.
#include "tests/app/held_translation_service.h"
#include "tests/app/ping_probe.h"
#include "tests/app/resident_walk.h"
#include "tests/support/painted.h"
#include "tests/support/x11_windows.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QLabel>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace velqa {
namespace {

using test::kWalkControlL;
using test::kWalkShiftL;
using test::kWalkStepMs;
using test::wait_until;

// A Latin-1 character's keysym is its code.
constexpr std::uint32_t kKey1 = '1';
constexpr std::uint32_t kKeyC = 'c';
constexpr std::uint32_t kKey4 = '4';

// The text on the desktop, the region the capture drags over it, and the inside of its words.
const QRect kTextWindow(100, 100, 640, 200);
const QPoint kDragFrom(110, 110);
const QPoint kDragTo(730, 290);
const QRect kWords(140, 150, 520, 100);

// How many pixels of two pictures of one area differ clearly.
qsizetype differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
    if (a.size() != b.size())
        return qsizetype(std::max(a.size(), b.size()));
    qsizetype count = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const int dr = std::abs(int(a[i] >> 16 & 0xff) - int(b[i] >> 16 & 0xff));
        const int dg = std::abs(int(a[i] >> 8 & 0xff) - int(b[i] >> 8 & 0xff));
        const int db = std::abs(int(a[i] & 0xff) - int(b[i] & 0xff));
        count += std::max({dr, dg, db}) > 48 ? 1 : 0;
    }
    return count;
}

class InPlaceTranslationProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        ASSERT_NE(service.port(), 0);
        {
            QSettings stored(sandbox.path() + QStringLiteral("/roaming/Velqa/settings.ini"), QSettings::IniFormat);
            stored.setValue(QStringLiteral("translation/screenshot_mode"), QStringLiteral("overlay"));
            stored.setValue(QStringLiteral("translation/active_provider"), QStringLiteral("custom_llm"));
            stored.setValue(QStringLiteral("translation/providers/custom_llm/base_url"),
                            QStringLiteral("http://127.0.0.1:%1/v1").arg(service.port()));
            stored.setValue(QStringLiteral("translation/providers/custom_llm/model"), QStringLiteral("local-model"));
            stored.setValue(QStringLiteral("app/smart_selection_mode"), QStringLiteral("off"));
            stored.setValue(QStringLiteral("app/translation_hotkey"), QStringLiteral("ctrl+4"));
        }
        // A line of large black words on white, where the capture takes it.
        text.setText(QStringLiteral("Hello world"));
        text.setAlignment(Qt::AlignCenter);
        text.setStyleSheet(QStringLiteral("background: white; color: black;"));
        QFont font = text.font();
        font.setPixelSize(72);
        text.setFont(font);
        text.setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        text.setGeometry(kTextWindow);
        text.show();
        ASSERT_TRUE(test::wait_presented(&text));
        words = test::root_pixels(driver.connection(), kWords);
        ASSERT_FALSE(words.empty());
        ASSERT_NO_FATAL_FAILURE(start_resident());
        ASSERT_TRUE(log_text().contains(QStringLiteral("Global hotkey registered: screenshot slot 1 = ctrl+1")));
        log_from = log_text().size();
    }

    // Ctrl+1 and a drag over the text: the editor covers the desktop and holds the keyboard.
    void open_editor()
    {
        driver.chord({kWalkControlL}, kKey1);
        ASSERT_TRUE(wait_until(
            [&] {
                for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
                    if (window.geometry.contains(kTextWindow) && test::holds_focus(driver.connection(), window.id)) {
                        editor = window.id;
                        return true;
                    }
                return false;
            },
            kWalkStepMs))
            << log_text().toStdString();
        driver.move_to(kDragFrom.x(), kDragFrom.y());
        driver.button(1, true);
        driver.move_to((kDragFrom.x() + kDragTo.x()) / 2, (kDragFrom.y() + kDragTo.y()) / 2);
        driver.move_to(kDragTo.x(), kDragTo.y());
        driver.button(1, false);
        driver.sync();
    }

    // The editor's translate key, until the service holds the request it sent.
    void translate_and_wait_for_request()
    {
        const int before = service.asked();
        driver.chord({kWalkShiftL}, kKeyC);
        ASSERT_TRUE(wait_until([&] { return service.asked() > before && service.waiting() > 0; }, 60000))
            << "no request reached the service\n"
            << log_text().mid(log_from).toStdString();
    }

    // The program's event loop has gone round after everything that reached it so far: a few pings
    // of the editor answered one after another.
    void settled()
    {
        test::PingProbe probe;
        ASSERT_TRUE(probe.ok());
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(probe.answer_ms(editor, kWalkStepMs).has_value());
    }

    qsizetype changed_words() { return differing(test::root_pixels(driver.connection(), kWords), words); }

    bool cancel_shown() const { return bool(test::shown_control(pid(), QStringLiteral("push button"), "Cancel")); }

    test::HeldService service;
    QLabel text;
    std::vector<std::uint32_t> words;
    xcb_window_t editor = 0;
    qsizetype log_from = 0;
};

TEST_F(InPlaceTranslationProcess, AWaitGivenUpIsNeverDrawnAndTheNextTranslationIs)
{
    ASSERT_NO_FATAL_FAILURE(open_editor());
    struct Case {
        const char* name;
        std::function<void()> give_up;
    };
    const Case cases[] = {
        {"the strip's Cancel",
         [&] { ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Cancel"))); }},
        {"translate pressed again", [&] { driver.chord({kWalkShiftL}, kKeyC); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(translate_and_wait_for_request());
        ASSERT_NO_FATAL_FAILURE(wait_shown(QStringLiteral("push button"), QStringLiteral("Cancel")));
        c.give_up();
        EXPECT_TRUE(wait_until([&] { return !cancel_shown(); }, kWalkStepMs)) << "the wait's Cancel stays shown";
        // The answer arrives after the wait was given up, and is taken in.
        service.release();
        ASSERT_TRUE(wait_until([&] { return service.quiet(); }, kWalkStepMs));
        ASSERT_NO_FATAL_FAILURE(settled());
        EXPECT_LT(changed_words(), qsizetype(words.size() / 100)) << "the given-up answer was drawn";
        EXPECT_FALSE(log_text().mid(log_from).contains(QStringLiteral("In-place translation done")));
    }

    // Translating once more draws the translation over the words.
    ASSERT_NO_FATAL_FAILURE(translate_and_wait_for_request());
    service.release();
    EXPECT_TRUE(wait_until(
        [&] { return log_text().mid(log_from).contains(QStringLiteral("In-place translation done")); }, kWalkStepMs))
        << log_text().mid(log_from).toStdString();
    EXPECT_TRUE(wait_until([&] { return changed_words() > qsizetype(words.size() / 20); }, kWalkStepMs))
        << "the translation is not drawn over the words";
    EXPECT_FALSE(log_text().mid(log_from).contains(QStringLiteral("[ERROR]")))
        << log_text().mid(log_from).toStdString();
}

// The translation hotkey with nothing selected opens its popup for typing; the typed text's wait is
// given up by the popup's Cancel, and the answer then sent never reaches the popup's pixels; the
// typing goes on in the text after the click, and what it adds is translated and shown.
TEST_F(InPlaceTranslationProcess, ThePopupsCancelledWaitIsNeverShown)
{
    ASSERT_TRUE(log_text().contains(QStringLiteral("Global hotkey registered: translation slot 1 = ctrl+4")));
    const std::vector<test::ShownWindow> before = test::shown_windows_of(driver.connection(), pid());
    driver.chord({kWalkControlL}, kKey4);
    std::optional<test::ShownWindow> popup;
    ASSERT_TRUE(wait_until(
        [&] {
            for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
                if (std::none_of(before.begin(), before.end(), [&](const auto& w) { return w.id == window.id; }) &&
                    test::holds_focus(driver.connection(), window.id))
                    popup = window;
            return popup.has_value();
        },
        kWalkStepMs))
        << log_text().mid(log_from).toStdString();
    editor = popup->id;
    const auto type = [&](const QString& text) {
        const int asked = service.asked();
        test::walk_run_text(QStringLiteral("xdotool"),
                            {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text});
        ASSERT_TRUE(wait_until([&] { return service.asked() > asked && service.waiting() > 0; }, 60000))
            << "no request reached the service\n"
            << log_text().mid(log_from).toStdString();
    };
    // The popup's window as the server shows it now; none once it has gone.
    const auto shown_popup = [&] {
        std::optional<test::ShownWindow> now;
        for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
            if (window.id == popup->id)
                now = window;
        return now;
    };

    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral("Hello world")));
    ASSERT_NO_FATAL_FAILURE(click_control(QStringLiteral("push button"), QStringLiteral("Cancel")));
    ASSERT_TRUE(wait_until([&] { return !cancel_shown(); }, kWalkStepMs)) << "the wait's Cancel stays shown";
    ASSERT_NO_FATAL_FAILURE(settled());
    const std::optional<test::ShownWindow> given_up = shown_popup();
    ASSERT_TRUE(given_up.has_value()) << "Cancel closed the popup";
    const std::vector<std::uint32_t> pixels = test::root_pixels(driver.connection(), given_up->geometry);
    service.release();
    ASSERT_TRUE(wait_until([&] { return service.quiet(); }, kWalkStepMs));
    ASSERT_NO_FATAL_FAILURE(settled());
    const std::optional<test::ShownWindow> after = shown_popup();
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(after->geometry, given_up->geometry) << "the popup changed its size for the given-up answer";
    // A caret's blink at most.
    EXPECT_LT(differing(test::root_pixels(driver.connection(), after->geometry), pixels), qsizetype(200))
        << "the given-up answer is shown";

    ASSERT_NO_FATAL_FAILURE(type(QStringLiteral(" again")));
    service.release();
    EXPECT_TRUE(wait_until(
        [&] {
            const std::optional<test::ShownWindow> now = shown_popup();
            return now && (now->geometry != given_up->geometry ||
                           differing(test::root_pixels(driver.connection(), now->geometry), pixels) > 2000);
        },
        kWalkStepMs))
        << "the translation is not shown";
    EXPECT_FALSE(log_text().mid(log_from).contains(QStringLiteral("[ERROR]")))
        << log_text().mid(log_from).toStdString();
}

} // namespace
} // namespace velqa
