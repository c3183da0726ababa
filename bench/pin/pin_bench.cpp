// Pins under load, on the offscreen platform:
// - a 3840 x 2160 pin zoomed by wheel steps: the GUI thread's time per step and the time until
//   the background arrives at the shown size, beside a peer that scales smoothly on the GUI
//   thread and the floor of a fast (unfiltered) scale; target 16 ms a step;
// - resident memory per pin beside the image's own size (its pixels are held once per pin) and
//   beside the floor of a bare translucent window of the same size (its surface alone);
// - 50 pins open: resident memory beside the same floor, and saving them all beside plain
//   QImage::save of the same images one after the other (the floor), with the longest time the
//   GUI thread went without turning its event loop meanwhile.
#include "bench/support/loop_watch.h"
#include "bench/support/self_process.h"
#include "canvas/canvas_scene.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "clipboard/system_clipboard_pin.h"
#include "pin/content/packed_image.h"
#include "pin/content/pin_content.h"
#include "pin/output/pin_save_all.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "platform/base/process_memory.h"
#include "settings/tool_settings_manager.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using velqa::PinManager;
using velqa::PinWindow;

QImage noise(QSize size, int seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    quint32 state = 2166136261u ^ static_cast<quint32>(seed);
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = qRgb(state >> 24, (state >> 16) & 0xff, (x + y) & 0xff);
        }
    }
    return image;
}

// What pins mostly hold: a screenshot of a window, flat panels and lines of text, each pin's
// text its own.
QImage screen_like(QSize size, int seed)
{
    static const char* const words[] = {"capture", "window", "settings", "history", "monitor", "region",
                                        "toolbar", "export", "folder",   "preview", "select",  "layout"};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xf3, 0xf3, 0xf3));
    QPainter painter(&image);
    painter.fillRect(QRect(0, 0, size.width(), 32), QColor(0x2b, 0x57, 0x9a));
    painter.fillRect(QRect(0, 32, 220, size.height() - 32), QColor(0xe6, 0xe6, 0xe6));
    quint32 state = 2166136261u ^ static_cast<quint32>(seed);
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    painter.setPen(Qt::white);
    painter.drawText(QPoint(12, 21), QStringLiteral("Document %1").arg(seed));
    painter.setPen(QColor(0x20, 0x20, 0x20));
    for (int y = 60; y < size.height() - 20; y += 28)
        painter.drawText(QPoint(16, y), QString::fromLatin1(words[next() % 12]));
    for (int y = 60; y < size.height() - 20; y += 20) {
        QString line;
        while (line.size() < 90)
            line += QString::fromLatin1(words[next() % 12]) + QLatin1Char(' ');
        painter.drawText(QPoint(240, y), line);
    }
    painter.fillRect(QRect(size.width() - 200, size.height() - 56, 170, 36), QColor(0x00, 0x78, 0xd4));
    return image;
}

enum class Content { screen, noise };

QImage picture(Content content, QSize size, int seed)
{
    return content == Content::screen ? screen_like(size, seed) : noise(size, seed);
}

