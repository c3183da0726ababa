// Text pins of long texts, on the offscreen platform with a 1920 x 1080 screen, each text in a
// process of its own: a 5 MB log (78,252 lines) and a 50 MB text of wrapped paragraphs. For each:
// the time from asking for the pin to its first rows drawn, the peak resident memory, the GUI
// thread's longest gap while the page is laid out, zoomed by wheel steps and scrolled (wheel
// notches, End and Home), and whether a copy of the pin is the pinned text byte for byte. With
// --clipboard, on the desktop of $DISPLAY: 50 MB and 200 MB on the clipboard (xclip's copy), each
// read back by xclip (the bare transfer), read by the pin's clipboard reader, and pinned with the
// hotkey's road (read, laid out, shown; or refused past the bound), with the GUI thread's longest
// gap and whether the pin's copy is the text.
#include "bench/support/loop_watch.h"
#include "bench/support/self_process.h"
#include "clipboard/clipboard_pin_read.h"
#include "clipboard/system_clipboard_pin.h"
#include "pin/content/pin_text_content.h"
#include "pin/content/text_pin_content.h"
#include "pin/content/text_pin_jobs.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "platform/base/process_memory.h"
#include "platform/integration.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/toast.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace {

using velqa::PinManager;
using velqa::PinWindow;
using velqa::TextPinContent;
using velqa::bench::LoopWatch;
using velqa::bench::run_until;

