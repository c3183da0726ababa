// The editor's companions on the test desktop, driven by the real pointer: smart selection
// proposes a real window's frame and the wheel walks out to the monitor, the countdown badge is
// not in the capture it counts down to, a quick-capture drag copies exactly the dragged pixels
// without the editor, a quick-capture code scan reads on the worker and shows on the GUI
// thread, a quick-capture translation hands its area on, and switching a monitor off ends an
// open session once.
#include "canvas/canvas_scene.h"
#include "canvas/selection_model.h"
#include "capture/capture_service.h"
#include "input/hub/input_hub.h"
#include "platform/clipboard.h"
#include "platform/input_hooks.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "save/image_delivery.h"
#include "screenshot/capture_hand_over.h"
#include "screenshot/quick_capture_controller.h"
#include "screenshot/quick_capture_host.h"
#include "screenshot/quick_capture_overlay.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/screenshot_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/painted.h"
#include "tests/support/placed.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "toolbar/toolbar.h"
#include "toolbar/watermark_input_dialog.h"
#include "ui/widget_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QMimeData>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <utility>

namespace velqa::test {
namespace {

// Drives the editor and the quick-capture controller with synthetic pointer and key input on a
// live X11 desktop and checks what reaches the screen, the clipboard or a recording hand-off. The
// pixel tests take a reference grab first and later compare the product's image with it. Input,
// painting and focus pass through the X server, the window manager and the compositor, so their
// effects are polled with wait_until instead of being read straight after the call. Order matters
// in the drags: the window is placed and painted, the pointer has arrived and the reference is
// taken before the button goes down.
constexpr std::uint32_t kControlL = 0xffe3;

// Both this and the other readers convert to RGB32 because QImage equality also compares the
// format; two images with equal pixels but different formats would count as unequal.
QImage grab(const QRect& rect, platform::ScreenGrabber::Wait wait = platform::ScreenGrabber::Wait::next_frame)
{
    CaptureService::flush_screen(wait);
    return CaptureService(QStringLiteral("mss")).capture_region(rect).convertToFormat(QImage::Format_RGB32);
}

// The area once the windows just shown have painted and the compositor has put their paints,
// and the going of those an earlier test left, on the screen: a window is exposed before it has
// drawn itself. Null when they never paint.
QImage presented_grab(const QRect& rect)
{
    // Callers assert that the result is not null, which tells a window that never painted apart
    // from one with wrong pixels.
    if (!wait_screen_presented(5000))
        return QImage();
    return grab(rect);
}

// The screen as another program reads it: the program's own grabs leave its capture-excluded
// windows out.
QImage screen_as_others_read_it(const QRect& rect)
{
    // A separate process does the reading. The crop argument is width x height + x + y: a 120 by
    // 120 area at (900, 480) becomes "120x120+900+480", and the picture comes back as PNG on
    // standard output.
    QProcess import;
    import.start(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                  QStringLiteral("%1x%2+%3+%4").arg(rect.width()).arg(rect.height()).arg(rect.x()).arg(rect.y()),
                  QStringLiteral("+repage"), QStringLiteral("png:-")});
    // waitForFinished() is also false when the program could not be started, so a missing tool, a
    // run longer than ten seconds and a failing exit code all end as a null image.
    if (!import.waitForFinished(10000) || import.exitCode() != 0)
        return {};
    return QImage::fromData(import.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

// A titled, framed window whose every pixel differs from its neighbours.
class PatternWindow : public QWidget {
  public:
    // The rectangle is the client area. A window manager's frame is added outside it, so
    // frameGeometry() becomes larger than this once the window is framed.
    explicit PatternWindow(const QRect& where)
    {
        setWindowTitle(QStringLiteral("Smart selection probe"));
        setGeometry(where);
    }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Colours are set per 4 by 4 block from the block's corner: the one at (88, 52) gets red
        // 264 % 256 = 8, green 260 % 256 = 4 and blue 192. A grab that is off by a single pixel
        // still differs, along the block edges.
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(x, y, 4, 4, QColor((x * 3) % 256, (y * 5) % 256, (x + 2 * y) % 256));
    }
};

// The settings store is borrowed from settings_store() and TearDown does not undo what a test
// wrote there, so SetUp sets the keys that a neighbouring test changes. A test that needs other
// values writes them before it opens the editor or starts a capture.
class SessionOnDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body but still run TearDown, where
        // deleting the null window pointer does nothing.
        ASSERT_TRUE(input.ok());
        settings = settings_store();
        settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
        settings->set_value(QStringLiteral("smart_selection"), false);
        settings->set_value(QStringLiteral("capture_include_cursor"), false);
        // The same engine name as in grab(), so the program's captures and the reference images
        // are read the same way. The setting is static and outlasts the fixture, hence the reset
        // in TearDown.
        CaptureService::set_engine_setting([] { return QStringLiteral("mss"); });
        desktop = virtual_desktop_geometry();
    }
    void TearDown() override
    {
        // A session that ended may have deleted its window already; the QPointer is null then and
        // the delete has no effect.
        delete window.data();
        CaptureService::set_engine_setting({});
    }