const char* content_name(Content content)
{
    return content == Content::screen ? "screen content" : "noise";
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

double mib(std::uint64_t bytes)
{
    return bytes / 1048576.0;
}

void wheel(PinWindow* pin, int delta)
{
    const QPointF local(10, 10);
    QWheelEvent event(local, pin->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pin, &event);
}

bool wait_for(const std::function<bool()>& done, int limit_ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limit_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

std::uint64_t settled_resident()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    velqa::platform::release_free_heap();
    return velqa::platform::resident_set_bytes();
}

// The resident memory that count bare windows of size add once shown and painted: what any
// window of that size costs before it holds an image; with_images keeps one image of that size
// beside each window too, the least a window showing its own pixels holds.
double surface_floor_mib(QSize size, int count, bool with_images = false)
{
    std::vector<QImage> images;
    const std::uint64_t before = settled_resident();
    std::vector<std::unique_ptr<QWidget>> windows;
    for (int i = 0; i < count; ++i) {
        auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
        window->setAutoFillBackground(true); // painted, so that its surface is made
        window->setGeometry(QRect(QPoint(i * 10, i * 10), size));
        window->show();
        window->repaint();
        windows.push_back(std::move(window));
        if (with_images)
            images.push_back(noise(size, i));
    }
    const std::uint64_t shown = settled_resident();
    windows.clear();
    return mib(shown - std::min(shown, before));
}

// Waits until every pin is left alone long enough to hold its pixels packed only.
bool wait_packed(const QList<PinWindow*>& pins)
{
    return wait_for(
        [&] {
            return std::all_of(pins.begin(), pins.end(),
                               [](PinWindow* pin) { return pin->context().content->pixels_packed(); });
        },
        60000);
}

// The GUI thread's time for a whole repaint of a pin left alone: its pixels unpacked (and scaled
// again when it is shown smaller) before the paint itself.
double repaint_after_rest(PinWindow* pin)
{
    QElapsedTimer timer;
    timer.start();
    pin->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// What a repaint after the pin was left alone pays first: unpacking its pixels.
void unpack_figures()
{
    for (const QSize size : {QSize(1280, 720), QSize(3840, 2160)}) {
        const QImage image = noise(size, 3);
        QElapsedTimer timer;
        timer.start();
        const velqa::PackedImage packed = velqa::PackedImage::pack(image);
        const double pack_ms = timer.nsecsElapsed() / 1e6;
        std::vector<double> unpack_ms;
        bool exact = true;
        for (int i = 0; i < 9; ++i) {
            timer.start();
            const QImage back = packed.unpack();
            unpack_ms.push_back(timer.nsecsElapsed() / 1e6);
            exact = exact && back == image;
        }
        std::printf("packed pixels %dx%d: pack (background thread) %.1f ms | unpack at a repaint median %.1f ms | "
                    "packed %.1f of %.1f MiB | exact %s | a frame 16.7 ms\n",
                    size.width(), size.height(), pack_ms, median(unpack_ms), mib(packed.packed_bytes()),
                    mib(static_cast<std::uint64_t>(image.sizeInBytes())), exact ? "yes" : "NO");
    }
}

void zoom_figures()
{
    const QSize size(3840, 2160);
    PinWindow* pin = nullptr;
    const std::uint64_t before = settled_resident();
    {
        // The caller's image goes once the pin is made: what stays is the pin's own.
        const QImage made = noise(size, 1);
        pin = PinManager::instance()->create_pin(made, QPoint(0, 0), nullptr);
        pin->repaint();
    }
    const std::uint64_t in_use = settled_resident();
    wait_packed({pin});
    const std::uint64_t with_pin = settled_resident();
    const QSize rest_size_4k = pin->size();
    const double rest_repaint_4k = repaint_after_rest(pin);
    const QImage image = noise(size, 1);

    std::vector<double> step_ms;
    std::vector<double> shown_ms;
    QElapsedTimer timer;
    for (int i = 0; i < 16; ++i) {
        const int delta = i < 8 ? -120 : 120;
        timer.start();
        wheel(pin, delta);
        step_ms.push_back(timer.nsecsElapsed() / 1e6);
        const QSize wanted = pin->size();
        wait_for(
            [&] {
                const QSize shown = pin->context().canvas->scene()->background_item()->shown_size();
                // Past the image's size the view scales the image itself.
                return shown == wanted || (wanted.width() >= size.width() && shown == size);
            },
            10000);
        shown_ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::vector<double> peer_ms;
    std::vector<double> floor_ms;
    for (int i = 1; i <= 8; ++i) {
        const QSize size(3840 * (10 - i) / 10, 2160 * (10 - i) / 10);
        timer.start();
        const QImage smooth = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        peer_ms.push_back(timer.nsecsElapsed() / 1e6);
        timer.start();
        const QImage fast = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        floor_ms.push_back(timer.nsecsElapsed() / 1e6);
    }
    const double image_mib = mib(static_cast<std::uint64_t>(image.sizeInBytes()));
    std::printf("4K wheel zoom: GUI thread per step (velqa) median %.2f ms | background at shown size %.1f ms | "
                "smooth scale on the GUI thread (peer) %.1f ms | fast scale (floor) %.1f ms | target 16 ms\n",
                median(step_ms), median(shown_ms), median(peer_ms), median(floor_ms));
    pin->close_pin();
    settled_resident();
    std::printf("4K pin memory: pin left alone (velqa) +%.1f MiB resident, +%.1f MiB while in use | its image %.1f "
                "MiB | bare window of its size (floor) +%.1f MiB\n",
                mib(with_pin - std::min(with_pin, before)), mib(in_use - std::min(in_use, before)), image_mib,
                surface_floor_mib(size, 1));
    std::printf("4K pin shown at %dx%d, first repaint after it was left alone (unpack, scale, paint) %.1f ms | a "
                "frame 16.7 ms\n",
                rest_size_4k.width(), rest_size_4k.height(), rest_repaint_4k);
}

// floor_mib, held_mib: the bare windows' figures, measured in a process of their own.
void many_pins(Content content, double floor_mib, double held_mib)
{
    const QSize size(1280, 720);
    // Left alone: the pointer away from every pin, as when the user has gone back to work. A pin
    // under the pointer shows its buttons and toolbar, which is a pin in use.
    QCursor::setPos(QPoint(3800, 2100));
    // The pictures are drawn in this process: the fonts and glyph caches that drawing their text
    // loads are the picture maker's, so one picture is drawn before the first measurement.
    picture(content, size, 50);
    const std::uint64_t before = settled_resident();
    QList<PinWindow*> pins;
    for (int i = 0; i < 50; ++i) {
        pins.append(PinManager::instance()->create_pin(picture(content, size, i), QPoint(i * 10, i * 10), nullptr));
        pins.back()->repaint();
    }
    const std::uint64_t in_use = settled_resident();
    // Left alone, as pins mostly are: each holds its pixels packed beside its window's surface.
    const bool packed = wait_packed(pins);
    const std::uint64_t opened = settled_resident();
    const QSize rest_size = pins.front()->size();
    const double rest_repaint = repaint_after_rest(pins.front());
    QTemporaryDir dir;
    QElapsedTimer timer;
    timer.start();
    // The tray's save: it returns at once and the GUI thread turns its event loop meanwhile. A
    // timer every few milliseconds measures how late the loop comes back, what a user would feel
    // as a stall; the loop sleeps in between, so that the encoders have the cores.
    velqa::PinSaveAll* job = PinManager::instance()->start_save_all(dir.filePath("all"), "bench");
    int saved = 0;
    int failed = 0;
    QEventLoop loop;
    QObject::connect(job, &velqa::PinSaveAll::finished, &loop, [&](int s, int f) {
        saved = s;
        failed = f;
        loop.quit();
    });
    constexpr int tick_ms = 4;
    double longest_turn_ms = 0;
    QElapsedTimer turn;
    turn.start();
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest_turn_ms = std::max(longest_turn_ms, turn.nsecsElapsed() / 1e6 - tick_ms);
        turn.start();
    });
    ticker.start(tick_ms);
    loop.exec();
    ticker.stop();
    const double save_ms = timer.nsecsElapsed() / 1e6;
    PinManager::instance()->close_all();
    settled_resident();
    std::vector<QImage> images;
    for (int i = 0; i < 50; ++i)
        images.push_back(picture(content, size, i));
    QDir().mkpath(dir.filePath("floor"));
    timer.start();
    for (std::size_t i = 0; i < images.size(); ++i)
        images[i].save(dir.filePath(QStringLiteral("floor/%1.png").arg(i)), "PNG");
    const double floor_ms = timer.nsecsElapsed() / 1e6;
    std::printf("50 pins of 1280x720, %s (3.5 MiB of pixels each, 175.8 MiB in all): pins (velqa) +%.1f MiB "
                "resident%s, +%.1f MiB while in use | 50 bare windows of that size (floor) +%.1f MiB | 50 bare windows "
                "each beside its image +%.1f MiB\n",
                content_name(content), mib(opened - std::min(opened, before)), packed ? "" : " (NOT all packed)",
                mib(in_use - std::min(in_use, before)), floor_mib, held_mib);
    std::printf("1280x720 pin of %s shown at %dx%d, first repaint after it was left alone %.1f ms | a frame 16.7 ms\n",
                content_name(content), rest_size.width(), rest_size.height(), rest_repaint);
    std::printf("save all 50 of %s (velqa) %.0f ms, %d saved, %d failed, GUI thread longest busy %.0f ms | "
                "QImage::save of the same images (floor) %.0f ms\n",
                content_name(content), save_ms, saved, failed, longest_turn_ms, floor_ms);
}

// Sees the first paint of a window.
class FirstPaint : public QObject {
  public:
    bool painted = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        painted = painted || event->type() == QEvent::Paint;
        return false;
    }
};

