// The clipboard pinned with the real hotkey in a running resident, the copies made by an owner of
// the test's own: a long text sent slowly in parts is read while the history window still opens
// with its hotkey, then pinned whole and copied back the same; the hotkey pressed again cancels a
// read; a text past the pin's bound and a picture past the decoder's are refused with their size;
// a copy that offers its text with LF and CR LF under different targets, as GTK programs do, is
// pinned with the text the history recorded; with the copying program gone, the picture copied
// last is pinned, not a text copied after it, and the pin says so; without a picture in the
// history nothing is pinned, and the log and the note say so.
#include "tests/app/resident_walk.h"
#include "tests/support/clipboard_owner.h"
#include "tests/support/png_bytes.h"
#include "tests/support/x11_windows.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDeadlineTimer>
#include <QImage>
#include <QRegularExpression>
#include <QtEndian>

#include <array>
#include <functional>
#include <future>

namespace velqa {
namespace {

using test::ClipboardOwner;
using test::kWalkControlL;
using test::kWalkStepMs;
using test::wait_until;

constexpr std::uint32_t kPinKeyC = 0x63;
// The pin's bound on a text from the clipboard.
constexpr qsizetype kBoundBytes = qsizetype(64) << 20;

// Lines of a log, some bytes of them.
QByteArray log_lines(qsizetype bytes, const char* line_end = "\n")
{
    QByteArray text;
    text.reserve(bytes + 64);
    for (int i = 0; text.size() < bytes; ++i)
        text += "2026-12-31 line " + QByteArray::number(i) + " of the copied log, step " +
                QByteArray::number(i * 7919 % 100000) + line_end;
    return text;
}

std::uint32_t crc32(const QByteArray& bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= std::uint8_t(c);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray png_chunk(const QByteArray& type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian(std::uint32_t(data.size()), chunk.data());
    const QByteArray body = type + data;
    QByteArray crc(4, '\0');
    qToBigEndian(crc32(body), crc.data());
    return chunk + body + crc;
}

// The start of a PNG file of width x height pixels, what a reader learns its size from, up to its
// first pixel data.
QByteArray png_header(std::uint32_t width, std::uint32_t height)
{
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 8; // bits per sample
    header[9] = 6; // RGBA
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + png_chunk("IHDR", header) +
           png_chunk("IDAT", QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + png_chunk("IEND", {});
}

// Waits for done while the owner answers the readers without a pause: a look at the program's
// windows (its accessibility tree, the server's window list) takes its time, and a reader gives
// up on an owner that keeps it waiting, so each look runs on a thread of its own meanwhile.
bool serve_until(ClipboardOwner& owner, const std::function<bool()>& done, int limit_ms)
{
    const QDeadlineTimer deadline(limit_ms);
    while (true) {
        std::future<bool> look = std::async(std::launch::async, done);
        while (look.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready)
            owner.serve();
        if (look.get())
            return true;
        if (deadline.hasExpired())
            return false;
        owner.serve();
    }
}

class ClipboardPinProcess : public ::testing::Test, public test::ResidentWalk {
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(driver.ok());
        ASSERT_NO_FATAL_FAILURE(start_with_pin_hotkey());
    }

    void press_pin()
    {
        driver.chord({kWalkControlL}, pin_digit);
        driver.sync();
    }

    std::optional<test::ShownWindow> pin_window()
    {
        for (const test::ShownWindow& window : test::shown_windows_of(driver.connection(), pid()))
            if (window.title == QLatin1String("velqa pin"))
                return window;
        return std::nullopt;
    }

    // The owner's copy, once the history has recorded it; the owner answers meanwhile.
    void offer_recorded(ClipboardOwner& owner)
    {
        ASSERT_TRUE(owner.owns());
        const qsizetype recorded = log_text().count(QStringLiteral("New content: ID="));
        ASSERT_TRUE(serve_until(
            owner, [&] { return log_text().count(QStringLiteral("New content: ID=")) > recorded; }, 60000))
            << log_text().toStdString();
    }

    bool note_shown(const QString& text) const { return bool(test::shown_control(pid(), {}, text)); }

    // What Ctrl+C on the pin puts on the clipboard under target. With the test's own copy on the
    // clipboard, owner, it is read once the program took the clipboard from it: nobody serves the
    // owner meanwhile, and a reader asking it would wait for good.
    QByteArray copied_back(const test::ShownWindow& pin, const QString& target = QStringLiteral("UTF8_STRING"),
                           ClipboardOwner* owner = nullptr)
    {
        if (!test::holds_focus(driver.connection(), pin.id)) {
            driver.move_to(pin.geometry.center().x(), pin.geometry.center().y());
            driver.button(1, true);
            driver.button(1, false);
            driver.sync();
            EXPECT_TRUE(wait_until([&] { return test::holds_focus(driver.connection(), pin.id); }, kWalkStepMs))
                << "the pin does not take the keyboard";
        }
        const QByteArray before = owner ? QByteArray() : test::read_clipboard(target, 60000);
        driver.chord({kWalkControlL}, kPinKeyC);
        driver.sync();
        if (owner) {
            EXPECT_TRUE(wait_until(
                [&] {
                    owner->serve();
                    return !owner->owns();
                },
                60000))
                << "the pin did not take the clipboard\n"
                << log_text().toStdString();
        }
        // An empty answer is the program still handing its copy to the server that keeps it: the
        // clipboard is asked again.
        QByteArray copied;
        wait_until(
            [&] {
                copied = test::read_clipboard(target, 60000);
                return !copied.isEmpty() && (owner || copied != before);
            },
            60000);
        return copied;
    }
};

TEST_F(ClipboardPinProcess, ALongTextSentInPartsIsReadWhileTheWindowsAnswerAndPinnedWhole)
{
    const QByteArray text = log_lines(qsizetype(6) << 20);
    ClipboardOwner owner(text);
    owner.send_in_parts(128 << 10);
    ASSERT_NO_FATAL_FAILURE(offer_recorded(owner));

    // The owner sends a part each 150 ms, so that the read takes several seconds.
    owner.pace(std::chrono::milliseconds(150));
    const int parts_before = owner.parts_sent();
    press_pin();
    ASSERT_TRUE(serve_until(
        owner, [&] { return owner.parts_sent() > parts_before + 2; }, kWalkStepMs))
        << "the pin did not start reading the clipboard";
    // The history opens with its hotkey in the middle of the read.
    driver.chord({kWalkControlL}, clipboard_digit);
    driver.sync();
    ASSERT_TRUE(serve_until(
        owner, [&] { return history_shown() || !owner.sending(); }, kWalkStepMs));
    EXPECT_TRUE(owner.sending()) << "the history window opened only after the clipboard was read";

    owner.pace(std::chrono::milliseconds(0));
    std::optional<test::ShownWindow> pin;
    ASSERT_TRUE(serve_until(
        owner, [&] { return (pin = pin_window()).has_value(); }, 120000))
        << log_text().toStdString();
    EXPECT_TRUE(wait_until(
        [&] { return log_text().contains(QStringLiteral("Pinned the text on the system clipboard")); }, kWalkStepMs));
    const QByteArray copied = copied_back(*pin, QStringLiteral("UTF8_STRING"), &owner);
    EXPECT_EQ(copied.size(), text.size()) << log_text().toStdString();
    EXPECT_TRUE(copied == text) << "the pin's copy differs from the text copied";
}

TEST_F(ClipboardPinProcess, TheHotkeyPressedAgainCancelsTheRead)
{
    ClipboardOwner owner(log_lines(qsizetype(4) << 20));
    owner.send_in_parts(64 << 10);
    ASSERT_NO_FATAL_FAILURE(offer_recorded(owner));
    owner.pace(std::chrono::milliseconds(200));
    const int parts_before = owner.parts_sent();
    press_pin();
    ASSERT_TRUE(serve_until(
        owner, [&] { return owner.parts_sent() > parts_before + 1; }, kWalkStepMs));
    press_pin();
    ASSERT_TRUE(serve_until(
        owner, [&] { return log_text().contains(QStringLiteral("Pinning the clipboard cancelled")); }, kWalkStepMs))
        << log_text().toStdString();
    EXPECT_TRUE(serve_until(
        owner, [&] { return note_shown(QStringLiteral("Pinning the clipboard was cancelled")); }, kWalkStepMs));
    // The read is over: the owner is not asked for more, and no pin comes.
    const int parts_then = owner.parts_sent();
    serve_until(
        owner, [&] { return false; }, 3000);
    EXPECT_LE(owner.parts_sent(), parts_then + 1);
    EXPECT_FALSE(pin_window().has_value());
}

TEST_F(ClipboardPinProcess, TooLargeATextOrPictureIsRefusedWithItsSize)
{
    struct Case {
        const char* what;
        ClipboardOwner::Targets targets;
        QString message;
    };
    const std::array<Case, 2> cases = {{
        {"a text past the bound",
         {{"UTF8_STRING", QByteArray(kBoundBytes + (qsizetype(4) << 20), 'x')}},
         QStringLiteral("Text too large to pin: 68.00 MiB (at most 64.00 MiB)")},
        {"a picture of 30000 x 30000 pixels",
         {{"image/png", png_header(30000, 30000)}},
         QStringLiteral("Picture too large to pin: 30000 × 30000 (at most 134 MP)")},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClipboardOwner owner(c.targets);
        ASSERT_TRUE(owner.owns());
        // The history may record it or not; the pin is asked once the listener let it be.
        serve_until(
            owner, [&] { return false; }, 1000);
        press_pin();
        EXPECT_TRUE(serve_until(
            owner, [&] { return note_shown(c.message); }, kWalkStepMs))
            << log_text().toStdString();
        EXPECT_FALSE(pin_window().has_value());
        EXPECT_FALSE(test::shown_control(pid(), {}, QStringLiteral("Nothing on the clipboard to pin")));
    }
}

// GTK programs offer the text under UTF8_STRING with LF line ends and under text/plain with
// CR LF; the history records the first, and the pin takes the same.
TEST_F(ClipboardPinProcess, ATextOfferedWithTwoLineEndsIsPinnedAsTheHistoryRecordedIt)
{
    const QByteArray lf = log_lines(qsizetype(1) << 20);
    const QByteArray crlf = log_lines(qsizetype(1) << 20, "\r\n");
    ClipboardOwner owner(ClipboardOwner::Targets{
        {"UTF8_STRING", lf}, {"TEXT", lf}, {"STRING", lf}, {"text/plain;charset=utf-8", crlf}, {"text/plain", crlf}});
    ASSERT_NO_FATAL_FAILURE(offer_recorded(owner));
    press_pin();
    std::optional<test::ShownWindow> pin;
    ASSERT_TRUE(serve_until(
        owner, [&] { return (pin = pin_window()).has_value(); }, 60000))
        << log_text().toStdString();
    const QByteArray copied = copied_back(*pin, QStringLiteral("UTF8_STRING"), &owner);
    EXPECT_EQ(copied.count('\r'), 0);
    EXPECT_TRUE(copied == lf) << copied.size() << " bytes copied back of " << lf.size();
    // The copy back is the recorded text again: its row is refreshed, not a second one added.
    wait_until([] { return false; }, 2000);
    EXPECT_EQ(history_query(QStringLiteral("SELECT COUNT(*) FROM clipboard WHERE content LIKE '2026-12-31 line 0 %'")),
              QStringLiteral("1"));
}

TEST_F(ClipboardPinProcess, AnEmptyClipboardPinsThePictureCopiedLastAndSaysSo)
{
    // Teal, orange, then teal again: the history's newest row is teal, first stored before orange.
    const QByteArray teal = test::png_of(QColor(0, 128, 128), QSize(64, 48));
    const QByteArray orange = test::png_of(QColor(255, 140, 0), QSize(64, 48));
    for (const QByteArray& png : {teal, orange, teal}) {
        ClipboardOwner owner(ClipboardOwner::Targets{{"image/png", png}});
        ASSERT_NO_FATAL_FAILURE(offer_recorded(owner));
        // A second apart, so that the copies' times tell them apart.
        wait_until([] { return false; }, 1100);
    }
    // The last owner has gone: nobody holds the clipboard.
    ASSERT_TRUE(wait_until([] { return test::read_clipboard(QStringLiteral("TARGETS"), 5000).isEmpty(); }));
    press_pin();
    std::optional<test::ShownWindow> pin;
    ASSERT_TRUE(wait_until([&] { return (pin = pin_window()).has_value(); }, kWalkStepMs)) << log_text().toStdString();
    EXPECT_TRUE(wait_until(
        [&] { return note_shown(QStringLiteral("Clipboard empty: pinned the newest history picture")); }, kWalkStepMs));
    const QImage pinned = QImage::fromData(copied_back(*pin, QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(pinned.isNull());
    EXPECT_EQ(QColor(pinned.pixel(pinned.width() / 2, pinned.height() / 2)), QColor(0, 128, 128));
}

// With the copying program gone, the fallback is the history's newest picture, not the text copied
// after it; a history without pictures pins nothing, and the log and the note say so.
TEST_F(ClipboardPinProcess, AnEmptyClipboardFallsBackToThePictureNotToATextCopiedAfterIt)
{
    {
        ClipboardOwner picture(
            ClipboardOwner::Targets{{"image/png", test::png_of(QColor(0, 128, 128), QSize(64, 48))}});
        ASSERT_NO_FATAL_FAILURE(offer_recorded(picture));
    }
    {
        ClipboardOwner words(QByteArray("the text copied after the picture"));
        ASSERT_NO_FATAL_FAILURE(offer_recorded(words));
    }
    ASSERT_TRUE(wait_until([] { return test::read_clipboard(QStringLiteral("TARGETS"), 5000).isEmpty(); }));
    press_pin();
    std::optional<test::ShownWindow> pin;
    ASSERT_TRUE(wait_until([&] { return (pin = pin_window()).has_value(); }, kWalkStepMs)) << log_text().toStdString();
    EXPECT_TRUE(wait_until(
        [&] { return note_shown(QStringLiteral("Clipboard empty: pinned the newest history picture")); }, kWalkStepMs));
    const QImage pinned = QImage::fromData(copied_back(*pin, QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(pinned.isNull()) << "the pin is not a picture";
    EXPECT_EQ(QColor(pinned.pixel(pinned.width() / 2, pinned.height() / 2)), QColor(0, 128, 128));
}

TEST_F(ClipboardPinProcess, AnEmptyClipboardAndAHistoryWithoutPicturesPinNothingAndSaySo)
{
    {
        ClipboardOwner words(QByteArray("a text and no picture in the history"));
        ASSERT_NO_FATAL_FAILURE(offer_recorded(words));
    }
    ASSERT_TRUE(wait_until([] { return test::read_clipboard(QStringLiteral("TARGETS"), 5000).isEmpty(); }));
    press_pin();
    EXPECT_TRUE(wait_until(
        [&] { return log_text().contains(QStringLiteral("No image on the clipboard or in the history, pin skipped")); },
        kWalkStepMs))
        << log_text().toStdString();
    EXPECT_TRUE(wait_until([&] { return note_shown(QStringLiteral("Nothing on the clipboard to pin")); }, kWalkStepMs));
    EXPECT_FALSE(pin_window().has_value()) << "the text of the history was pinned";
}

} // namespace
} // namespace velqa