    void open_editor()
    {
        // The pointer is stored before the wait, so TearDown removes the window even if it never
        // gets exposed. The spy is attached before events are handled again, so an early end of
        // the session is counted too.
        window = new ScreenshotWindow(settings, {}, std::nullopt);
        ended = std::make_unique<QSignalSpy>(window.data(), &ScreenshotWindow::session_ended);
        ASSERT_TRUE(wait_until([&] { return window->isVisible() && window->window()->windowHandle()->isExposed(); }));
    }

    // Returns once Qt itself reports the pointer at p, since the motion has to come back from the
    // X server first. The match is exact, so p must be a point the pointer can reach, in desktop
    // coordinates.
    void move(QPoint p)
    {
        input.move_to(p.x(), p.y());
        input.sync();
        ASSERT_TRUE(wait_until([&] { return QCursor::pos() == p; }, 3000));
    }

    X11Driver input;
    ToolSettingsManager* settings = nullptr;
    QRect desktop;
    // A guarded pointer, because the window can go away on its own when the session ends; the
    // monitor test checks for exactly that.
    QPointer<ScreenshotWindow> window;
    std::unique_ptr<QSignalSpy> ended;
};

TEST_F(SessionOnDesktop, SmartSelectionProposesTheWindowFrameAndTheWheelWalksOut)
{
    PatternWindow probe(QRect(desktop.left() + 300, desktop.top() + 200, 420, 260));
    probe.show();
    // Until the window manager has added its decoration, frameGeometry() equals geometry().
    // Exposure alone can come earlier, and the frame read below would then be just the client
    // area.
    ASSERT_TRUE(wait_until([&] {
        return probe.windowHandle()->isExposed() && probe.frameGeometry() != probe.geometry();
    })) << "the window manager framed the window";
    ASSERT_TRUE(wait_placed(&probe)) << places_seen(&probe);
    const QRect frame = probe.frameGeometry();
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("element"));
    settings->set_value(QStringLiteral("smart_selection_animation"), false);
    // The pointer starts beside the centre so that the later move to the centre is a real motion
    // the open editor receives. The offset of (40, 30) still lies well inside the 420 by 260
    // window.
    move(frame.center() + QPoint(40, 30));
    open_editor();
    SelectionModel* model = window->scene()->selection_model();
    move(frame.center());
    // The innermost proposal: the window's frame, or a control inside it when the window
    // reports its controls.
    ASSERT_TRUE(wait_until([&] { return !model->rect().isEmpty() && QRectF(frame).contains(model->rect()); }, 5000))
        << "proposed " << model->rect().x() << "," << model->rect().y() << " " << model->rect().width() << "x"
        << model->rect().height();

    // Up walks out through the enclosing candidates to the monitor; down steps back in.
    const QRectF monitor(QGuiApplication::screenAt(frame.center())->geometry());
    // Holds each selection the wheel reached, innermost first. If the first proposal is the frame
    // and the next the monitor, the list ends as {frame, monitor} after one step.
    QList<QRectF> seen{model->rect()};
    for (int step = 0; step < 4 && seen.last() != monitor; ++step) {
        // X11 reports the wheel as buttons: 4 is up, 5 is down, and one press with its release is
        // one notch.
        input.button(4, true);
        input.button(4, false);
        input.sync();
        // Waiting for the change before the next notch gives each notch its own entry; several
        // notches in a row could skip a candidate.
        ASSERT_TRUE(wait_until([&] { return model->rect() != seen.last(); }, 5000));
        seen.append(model->rect());
    }
    EXPECT_TRUE(seen.contains(QRectF(frame))) << "the window's frame is one of the candidates";
    // Fatal on purpose: the first entry lies inside the frame, so ending at the monitor means
    // there are at least two entries, which the index seen.size() - 2 below relies on.
    ASSERT_EQ(seen.last(), monitor);
    input.button(5, true);
    input.button(5, false);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return model->rect() == seen[seen.size() - 2]; }, 5000));
    // Walking through candidates only changes the proposal; nothing was clicked, so the selection
    // must still be open.
    EXPECT_FALSE(model->is_confirmed());
}