// An 8000 x 8000 picture pinned from the clipboard on the desktop of $DISPLAY, the picture put there
// by xclip: the hotkey's road to the pin's first paint and the GUI thread's longest gap, beside
// xclip reading the PNG back (the bare transfer).
void clipboard_large_pin_figures()
{
    QImageReader::setAllocationLimit(512);
    QTemporaryDir home;
    QSettings store(home.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    velqa::ToolSettingsManager::instance(&store)->set_value(QStringLiteral("clipboard_enabled"), false);
    const QString file = home.filePath(QStringLiteral("large.png"));
    if (!screen_like(QSize(8000, 8000), 7).save(file)) {
        std::printf("an 8000 x 8000 pin from the clipboard: the picture could not be written\n");
        return;
    }
    const QStringList selection = {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-t"),
                                   QStringLiteral("image/png")};
    if (QProcess::execute(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-i"), file}) != 0) {
        std::printf("an 8000 x 8000 pin from the clipboard: xclip could not take the clipboard\n");
        return;
    }
    QElapsedTimer bare_clock;
    bare_clock.start();
    QProcess bare;
    bare.setStandardOutputFile(QProcess::nullDevice());
    bare.start(QStringLiteral("xclip"), selection + QStringList{QStringLiteral("-o")});
    bare.waitForFinished(-1);
    const double bare_ms = bare_clock.elapsed();

    // The road through Qt's clipboard on the GUI thread: its PNG read and decoded there, then pinned.
    const auto first_paint = [](const std::function<void()>& start, double& gap) {
        velqa::bench::LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        start();
        FirstPaint paint;
        PinWindow* pin = nullptr;
        wait_for(
            [&] {
                if (!pin && !PinManager::instance()->live_pins().isEmpty()) {
                    pin = PinManager::instance()->live_pins().front();
                    pin->installEventFilter(&paint);
                    for (QWidget* child : pin->findChildren<QWidget*>())
                        child->installEventFilter(&paint);
                }
                return paint.painted || (!pin && !velqa::clipboard::SystemClipboardPin::running());
            },
            120000);
        gap = watch.longest_ms();
        const double ms = paint.painted ? double(clock.elapsed()) : -1.0;
        PinManager::instance()->close_all();
        wait_for([] { return PinManager::instance()->live_pins().isEmpty(); }, 10000);
        return ms;
    };
    double qt_gap = 0;
    const double qt_ms = first_paint(
        [] {
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            const QImage image = mime ? QImage::fromData(mime->data(QStringLiteral("image/png")), "PNG") : QImage();
            if (!image.isNull())
                PinManager::instance()->create_image_pin(image, {}, QPoint(0, 0), nullptr);
        },
        qt_gap);
    double gap = 0;
    const double ms = first_paint([] { velqa::clipboard::SystemClipboardPin::start_or_cancel(QPoint(100, 100)); }, gap);
    std::printf("an 8000 x 8000 pin from the clipboard: bare transfer (xclip -o) %.0f ms | read and decoded on the "
                "GUI thread through Qt's clipboard: first paint after %.0f ms, GUI longest gap %.1f ms | the hotkey's "
                "road: first paint after %.0f ms, GUI longest gap %.1f ms | peak RSS %.0f MiB\n",
                bare_ms, qt_ms, qt_gap, ms, gap, mib(velqa::platform::peak_resident_set_bytes()));
    PinManager::instance()->close_all();
}

// An 8000 x 8000 picture pinned as the clipboard's road pins one (the picture decoded): the GUI
// thread's time in making the pin, and the time until its window's first paint.
void large_pin_figures()
{
    // The program's decoding limit, which lets a picture of this size be decoded.
    QImageReader::setAllocationLimit(512);
    const QImage image = screen_like(QSize(8000, 8000), 7);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
    }
    QElapsedTimer decode_clock;
    decode_clock.start();
    const QImage decoded = QImage::fromData(png, "PNG");
    const double decode_ms = decode_clock.nsecsElapsed() / 1e6;
    QElapsedTimer clock;
    clock.start();
    PinWindow* pin = PinManager::instance()->create_image_pin(image, {}, QPoint(0, 0), nullptr);
    const double made = clock.nsecsElapsed() / 1e6;
    FirstPaint paint;
    pin->installEventFilter(&paint);
    for (QWidget* child : pin->findChildren<QWidget*>())
        child->installEventFilter(&paint);
    wait_for([&] { return paint.painted; }, 60000);
    const double shown = clock.nsecsElapsed() / 1e6;
    std::printf("an 8000 x 8000 pin: decoding its PNG (%.1f MB) %.0f ms (%s) | making it %.0f ms on the GUI "
                "thread, its first paint after %.0f ms | peak RSS %.0f MiB\n",
                png.size() / 1e6, decode_ms, decoded.isNull() ? "failed" : "decoded", made, shown,
                mib(velqa::platform::peak_resident_set_bytes()));
    PinManager::instance()->close_all();
}

} // namespace