double mib(std::uint64_t bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// A service log as users copy one: some 5 MB in 78,252 lines.
QString service_log()
{
    QString text;
    text.reserve(5'100'000);
    for (int i = 0; i < 78252; ++i)
        text += QStringLiteral("2026-12-31 06:%1:%2.%3 INFO  worker-%4 step %5 wrote %6\n")
                    .arg((i / 60000) % 60, 2, 10, QLatin1Char('0'))
                    .arg((i / 1000) % 60, 2, 10, QLatin1Char('0'))
                    .arg(i % 1000, 3, 10, QLatin1Char('0'))
                    .arg(i % 8)
                    .arg(i)
                    .arg(i * 7919 % 100000);
    return text;
}

// 50 MB of prose: paragraphs of some 400 characters that wrap over several lines each.
QString long_prose()
{
    static const char* const words[] = {"pinned", "window", "text", "scroll", "history", "record", "layout",
                                        "screen", "page",   "line", "copy",   "zoom",    "view",   "rows"};
    QString text;
    text.reserve(50'100'000);
    quint32 state = 2166136261u;
    while (text.size() < 50'000'000) {
        for (int length = 0; length < 400;) {
            state = state * 1664525u + 1013904223u;
            const QLatin1StringView word(words[(state >> 8) % 14]);
            text += word;
            text += QLatin1Char(' ');
            length += int(word.size()) + 1;
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// Lines as a long listing or data dump has them: some 90 bytes each, numbered, so that no two are
// alike; 500,000 of them are some 45 MB.
QString numbered_lines(int count)
{
    QString text;
    text.reserve(qsizetype(count) * 92);
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1 | record %2 of the export, field values alpha beta gamma delta epsilon zeta\n")
                    .arg(i, 7, 10, QLatin1Char('0'))
                    .arg(i * 7919 % 1000003, 7, 10, QLatin1Char('0'));
    return text;
}

// The pin's own peak: what the process reached, until its copy was on the clipboard, above what it
// held before the pin (the text), against the text's size as the pin holds it (UTF-16).
void print_pin_peak(std::uint64_t before, std::uint64_t peak, const QString& text)
{
    const double above = peak > before ? mib(peak - before) : 0;
    const double utf16 = mib(std::uint64_t(text.size()) * 2);
    std::printf("  pin's peak above the rest %.0f MiB = %.2f x the text's UTF-16 size (%.0f MiB)\n", above,
                above / utf16, utf16);
}

// A first pin of a short text, so that what the process loads once for its first window and
// page (styles, fonts) is not counted as the long text's.
void warm_up()
{
    std::unique_ptr<velqa::PinTextContent> made;
    velqa::start_text_content_job(QStringLiteral("warm up"), QString(), false, qApp,
                                  [&](std::unique_ptr<velqa::PinTextContent> c) { made = std::move(c); });
    run_until([&] { return made != nullptr; }, 30000);
    if (made)
        PinManager::instance()->create_text_pin(std::move(made), QPoint(40, 40), nullptr);
    run_until([] { return false; }, 300);
    PinManager::instance()->close_all();
    run_until([] { return PinManager::instance()->live_pins().isEmpty(); }, 10000);
}

void measure(const QString& name, const QString& text)
{
    warm_up();
    const std::uint64_t before = velqa::platform::resident_set_bytes();
    PinWindow* pin = nullptr;
    std::unique_ptr<velqa::PinTextContent> made;
    double pinning_gap = 0;
    double pin_step = 0;
    QElapsedTimer clock;
    clock.start();
    {
        LoopWatch watch;
        velqa::start_text_content_job(text, QString(), false, qApp,
                                      [&](std::unique_ptr<velqa::PinTextContent> c) { made = std::move(c); });
        run_until([&] { return made != nullptr; }, 600000);
        QElapsedTimer step;
        step.start();
        if (made)
            pin = PinManager::instance()->create_text_pin(std::move(made), QPoint(500, 40), nullptr);
        pin_step = step.nsecsElapsed() / 1e6;
        TextPinContent* page = pin ? pin->context().content->text_page() : nullptr;
        run_until([&] { return page && page->drawn_band() != nullptr; });
        pinning_gap = watch.longest_ms();
    }
    const double to_pin = clock.elapsed();
    TextPinContent* page = pin ? pin->context().content->text_page() : nullptr;
    if (!page || !page->drawn_band()) {
        std::printf("text pin of %s: no pin\n", qPrintable(name));
        return;
    }
    const auto settled = [&] {
        const velqa::TextPageBand* band = page->drawn_band();
        const QSize pixels = page->drawn_pixels();
        return band && pixels.width() == qRound(pin->width() * pin->devicePixelRatioF()) &&
               band->top <= page->scroll_position() &&
               band->top + band->rows >= page->scroll_position() + pin->context().base_size.height() - 1;
    };

    double zoom_gap = 0;
    double zoom_step = 0;
    {
        LoopWatch watch;
        for (const int direction : {120, 120, 120, 120, -120, -120, -120, -120, -120, -120}) {
            QElapsedTimer step;
            step.start();
            pin->apply_wheel_action(QStringLiteral("zoom"), direction);
            zoom_step = std::max(zoom_step, step.nsecsElapsed() / 1e6);
            run_until(settled, 30000);
        }
        pin->reset_size();
        run_until(settled, 30000);
        zoom_gap = watch.longest_ms();
    }

    double scroll_gap = 0;
    double scroll_step = 0;
    QSize largest_drawn;
    {
        LoopWatch watch;
        const QPointF inside(pin->width() / 2.0, pin->height() / 2.0);
        const auto timed = [&](QEvent* event) {
            QElapsedTimer step;
            step.start();
            QApplication::sendEvent(pin, event);
            scroll_step = std::max(scroll_step, step.nsecsElapsed() / 1e6);
            QCoreApplication::processEvents();
            largest_drawn = largest_drawn.expandedTo(page->drawn_pixels());
        };
        for (int i = 0; i < 300; ++i) {
            QWheelEvent wheel(inside, pin->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            timed(&wheel);
        }
        run_until(settled, 30000);
        for (const Qt::Key key : {Qt::Key_End, Qt::Key_Home, Qt::Key_End}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            timed(&press);
            run_until(settled, 30000);
        }
        scroll_gap = watch.longest_ms();
    }

    QGuiApplication::clipboard()->clear();
    page->copy_plain_text();
    run_until([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 30000);
    // Before the comparison's own copies of the text.
    const std::uint64_t pin_peak = velqa::platform::peak_resident_set_bytes();
    const bool identical = QGuiApplication::clipboard()->text().toUtf8() == text.toUtf8();

    const velqa::PinTextContent* content = pin->context().content->text();
    std::printf(
        "text pin of %s (%.1f MB, %lld lines, page %dx%d): time to pin %.0f ms | peak RSS %.0f MiB "
        "(%.0f MiB before the pin, the text held) | GUI longest gap: pinning %.1f ms (making the window %.1f ms), "
        "zooming %.1f ms "
        "(longest step %.1f ms), scrolling %.1f ms (longest step %.1f ms) | largest rows drawn %dx%d | "
        "copy byte-identical %s\n",
        qPrintable(name), text.toUtf8().size() / 1e6, static_cast<long long>(text.count(QLatin1Char('\n'))),
        content->page_size.width(), content->page_size.height(), to_pin,
        mib(velqa::platform::peak_resident_set_bytes()), mib(before), pinning_gap, pin_step, zoom_gap, zoom_step,
        scroll_gap, scroll_step, largest_drawn.width(), largest_drawn.height(), identical ? "yes" : "NO");
    print_pin_peak(before, pin_peak, text);
    PinManager::instance()->close_all();
    run_until([] { return PinManager::instance()->live_pins().isEmpty(); }, 10000);
}

// "lines<count>": that many numbered lines; 0 for any other name.
int numbered_line_count(const QString& name)
{
    const QLatin1StringView prefix("lines");
    return name.startsWith(prefix) ? name.mid(prefix.size()).toInt() : 0;
}

// The text on the clipboard as another program holds it: xclip, which reads all of it and then
// serves it from the background.
bool copy_with_xclip(const QByteArray& bytes)
{
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard")});
    if (!xclip.waitForStarted(5000))
        return false;
    for (qsizetype at = 0; at < bytes.size(); at += 1 << 20) {
        xclip.write(bytes.constData() + at, std::min<qsizetype>(1 << 20, bytes.size() - at));
        xclip.waitForBytesWritten(-1);
    }
    xclip.closeWriteChannel();
    return xclip.waitForFinished(-1) && xclip.exitCode() == 0;
}

// xclip reading the clipboard's text to nowhere: the transfer alone.
double bare_transfer_ms()
{
    QElapsedTimer clock;
    clock.start();
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-selection"), QStringLiteral("clipboard"),
                                          QStringLiteral("-o"), QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    xclip.waitForFinished(-1);
    return clock.elapsed();
}

// The shown text of the newest toast, the pin's outcome when it made no pin.
QString toast_text()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* toast = qobject_cast<velqa::Toast*>(widget); toast && toast->isVisible())
            return toast->shown_text();
    return {};
}

void measure_clipboard(qsizetype bytes)
{
    QTemporaryDir home;
    QSettings store(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    velqa::ToolSettingsManager* settings = velqa::ToolSettingsManager::instance(&store);
    settings->set_value(QStringLiteral("clipboard_enabled"), false);
    const QByteArray text = [bytes] {
        QByteArray prose = long_prose().toUtf8();
        while (prose.size() < bytes)
            prose += prose.left(bytes - prose.size());
        prose.truncate(bytes);
        return prose;
    }();
    if (!copy_with_xclip(text)) {
        std::printf("text pin from the clipboard: xclip could not take the clipboard\n");
        return;
    }
    const double bare = bare_transfer_ms();

    // The reader alone, as the pin runs it.
    double read_ms = 0;
    double read_gap = 0;
    QString read_outcome = QStringLiteral("nothing");
    {
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        velqa::clipboard::ClipboardPinRead read(velqa::platform::integration().clipboard(), {false, true, false});
        std::optional<velqa::clipboard::ClipboardPinOffer> offer;
        QObject::connect(&read, &velqa::clipboard::ClipboardPinRead::finished,
                         [&](const velqa::clipboard::ClipboardPinOffer& o) { offer = o; });
        run_until([&] { return offer.has_value(); }, 600000);
        read_ms = clock.elapsed();
        read_gap = watch.longest_ms();
        if (offer && offer->kind == velqa::clipboard::ClipboardPinOffer::Text)
            read_outcome =
                offer->text.toUtf8() == text ? QStringLiteral("the whole text") : QStringLiteral("NOT the text");
        else if (offer && offer->kind == velqa::clipboard::ClipboardPinOffer::TextTooLarge)
            read_outcome = QStringLiteral("a refusal");
    }

    warm_up();
    const std::uint64_t before = velqa::platform::resident_set_bytes();
    double to_end = 0;
    double pin_gap = 0;
    PinWindow* pin = nullptr;
    QString told;
    {
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        velqa::clipboard::SystemClipboardPin::start_or_cancel(QPoint(500, 40));
        run_until(
            [&] {
                const QList<PinWindow*> pins = PinManager::instance()->live_pins();
                pin = pins.isEmpty() ? nullptr : pins.front();
                TextPinContent* page = pin ? pin->context().content->text_page() : nullptr;
                return (page && page->drawn_band() != nullptr) || !velqa::clipboard::SystemClipboardPin::running();
            },
            900000);
        to_end = clock.elapsed();
        pin_gap = watch.longest_ms();
        told = toast_text();
    }
    TextPinContent* page = pin ? pin->context().content->text_page() : nullptr;
    QString outcome = QStringLiteral("no pin, \"%1\"").arg(told);
    if (page) {
        QGuiApplication::clipboard()->clear();
        page->copy_plain_text();
        run_until([] { return !QGuiApplication::clipboard()->text().isEmpty(); }, 60000);
        outcome = QGuiApplication::clipboard()->text().toUtf8() == text ? QStringLiteral("pinned, copy byte-identical")
                                                                        : QStringLiteral("pinned, copy DIFFERS");
    }
    std::printf("text pin from the clipboard (%.1f MB): bare transfer (xclip -o) %.0f ms | the pin's read %.0f ms, "
                "%s (GUI longest gap %.1f ms) | hotkey to its outcome %.0f ms (GUI longest gap %.1f ms): %s | "
                "peak RSS %.0f MiB (%.0f MiB before the pin)\n",
                text.size() / 1e6, bare, read_ms, qPrintable(read_outcome), read_gap, to_end, pin_gap,
                qPrintable(outcome), mib(velqa::platform::peak_resident_set_bytes()), mib(before));
    std::fflush(stdout);
    PinManager::instance()->close_all();
    run_until([] { return PinManager::instance()->live_pins().isEmpty(); }, 10000);
}

const char* const SCREEN_SWITCH = "--screen";
const char SCREEN[] = R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1080,
    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--clipboard-megabytes") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        measure_clipboard(qsizetype(std::atoll(argv[2])) * 1'000'000);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--clipboard") == 0) {
        QCoreApplication app(argc, argv);
        // Each size in a process of its own, beside its own xclip.
        for (const char* megabytes : {"50", "200"}) {
            const QByteArray figures =
                velqa::bench::run_self({QStringLiteral("--clipboard-megabytes"), QString::fromLatin1(megabytes)});
            if (figures.isEmpty())
                std::printf("text pin from the clipboard of %s MB: the measuring process failed\n", megabytes);
            std::fwrite(figures.constData(), 1, static_cast<std::size_t>(figures.size()), stdout);
        }
        return 0;
    }
    velqa::bench::choose_offscreen_platform(argc, argv, SCREEN_SWITCH);
    QApplication app(argc, argv);
    const QStringList arguments = velqa::bench::arguments_past_screen(SCREEN_SWITCH);
    if (arguments.size() == 3 && arguments[1] == QLatin1String("--text")) {
        if (arguments[2] == QLatin1String("log"))
            measure(QStringLiteral("a 5 MB log"), service_log());
        else if (arguments[2] == QLatin1String("prose"))
            measure(QStringLiteral("a 50 MB text"), long_prose());
        else if (const int lines = numbered_line_count(arguments[2]); lines > 0)
            measure(QStringLiteral("%1 numbered lines").arg(lines), numbered_lines(lines));
        else {
            std::printf("text pins: --text takes log, prose or lines<count>, not %s\n", qPrintable(arguments[2]));
            return 2;
        }
        return 0;
    }
    if (arguments.size() > 1) {
        std::printf(
            "text pins: unknown arguments; run without any, with --text log|prose|lines<count> or --clipboard\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString screen = dir.filePath(QStringLiteral("screen.json"));
    QFile file(screen);
    if (!file.open(QIODevice::WriteOnly) || file.write(SCREEN) != qint64(sizeof SCREEN - 1)) {
        std::printf("text pins: the screen's description could not be written\n");
        return 1;
    }
    file.close();
    // Each text in a process of its own, so that one's peak is not the other's.
    for (const char* text : {"log", "prose", "lines2000", "lines60000", "lines500000"}) {
        const QByteArray figures = velqa::bench::run_self(
            {QString::fromLatin1(SCREEN_SWITCH), screen, QStringLiteral("--text"), QString::fromLatin1(text)});
        if (figures.isEmpty())
            std::printf("text pin of %s: the measuring process failed\n", text);
        std::fwrite(figures.constData(), 1, static_cast<std::size_t>(figures.size()), stdout);
    }
    return 0;
}