TEST_F(SessionOnDesktop, CountdownBadgeIsNotInTheCaptureItCountsDownTo)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect geometry = screen->geometry();
    // A 120 by 120 square around the middle of the screen. On a 1920 by 1080 screen at the origin,
    // center() is (959, 539) and the square starts at (899, 479).
    const QRect badge_area(geometry.center() - QPoint(60, 60), QSize(120, 120));
    // Parks the pointer in the corner, outside the compared square.
    move(geometry.topLeft() + QPoint(5, 5));
    const QImage before = presented_grab(badge_area);
    ASSERT_FALSE(before.isNull());
    // A second reference through the other reader. The two are kept apart: this one is for seeing
    // that the badge appears, the program's own grab for seeing that it is left out.
    const QImage others_before = screen_as_others_read_it(badge_area);
    ASSERT_FALSE(others_before.isNull()) << "ImageMagick's import reads the screen";
    // The count runs from the construction on: the end is watched before any event is handled,
    // and the badge is looked for while it counts, however slowly the machine shows it.
    ScreenshotCountdown badge(screen, 2);
    // Null while the count runs; the wait below uses that as its sign that the countdown has not
    // finished.
    QImage at_finish;
    // A lambda connected without a context object is called directly inside the emission, so the
    // grab is taken at the moment the countdown reports its end and not one event loop turn later.
    QObject::connect(&badge, &ScreenshotCountdown::finished, [&] {
        // As the capture after a countdown does.
        at_finish = grab(badge_area);
    });
    bool shown = false;
    ASSERT_TRUE(wait_until(
        [&] {
            // Only differences seen before the finish count, so a change on the screen afterwards
            // cannot pass for the badge. Once it has been seen, the short circuit saves further
            // runs of the external reader.
            shown = shown || (at_finish.isNull() && screen_as_others_read_it(badge_area) != others_before);
            return !at_finish.isNull();
        },
        10000));
    EXPECT_TRUE(shown) << "the badge showed on the screen while it counted";
    EXPECT_EQ(at_finish, before);
}

// Plays the application for the controller: no capture is pending and no editor is open. Requests
// for an editor are counted and answered with null, and warning titles and paths of failed saves
// are kept for the tests. The settings come from the same call as the fixture's, so the controller
// sees what a test wrote.
class TestHost : public QuickCaptureHost {
  public:
    ToolSettingsManager* quick_capture_settings() override { return settings_store(); }
    bool capture_pending() const override { return false; }
    ScreenshotWindow* current_screenshot_window() const override { return nullptr; }
    ScreenshotWindow* open_quick_capture_editor(const QImage&, const QRectF&, std::shared_ptr<SystemCursor>) override
    {
        ++editors;
        return nullptr;
    }
    bool start_long_screenshot_on(const QRect&) override { return false; }
    void show_tray_warning(const QString& title, const QString&) override { warnings.append(title); }
    void report_failed_save(const QString& path, const QString&) override { failed_saves.append(path); }

    int editors = 0;
    QStringList warnings;
    QStringList failed_saves;
};

TEST_F(SessionOnDesktop, QuickCaptureTakesBindingsOnlyForActionsItCanFinish)
{
    struct Case {
        const char* action;
        bool enabled;
    };
    const Case cases[] = {{"ocr", true}, {"scan_code", true}, {"translate", true}};
    InputHub hub(platform::make_input_hooks());
    TestHost host;
    for (const Case& c : cases) {
        // All eight actions are emptied before one is bound. Pin has a default binding of its own,
        // win+dragleft, which could enable the controller without the action under test.
        for (const char* id : {"copy", "pin", "copy_pin", "ocr", "translate", "scan_code", "edit", "long_screenshot"})
            settings->set_value(QStringLiteral("quick_capture_") + id, QString());
        settings->set_value(QStringLiteral("quick_capture_") + c.action, QStringLiteral("ctrl+dragleft"));
        QuickCaptureController controller(nullptr, &host, &hub);
        controller.apply_bindings();
        EXPECT_EQ(controller.is_enabled(), c.enabled) << c.action;
        // Each round builds a new controller on the same hub, so the old one is shut down first;
        // the hub stops only after the last.
        controller.shutdown();
    }
    hub.stop();
}