// The screen the many-pins figures run on: large enough that a 1280 x 720 pin opens at its own
// size, as its bare windows do; the offscreen platform's own screen is 800 x 600.
const char* const LARGE_SCREEN_SWITCH = "--large-screen";
const char LARGE_SCREEN[] = R"({"screens": [{"name": "large", "x": 0, "y": 0, "width": 3840, "height": 2160,
    "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--clipboard-large-pin") == 0) {
        qputenv("QT_QPA_PLATFORM", "xcb");
        QApplication app(argc, argv);
        clipboard_large_pin_figures();
        return 0;
    }
    // A measuring process names the screen's description first: the platform reads it when the
    // application is made.
    velqa::bench::choose_offscreen_platform(argc, argv, LARGE_SCREEN_SWITCH);
    QApplication app(argc, argv);
    const QStringList arguments = velqa::bench::arguments_past_screen(LARGE_SCREEN_SWITCH);
    // The 50 pins and their bare windows each in a process of their own: memory that one figure
    // freed and the allocator kept would otherwise hide part of the next one's growth.
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--bare-windows")) {
        std::printf("%.3f %.3f\n", surface_floor_mib(QSize(1280, 720), 50),
                    surface_floor_mib(QSize(1280, 720), 50, true));
        return 0;
    }
    if (arguments.size() == 2 && arguments[1] == QLatin1String("--large-pin")) {
        large_pin_figures();
        return 0;
    }
    if (arguments.size() == 5 && arguments[1] == QLatin1String("--many-pins")) {
        const Content content = arguments[2] == QLatin1String("noise") ? Content::noise : Content::screen;
        many_pins(content, arguments[3].toDouble(), arguments[4].toDouble());
        return 0;
    }
    zoom_figures();
    QTemporaryDir dir;
    const QString screen = dir.filePath(QStringLiteral("large-screen.json"));
    QFile file(screen);
    if (!file.open(QIODevice::WriteOnly) || file.write(LARGE_SCREEN) != qint64(sizeof LARGE_SCREEN - 1)) {
        std::printf("50 pins: the screen's description could not be written\n");
        return 1;
    }
    file.close();
    const QStringList large = {QString::fromLatin1(LARGE_SCREEN_SWITCH), screen};
    const QList<QByteArray> floors =
        velqa::bench::run_self(large + QStringList{QStringLiteral("--bare-windows")}).simplified().split(' ');
    // Screen content first, what pins mostly hold; noise, which packs worst, after it.
    for (const char* content : {"screen", "noise"}) {
        const QByteArray pins =
            floors.size() == 2
                ? velqa::bench::run_self(large +
                                         QStringList{QStringLiteral("--many-pins"), QString::fromLatin1(content),
                                                     QString::fromLatin1(floors[0]), QString::fromLatin1(floors[1])})
                : QByteArray();
        if (pins.isEmpty())
            std::printf("50 pins of %s: the measuring process failed\n", content);
        std::fwrite(pins.constData(), 1, static_cast<std::size_t>(pins.size()), stdout);
    }
    unpack_figures();
    return 0;
}