TEST_F(SessionOnDesktop, QuickCaptureDragCopiesExactlyTheDraggedArea)
{
    PatternWindow pattern(QRect(desktop.left() + 200, desktop.top() + 150, 500, 350));
    // Without a frame, geometry() covers the whole window, so offsets from its top left corner
    // fall on the pattern and not on a title bar.
    pattern.setWindowFlag(Qt::FramelessWindowHint);
    pattern.show();
    ASSERT_TRUE(wait_placed(&pattern)) << places_seen(&pattern);
    for (const char* id : {"copy", "pin", "copy_pin", "ocr", "translate", "scan_code", "edit", "long_screenshot"})
        settings->set_value(QStringLiteral("quick_capture_") + id, QString());
    settings->set_value(QStringLiteral("quick_capture_copy"), QStringLiteral("ctrl+dragleft"));

    LogCapture log;
    InputHub hub(platform::make_input_hooks());
    TestHost host;
    QuickCaptureController controller(nullptr, &host, &hub);
    controller.apply_bindings();
    ASSERT_TRUE(controller.is_enabled());
    // The hooks may come up after apply_bindings() has returned. A press sent before they are in
    // place would not be seen as the start of a drag.
    ASSERT_TRUE(wait_until([&] { return hub.hooks_installed(); }));

    const QPoint from = pattern.geometry().topLeft() + QPoint(37, 41);
    const QPoint to = from + QPoint(183, 121);
    move(from);
    // Emptied first, so that an image left by an earlier copy cannot satisfy the wait below.
    QGuiApplication::clipboard()->clear();
    // A QRect built from two points includes both corners, hence the minus one: from x to x + 182
    // is 183 pixels, and 121 rows likewise. The grab is taken before the press, while no overlay
    // covers the pattern.
    const QImage expected = presented_grab(QRect(from, to - QPoint(1, 1)));
    ASSERT_FALSE(expected.isNull());
    // Control goes down before the button, because the binding is a left drag with Control held.
    input.key(kControlL, true);
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return controller.is_dragging(); }, 5000));
    for (int i = 1; i <= 6; ++i) {
        // Multiplying before dividing makes the last step land exactly on the end point: 183 * 6 /
        // 6 is 183. The first step is (30.5, 20.17), which QPoint rounds to (31, 20).
        const QPoint p = from + (to - from) * i / 6;
        input.move_to(p.x(), p.y());
        input.sync();
        wait_until([&] { return QCursor::pos() == p; }, 2000);
    }
    // The overlay has to be up before the button is released, so the drag is known to have been
    // taken as an area and not as a click.
    ASSERT_TRUE(wait_until([&] { return controller.overlay() && controller.overlay()->isVisible(); }, 5000));
    input.button(1, false);
    input.key(kControlL, false);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return !controller.is_dragging(); }, 5000));
    ASSERT_TRUE(wait_until(
        [&] {
            // A copy that names its saved file is served by the platform's owner, not Qt's.
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            const bool ours =
                QGuiApplication::clipboard()->ownsClipboard() || platform::integration().clipboard()->owns();
            // Both conditions are needed: the format shows that an image is there, the ownership
            // that it came from this process. mimeData() is checked for null before it is used.
            return ours && data && data->hasFormat("image/png");
        },
        10000))
        << "the copy reached the clipboard; log: " << log.text().toStdString();
    const QImage copied = test::read_clipboard_png();
    // The size is checked first and fatally, so a selection that is off by one reports its
    // dimensions and not just unequal images.
    ASSERT_EQ(copied.size(), QSize(183, 121));
    EXPECT_EQ(copied, expected) << "the copy is the dragged area of the desktop, pixel for pixel";
    EXPECT_EQ(host.editors, 0);
    EXPECT_TRUE(host.warnings.isEmpty());
    controller.shutdown();
    hub.stop();
}

// Takes code scans and text recognition; reads on the calling thread and records what it was
// given.
struct CodeScanHandOffs : CaptureHandOffs {
    bool accepts(HandOff kind) const override { return kind == HandOff::CodeScan || kind == HandOff::TextRecognition; }
    void recognize_text(const QImage& image, const QRect& region, bool copy_directly) override
    {
        recognized = image.convertToFormat(QImage::Format_RGB32);
        recognized_region = region;
        recognized_directly = copy_directly;
    }
    // Records nothing, since the scans of the test below arrive through code_reader(); closing at
    // once keeps a caller from waiting for its editor to be released.
    void scan_codes(const QImage&, bool, const std::function<void()>& close_editor) override { close_editor(); }
    void translate_image(const QImage&, const QVariantMap&) override {}
    void record_gif(const QRect&) override {}
    bool scroll_capture(const QRect&) override { return false; }
    CodeReader code_reader() const override
    {
        // Works in two stages: the outer function reads and the function it returns presents the
        // result. Both hold a pointer to this object, so it has to outlive any read still under
        // way. The image is captured by value and stays valid between the stages.
        return [this](const QImage& image, bool copy_single) -> std::function<void()> {
            read_on_gui_thread = QThread::currentThread() == qApp->thread();
            // Throws out of the reading stage, before a presenting function exists, so a failed
            // read must leave `presented` null.
            if (fail)
                throw std::invalid_argument("Maximum image width/height is 65535");
            return [this, image, copy_single] {
                presented_on_gui_thread = QThread::currentThread() == qApp->thread();
                presented = image.convertToFormat(QImage::Format_RGB32);
                presented_copy_single = copy_single;
            };
        };
    }

    // Written on the reading thread and checked on the GUI thread, hence atomic. It starts as true
    // so that a reader that never ran fails the check instead of passing it.
    mutable std::atomic<bool> read_on_gui_thread{true};
    std::atomic<bool> fail{false};
    QImage recognized;
    QRect recognized_region;
    bool recognized_directly = false;
    // The presenting stage is expected on the GUI thread, where the test also looks at these
    // fields. They are mutable because code_reader() is const and its functions see this object as
    // const.
    mutable bool presented_on_gui_thread = false;
    mutable QImage presented;
    mutable bool presented_copy_single = false;
};

TEST_F(SessionOnDesktop, QuickCaptureScanAndRecognitionReadTheRegionWithoutThePointer)
{
    PatternWindow pattern(QRect(desktop.left() + 200, desktop.top() + 150, 300, 200));
    pattern.setWindowFlag(Qt::FramelessWindowHint);
    pattern.show();
    ASSERT_TRUE(wait_placed(&pattern)) << places_seen(&pattern);
    settings->set_value(QStringLiteral("barcode_copy_single"), true);
    // The pointer never goes into what is read.
    settings->set_value(QStringLiteral("capture_include_cursor"), true);

    // Declared before the controller and therefore destroyed after it, because the reader
    // functions point into this object.
    CodeScanHandOffs hand_offs;
    set_capture_hand_offs(&hand_offs);
    InputHub hub(platform::make_input_hooks());
    TestHost host;
    QuickCaptureController controller(nullptr, &host, &hub);
    const QRect region(pattern.geometry().topLeft() + QPoint(20, 30), QSize(120, 90));
    // Puts the pointer in the middle of the region, where it would show if it were captured.
    move(region.center());
    const QImage expected = presented_grab(region);
    ASSERT_FALSE(expected.isNull());
    // Starts the action directly with an area, so neither bindings nor hooks are involved here.
    controller.capture_area(region, QStringLiteral("scan_code"));
    ASSERT_TRUE(wait_until([&] { return !hand_offs.presented.isNull(); }, 10000));
    EXPECT_FALSE(hand_offs.read_on_gui_thread);
    EXPECT_TRUE(hand_offs.presented_on_gui_thread);
    EXPECT_TRUE(hand_offs.presented_copy_single);
    EXPECT_EQ(hand_offs.presented, expected) << "the read image is the region, without the pointer";

    // A reader's error ends as the capture failure, not in the process.
    ASSERT_TRUE(wait_until([&] { return !controller.is_busy() && !controller.is_capturing(); }));
    // Cleared so that the check after the failing read cannot be met by the image from the first
    // scan.
    hand_offs.presented = QImage();
    hand_offs.fail = true;
    controller.capture_area(region, QStringLiteral("scan_code"));
    EXPECT_TRUE(wait_until([&] { return !host.warnings.isEmpty(); }, 10000));
    EXPECT_TRUE(hand_offs.presented.isNull());

    // Text recognition gets the region as it is on the screen, and the user's copy mode.
    ASSERT_TRUE(wait_until([&] { return !controller.is_busy() && !controller.is_capturing(); }));
    // The recorder starts with false, so seeing true afterwards proves that the setting was passed
    // on.
    settings->set_value(QStringLiteral("ocr_copy_directly"), true);
    controller.capture_area(region, QStringLiteral("ocr"));
    ASSERT_TRUE(wait_until([&] { return !hand_offs.recognized.isNull(); }, 10000));
    EXPECT_EQ(hand_offs.recognized, expected);
    EXPECT_EQ(hand_offs.recognized_region, region);
    EXPECT_TRUE(hand_offs.recognized_directly);
    // Unregistered while the recorder is still alive; nothing may be handed to it once the test
    // returns.
    set_capture_hand_offs(nullptr);
    controller.shutdown();
    hub.stop();
}

// Takes the translation hand-off only, and keeps what it was given.
class TranslationReceiver : public CaptureHandOffs {
  public:
    // Registers itself for its whole lifetime and clears the registration on destruction. Tests
    // declare it before the controller, so it is still there while the controller is being
    // destroyed.
    TranslationReceiver() { set_capture_hand_offs(this); }
    ~TranslationReceiver() override { set_capture_hand_offs(nullptr); }
    bool accepts(HandOff kind) const override { return kind == HandOff::ImageTranslation; }
    void recognize_text(const QImage&, const QRect&, bool) override {}
    void scan_codes(const QImage&, bool, const std::function<void()>& close_editor) override { close_editor(); }
    void translate_image(const QImage& image, const QVariantMap& options) override
    {
        images.push_back(image);
        target = options.value("target_lang").toString();
    }
    void record_gif(const QRect&) override {}
    bool scroll_capture(const QRect&) override { return false; }

    // A list and not a single image, so that a second hand-off for one drag would be noticed.
    QList<QImage> images;
    QString target;
};

TEST_F(SessionOnDesktop, QuickCaptureTranslateHandsTheDraggedAreaToTheTranslationWindow)
{
    PatternWindow pattern(QRect(desktop.left() + 200, desktop.top() + 150, 500, 350));
    pattern.setWindowFlag(Qt::FramelessWindowHint);
    pattern.show();
    ASSERT_TRUE(wait_placed(&pattern)) << places_seen(&pattern);
    for (const char* id : {"copy", "pin", "copy_pin", "ocr", "translate", "scan_code", "edit", "long_screenshot"})
        settings->set_value(QStringLiteral("quick_capture_") + id, QString());
    settings->set_value(QStringLiteral("quick_capture_translate"), QStringLiteral("ctrl+dragleft"));
    settings->set_value(QStringLiteral("translation_target_lang"), QStringLiteral("JA"));

    TranslationReceiver receiver;
    InputHub hub(platform::make_input_hooks());
    TestHost host;
    QuickCaptureController controller(nullptr, &host, &hub);
    controller.apply_bindings();
    ASSERT_TRUE(controller.is_enabled());
    ASSERT_TRUE(wait_until([&] { return hub.hooks_installed(); }));

    const QPoint from = pattern.geometry().topLeft() + QPoint(37, 41);
    const QPoint to = from + QPoint(160, 90);
    move(from);
    // Corners are inclusive, so this covers 160 by 90 pixels: the last column is from.x() + 159
    // and the end point itself stays outside.
    const QImage expected = presented_grab(QRect(from, to - QPoint(1, 1)));
    ASSERT_FALSE(expected.isNull());
    input.key(kControlL, true);
    input.button(1, true);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return controller.is_dragging(); }, 5000));
    // Four steps of (40, 22.5): the first lands at (40, 23) after rounding, the last exactly at
    // (160, 90).
    for (int i = 1; i <= 4; ++i) {
        const QPoint p = from + (to - from) * i / 4;
        input.move_to(p.x(), p.y());
        input.sync();
        wait_until([&] { return QCursor::pos() == p; }, 2000);
    }
    input.button(1, false);
    input.key(kControlL, false);
    input.sync();
    ASSERT_TRUE(wait_until([&] { return !receiver.images.isEmpty(); }, 10000));
    ASSERT_EQ(receiver.images.size(), 1);
    // The receiver keeps the image in whatever format it was handed over, so it is brought to the
    // reference's format before the comparison.
    EXPECT_EQ(receiver.images.first().convertToFormat(expected.format()), expected);
    EXPECT_EQ(receiver.target, "JA");
    EXPECT_EQ(host.editors, 0);
    controller.shutdown();
    hub.stop();
}

TEST_F(SessionOnDesktop, SwitchingAMonitorOffEndsTheSessionOnce)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2) << "the test desktop has two monitors";
    QScreen* second = nullptr;
    for (QScreen* screen : screens)
        if (screen != QGuiApplication::primaryScreen())
            second = screen;
    // Name and geometry are copied now, because Qt deletes the QScreen when its monitor goes away.
    // After that only the size of the `screens` list may be used, not its pointers.
    const QString output = second->name();
    const QRect place = second->geometry();
    open_editor();
    ASSERT_EQ(QProcess::execute("xrandr", {"--output", output, "--off"}), 0);
    // The outcome is stored and not asserted yet: a fatal failure at this point would leave the
    // test with the monitor still off for the tests that follow.
    const bool ended_once = wait_until([&] { return ended->count() >= 1; }, 10000);
    const int status = QProcess::execute("xrandr", {"--output", output, "--mode",
                                                    QStringLiteral("%1x%2").arg(place.width()).arg(place.height()),
                                                    "--pos", QStringLiteral("%1x%2").arg(place.x()).arg(place.y())});
    ASSERT_TRUE(ended_once) << "the session ends when a monitor goes away";
    ASSERT_EQ(status, 0) << "the monitor is back";
    // Qt learns of the returning monitor by an event, later than xrandr exits, so the screen count
    // is polled.
    ASSERT_TRUE(wait_until([&] { return QGuiApplication::screens().size() == screens.size(); }, 10000));
    // deleteLater() only posts an event. Delivering the pending deletions here makes the null
    // check below independent of when the event loop would have run them.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    // Counted again after the monitor has come back, so a second end caused by either change would
    // show.
    EXPECT_EQ(ended->count(), 1);
}

// A dialog of one colour, to be found on the screen.
class ColourDialog : public QDialog {
  public:
    explicit ColourDialog(QWidget* parent) : QDialog(parent) { resize(320, 200); }
    // Fully opaque, because pixel() on an RGB32 image returns 0xff as alpha and screen_shows()
    // compares the whole value.
    static constexpr QRgb kColour = 0xffe0119d;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kColour)); }
};

// What the screen shows, the window manager's stacking and the compositor included.
bool screen_shows(const QRect& area, QRgb colour)
{
    // Window 0 stands for the whole screen, so anything lying over the area is part of the
    // picture.
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != colour)
                return false;
    // A failed grab has no rows, so the loops find no mismatch; without this test an empty picture
    // would count as showing the colour.
    return !shown.isNull();
}

TEST_F(SessionOnDesktop, TheEditorsDialogsShowAboveItAndGiveTheKeyboardBackWhenTheyClose)
{
    move(desktop.topLeft() + QPoint(40, 40));
    open_editor();
    ASSERT_TRUE(wait_until([&] { return QGuiApplication::focusWindow() == window->window()->windowHandle(); }, 5000));
    // A dialog the editor owns, and one without a parent that only names the editor as its
    // owner (as the colour and file dialogs of the system do).
    for (const bool parented : {true, false}) {
        SCOPED_TRACE(parented ? "a child dialog" : "an owned dialog");
        auto* dialog = new ColourDialog(parented ? window.data() : nullptr);
        // The dialog deletes itself when it closes. The guarded pointer below is how the test sees
        // that, as the raw one must not be used afterwards.
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<ColourDialog> alive = dialog;
        if (!parented) {
            // winId() forces the native window into being; before that windowHandle() is null. The
            // owner is set before the dialog opens, so the window manager knows it from the first
            // mapping.
            dialog->winId();
            dialog->windowHandle()->setTransientParent(window->window()->windowHandle());
        }
        dialog->setWindowModality(Qt::WindowModal);
        dialog->move(desktop.topLeft() + QPoint(300, 200));
        dialog->open();
        // An 80 by 60 patch around the centre, clear of the edges: in the 320 by 200 dialog it
        // runs from (119, 69) to (198, 128). It is computed anew on each call, since the window
        // manager may still move the dialog.
        const auto inside = [&] { return QRect(dialog->geometry().center() - QPoint(40, 30), QSize(80, 60)); };
        EXPECT_TRUE(wait_until([&] { return screen_shows(inside(), ColourDialog::kColour); }, 5000))
            << "the dialog is not seen over the editor";
        EXPECT_TRUE(wait_until([&] { return QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000))
            << "the dialog has no keyboard";
        // The editor taking the keyboard itself again, as its late activation on a busy machine
        // does, does not leave the keys with the window the dialog blocks.
        bool editor_took_it = false;
        // The editor may hold the focus only briefly between two polls, so the change is recorded
        // by signal and not by looking.
        const QMetaObject::Connection watch =
            QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&](QWindow* focus) {
                editor_took_it = editor_took_it || focus == window->window()->windowHandle();
            });
        platform::integration().window_system()->give_keyboard_focus(window->window()->winId());
        EXPECT_TRUE(wait_until(
            [&] { return editor_took_it && QGuiApplication::focusWindow() == dialog->windowHandle(); }, 5000))
            << "the keyboard stayed with the editor the dialog blocks";
        // The lambda refers to a variable of this loop round and must not be called after the
        // round ends.
        QObject::disconnect(watch);
        // Read before the dialog is rejected, because inside() uses the dialog and it is deleted
        // on closing.
        const QRect where = inside();
        dialog->reject();
        ASSERT_TRUE(wait_until([&] { return alive.isNull(); }, 5000));
        EXPECT_TRUE(wait_until([&] { return !screen_shows(where, ColourDialog::kColour); }, 5000));
        EXPECT_TRUE(
            wait_until([&] { return QGuiApplication::focusWindow() == window->window()->windowHandle(); }, 5000))
            << "the editor did not get the keyboard back";
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(ended->count(), 0);
}

// The share of the widget's own picture that the screen shows where the widget is.
double share_on_screen(QWidget* widget)
{
    // QWidget::grab() renders the widget itself, so this picture is complete even where other
    // windows cover it on the screen.
    const QImage own = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    const QImage shown = QGuiApplication::primaryScreen()
                             ->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    // Pictures of different sizes cannot be compared pixel by pixel and count as nothing shown; a
    // null picture would lead to a division by zero below.
    if (own.size() != shown.size() || own.isNull())
        return 0;
    qint64 same = 0;
    for (int y = 0; y < own.height(); ++y)
        for (int x = 0; x < own.width(); ++x)
            same += own.pixel(x, y) == shown.pixel(x, y);
    // The conversion to double comes first, or the integer division would give 0 for any partial
    // match. For 320 by 200 pixels, 57600 equal ones give 0.9.
    return double(same) / (qint64(own.width()) * own.height());
}

TEST_F(SessionOnDesktop, TheWatermarkDialogShowsOverTheEditorAndTakesTheKeys)
{
    move(desktop.topLeft() + QPoint(40, 40));
    open_editor();
    window->scene()->confirm_selection(QRectF(desktop.left() + 200, desktop.top() + 120, 640, 400));
    ASSERT_TRUE(wait_until([&] { return window->toolbar() && window->toolbar()->isVisible(); }, 5000));
    bool seen = false;
    bool focused = false;
    QTimer answer;
    // ask_watermark_text() does not return until the dialog is answered, so the checks run from a
    // timer inside the dialog's own event loop.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<WatermarkInputDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Both at once: a keyboard taken away again after a glance does not count.
        focused = QGuiApplication::focusWindow() == dialog->windowHandle();
        // Returning without stopping the timer means trying again 20 ms later. The limit of 0.9
        // leaves room for small changes between the two pictures, which are taken one after the
        // other.
        if (!focused || share_on_screen(dialog) < 0.9)
            return;
        seen = true;
        answer.stop();
        // Widens the dialog's frame by 160 pixels on each side and 120 above and below, then cuts
        // it to the desktop. The saved picture is for looking at; no check depends on it.
        const QRect around = dialog->frameGeometry().adjusted(-160, -120, 160, 120).intersected(desktop);
        const QString folder = binary_dir() + QStringLiteral("/gallery");
        QDir().mkpath(folder);
        QGuiApplication::primaryScreen()
            ->grabWindow(0, around.x(), around.y(), around.width(), around.height())
            .save(folder + QStringLiteral("/editor_watermark_dialog.png"));
        dialog->reject();
    });
    answer.start(20);
    // An unanswered dialog is closed at the deadline so that the test fails instead of hanging.
    QTimer::singleShot(10000, &answer, [&] {
        // The timer object is the context of this call, so once it is destroyed with the test the
        // deadline no longer fires.
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    });
    // Blocks until one of the two timers closes the dialog; a rejected dialog must give no text.
    EXPECT_FALSE(ask_watermark_text(window->toolbar(), settings).has_value());
    EXPECT_TRUE(focused) << "the dialog did not hold the keyboard";
    EXPECT_TRUE(seen) << "the dialog was never seen over the editor";
    EXPECT_TRUE(wait_until([&] { return QGuiApplication::focusWindow() == window->window()->windowHandle(); }, 5000));
}

} // namespace
} // namespace velqa::test
