// Screen annotation on the test desktop with its compositor, driven by XTest: the hotkey starts
// it, a stroke drawn with the mouse shows in a capture and the toolbar does not, pointer mode
// lets a click through to the window below while drawing mode draws, the white board hides the
// desktop, unkept drawings go at the end; and on a second desktop without a compositor the
// mode says it is unavailable and maps no window.
#include "annotation/annotation_board.h"
#include "annotation/annotation_toolbar.h"
#include "annotation/annotation_view.h"
#include "annotation/cursor_highlight.h"
#include "annotation/cursor_highlight_layer.h"
#include "annotation/screen_annotation.h"
#include "capture/capture_service.h"
#include "input/shortcut_manager.h"
#include "platform/integration.h"
#include "platform/screen_grabber.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/x11_driver.h"

#include <QCoreApplication>
#include <QDir>
#include <QGraphicsEllipseItem>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

using namespace velqa;
using velqa::test::wait_until;

namespace screen_annotation_desktop_test {

// X keysyms, which the driver takes for its key calls.
constexpr std::uint32_t kControlL = 0xffe3;
constexpr std::uint32_t kKey5 = 0x35;
constexpr std::uint32_t kEscape = 0xff1b;

// Runs the controller against the real X server. Input goes through the driver as a user's would
// and arrives as events some time later, so the tests wait for an effect before they check it.
class AnnotationDesktop : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // A failed assertion here keeps the test body from running without a driver.
        ASSERT_TRUE(driver.ok());
        settings = velqa::test::settings_store();
        // The tool settings and the stored "app" values are cleared, so that no test sees what an
        // earlier one wrote.
        velqa::test::reset_tool_settings();
        settings->store()->remove("app");
    }
    void TearDown() override
    {
        annotation.reset();
        // Objects released with deleteLater() go only when their deferred delete event is
        // delivered, and no event loop runs between tests. Delivering the events here keeps old
        // windows off the desktop of the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The start tool has to be stored before start(), which chooses the first mode from it:
    // "cursor" begins in pointer mode, "pen" in drawing mode.
    void start(const char* start_tool)
    {
        settings->set_value("screen_annotation_start_tool", QString::fromLatin1(start_tool));
        annotation = std::make_unique<ScreenAnnotation>(nullptr);
        annotation->start();
        ASSERT_NE(annotation->view(), nullptr);
        // Until the window is exposed the simulated mouse could still hit whatever lies below it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(annotation->view(), 10000));
    }

    // A drag with the left button through the points (global).
    void drag(const std::vector<QPoint>& points)
    {
        // The pointer goes to the first point before the press, so the stroke begins there and not
        // where the last test left the pointer.
        driver.move_to(points.front().x(), points.front().y());
        driver.button(1, true);
        for (const QPoint& p : points)
            driver.move_to(p.x(), p.y());
        driver.button(1, false);
        // Sees the events through to the server. The program handles them later in its own event
        // loop, so callers still wait for the drawing.
        driver.sync();
    }

    // Takes the picture the way a capture does. The preparation leaves drawing for pointer mode
    // and switches the highlight off, so a test that wants to draw on afterwards has to choose a
    // tool again.
    QImage capture()
    {
        annotation->prepare_for_capture();
        DesktopCapture shot = CaptureService().capture_desktop();
        // Remembered for at(), which needs the origin of the latest picture. Call capture() before
        // at().
        origin = shot.geometry.topLeft().toPoint();
        return shot.image;
    }
    // Turns a global point into a pixel of the picture. With a desktop that begins at (-1920, 0),
    // the global point (-1900, 10) is the pixel (20, 10).
    QColor at(const QImage& image, QPoint global) const { return image.pixelColor(global - origin); }
    int drawings() const { return int(annotation->view()->drawing_items().size()); }

    velqa::test::X11Driver driver;
    ToolSettingsManager* settings = nullptr;
    std::unique_ptr<ScreenAnnotation> annotation;
    QPoint origin;
};

// Loose limits, so that smoothing at the edges of a stroke does not matter. (255, 0, 0) passes;
// white fails on green and blue. No test here sets a colour, so this counts on the default one
// being red.
bool reddish(const QColor& c)
{
    return c.red() > 180 && c.green() < 90 && c.blue() < 90;
}

TEST_F(AnnotationDesktop, HotkeyStartsItAndAStrokeShowsInACaptureButTheToolbarDoesNot)
{
    settings->set_value("screen_annotation_start_tool", QStringLiteral("pen"));
    annotation = std::make_unique<ScreenAnnotation>(nullptr);
    // The callback uses this fixture's annotation, so the hotkey is unregistered before the test
    // ends.
    ASSERT_TRUE(ShortcutManager::instance()->register_hotkey("ctrl+5", [this] { annotation->toggle(); }));
    // Control is held down around the tap, as for a real key combination.
    driver.key(kControlL, true);
    driver.tap(kKey5);
    driver.key(kControlL, false);
    driver.sync();
    ASSERT_TRUE(wait_until([&] { return annotation->mode() == ScreenAnnotation::Drawing; }));
    AnnotationView* view = annotation->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view, 10000));
    // The toolbar must really be on the screen, otherwise its absence from the capture would prove
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(annotation->toolbar(), 10000));

    const QPoint a = view->geometry().topLeft() + QPoint(300, 200);
    // A level line in steps of 60, so that points between the steps lie on the stroke too.
    drag({a, a + QPoint(60, 0), a + QPoint(120, 0), a + QPoint(180, 0)});
    ASSERT_TRUE(wait_until([&] { return drawings() == 1; }));

    // Noted now, because the toolbar no longer exists once the mode has ended.
    const QRect bar = annotation->toolbar()->frameGeometry();
    const QImage with_mode = capture();
    // 90 lies between the points at 60 and 120, so the line itself is checked and not only a place
    // where the pointer stopped.
    EXPECT_TRUE(reddish(at(with_mode, a + QPoint(90, 0)))) << at(with_mode, a + QPoint(90, 0)).name().toStdString();

    // The toolbar's place looks as it does once the toolbar is gone (and the compositor has
    // painted the desktop back there, which a busy machine does late).
    annotation->toggle();
    ASSERT_TRUE(wait_until([&] { return !view->isVisible() && annotation->toolbar() == nullptr; }));
    // Moves the toolbar's rectangle from global to picture coordinates and cuts off what lies
    // outside the picture. An empty rest would make the comparison below meaningless, hence the
    // assertion.
    const QRect local = bar.translated(-origin).intersected(with_mode.rect());
    ASSERT_FALSE(local.isEmpty());
    QImage after;
    // Captures again until the area matches; one picture taken straight after the toggle could
    // still show an unfinished desktop.
    EXPECT_TRUE(wait_until([&] {
        after = CaptureService().capture_desktop().image;
        return after.copy(local) == with_mode.copy(local);
    }));
    EXPECT_EQ(with_mode.copy(local), after.copy(local));
    ShortcutManager::instance()->unregister_all();
}

TEST_F(AnnotationDesktop, PointerModeClicksReachTheWindowBelowAndDrawingModeDraws)
{
    const QPoint corner = QPoint(400, 300);
    // Created before the annotation starts, so that the layer comes to lie above it.
    velqa::test::ProbeWindow probe(corner.x(), corner.y(), 300, 200);
    start("cursor");
    ASSERT_EQ(annotation->mode(), ScreenAnnotation::Pointer);
    // (550, 400), the middle of the probe window.
    const QPoint inside = corner + QPoint(150, 100);
    driver.move_to(inside.x(), inside.y());
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    // The probe has its own event queue, which must be drained each time before its list of
    // presses is read.
    ASSERT_TRUE(wait_until([&] {
        probe.drain();
        return !probe.button_presses.empty();
    }));
    // The number so far is the base line for the drawing part, which must not add to it.
    const std::size_t clicks = probe.button_presses.size();

    annotation->select_tool("pen");
    ASSERT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
    drag({inside, inside + QPoint(40, 20), inside + QPoint(80, 30)});
    // The finished stroke shows that the press has been dealt with. Without this wait the count
    // below could match simply because the press was still on its way.
    ASSERT_TRUE(wait_until([&] { return drawings() == 1; }));
    probe.drain();
    EXPECT_EQ(probe.button_presses.size(), clicks);
}

// The window manager may leave the keyboard with the window the user was in, so the layer holds
// Escape on the root window for as long as it draws: no other client can have the key then, and
// pressing it leaves drawing; in pointer mode the key is free again.
TEST_F(AnnotationDesktop, TheLayerHoldsEscapeWhileItDrawsAndEscapeLeavesDrawing)
{
    start("pen");
    ASSERT_EQ(annotation->mode(), ScreenAnnotation::Drawing);
    // X gives a key with the same modifiers on the same window to one client only, so the driver's
    // failure shows that the layer has it.
    EXPECT_FALSE(driver.grab_key(kEscape, 0));

    driver.tap(kEscape);
    driver.sync();
    // The grab is released in the change to pointer mode, so the driver may try again only after
    // this wait.
    EXPECT_TRUE(wait_until([&] { return annotation->mode() == ScreenAnnotation::Pointer; }));
    EXPECT_TRUE(driver.grab_key(kEscape, 0)); // the driver's own, gone with it
}

TEST_F(AnnotationDesktop, TheBoardHidesTheDesktopAndUnkeptDrawingsGoAtTheEnd)
{
    settings->set_value("screen_annotation_keep_drawings", false);
    start("pen");
    const QPoint a = annotation->view()->geometry().topLeft() + QPoint(500, 400);
    drag({a, a + QPoint(50, 0), a + QPoint(100, 0)});
    ASSERT_TRUE(wait_until([&] { return drawings() == 1; }));

    annotation->toggle_board();
    ASSERT_NE(annotation->view()->board_widget(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(annotation->view()->board_widget(), 10000));
    // 200 to the left of the stroke's start and 150 above it, so the pixel shows the background
    // and not the drawing.
    const QPoint blank = a + QPoint(-200, -150);
    // Each try takes a new capture, because the compositor may paint the board later than the
    // window is reported as exposed. The first one already ends drawing; the board stays.
    ASSERT_TRUE(wait_until([&] { return at(capture(), blank) == QColor(Qt::white); }));
    const QImage shot = capture();
    // The stroke still shows, so the board lies below the drawings and not over them.
    EXPECT_TRUE(reddish(at(shot, a + QPoint(50, 0))));

    annotation->stop();
    annotation->start();
    // The view is asked for anew: with keeping switched off, the one that was drawn on does not
    // outlive the stop.
    EXPECT_EQ(drawings(), 0);
    EXPECT_EQ(annotation->view()->board_widget(), nullptr);
}

TEST_F(AnnotationDesktop, PictureOfTheDesktopWithDrawings)
{
    // Not a check but a way to write a picture for looking at, so it is skipped unless a folder is
    // named.
    const QByteArray folder = qgetenv("VELQA_PICTURE_DIR");
    if (folder.isEmpty())
        GTEST_SKIP() << "set VELQA_PICTURE_DIR to write the picture";
    // Here the toolbar is wanted in the picture, so its exclusion is switched off before the
    // start.
    settings->set_value("screen_annotation_hide_toolbar_in_captures", false);
    settings->set_value("screen_annotation_cursor_highlight", true);
    start("pen");
    const QPoint o = annotation->view()->geometry().topLeft();
    // Each drag is drawn before the next tool is chosen: the events arrive through the server.
    const std::pair<const char*, std::vector<QPoint>> strokes[] = {
        {"pen", {o + QPoint(300, 300), o + QPoint(420, 260), o + QPoint(560, 330), o + QPoint(700, 280)}},
        {"rect", {o + QPoint(820, 220), o + QPoint(1000, 330), o + QPoint(1150, 420)}},
        {"arrow", {o + QPoint(900, 650), o + QPoint(1000, 520), o + QPoint(1100, 440)}},
    };
    int drawn = 0;
    for (const auto& [tool, points] : strokes) {
        annotation->select_tool(tool);
        drag(points);
        ++drawn;
        // The expected number grows with every tool, so a stroke that goes missing stops the test
        // at that tool.
        ASSERT_TRUE(wait_until([&] { return drawings() == drawn; }));
    }
    annotation->select_tool("pen");
    driver.move_to(o.x() + 760, o.y() + 520);
    // The button stays down until the picture has been taken, or the circle would no longer have
    // its pressed look.
    driver.button(1, true);
    driver.sync();
    // The pressed circle under the pointer, the rings of the earlier clicks run out.
    const QPointF pointer(o.x() + 760, o.y() + 520);
    ASSERT_TRUE(wait_until([&] {
        const CursorHighlightLayer* layer = annotation->view()->highlight_layer(false);
        return layer != nullptr && layer->pressed() && layer->circle()->pos() == pointer &&
               layer->ripples().size() <= 1;
    }));
    // Flushes directly and does not use capture(), whose preparation would switch off the very
    // highlight the picture is to show.
    platform::integration().screen_grabber()->flush_before_grab();
    const QImage shot = CaptureService().capture_desktop().image;
    driver.button(1, false);
    driver.sync();
    // The folder comes from the environment as bytes in the local encoding, hence the conversion.
    EXPECT_TRUE(shot.save(QDir(QString::fromLocal8Bit(folder)).filePath("screen_annotation.png")));
}

// Runs in a child process on a desktop without a compositor (below).
TEST(AnnotationWithoutCompositor, Child)
{
    // In an ordinary run this test skips itself, because the desktop there has a compositor and
    // the mode would start.
    if (qgetenv("VELQA_ANNOTATION_CHILD") != "1")
        GTEST_SKIP() << "runs in the child process only";
    velqa::test::settings_store();
    ScreenAnnotation annotation(nullptr);
    QSignalSpy unavailable(&annotation, &ScreenAnnotation::unavailable);
    annotation.toggle();
    EXPECT_EQ(unavailable.size(), 1);
    EXPECT_EQ(annotation.mode(), ScreenAnnotation::Inactive);
    // Gives a window that was asked for but not yet shown the chance to appear before the server
    // is examined.
    QCoreApplication::processEvents();

    // A connection of its own asks the server what is really there, independent of what Qt
    // believes about its windows.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Without a window manager nothing is reparented, so the program's top-level windows are
    // direct children of the root.
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    ASSERT_NE(tree, nullptr);
    int mapped = 0;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        // Windows that exist but are not mapped are allowed, since toolkits create helper windows.
        // The reply is null if a window vanished in the meantime.
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
            ++mapped;
        std::free(attributes);
    }
    // Frees the replies with free(), as xcb requires. The list of children points into this one,
    // so it goes after the loop.
    std::free(tree);
    xcb_disconnect(c);
    // Nothing else shows windows on this private server, so a single mapped one would come from
    // the annotation.
    EXPECT_EQ(mapped, 0);
}

// Starts a private server, runs this same program on it with the filter set to the child test, and
// judges by exit code and output. A second process is needed because Qt stays tied to the display
// it was started with.
TEST(AnnotationWithoutCompositor, StartGivesTheNoticeAndMapsNoWindow)
{
    if (qgetenv("VELQA_ANNOTATION_CHILD") == "1")
        GTEST_SKIP() << "the parent's part";
    // A private X server with neither window manager nor compositor.
    QProcess server;
    // The display number is read from standard output; the server's messages on standard error
    // must not get mixed into it.
    server.setProcessChannelMode(QProcess::SeparateChannels);
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so no fixed number can clash with a server already running.
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                  QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24")});
    ASSERT_TRUE(server.waitForStarted(10000));
    QByteArray display;
    ASSERT_TRUE(wait_until(
        [&] {
            // The number may arrive in pieces, so the output is collected until the newline shows
            // that it is complete.
            display += server.readAllStandardOutput();
            return display.contains('\n');
        },
        20000));
    const QString number = QString::fromLatin1(display.trimmed());

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // An output of "7" and a newline becomes the display ":7".
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + number);
    environment.insert(QStringLiteral("VELQA_ANNOTATION_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AnnotationWithoutCompositor.Child")});
    ASSERT_TRUE(child.waitForStarted(10000));
    // The result is kept and not asserted at once, so that the server is stopped before a failure
    // leaves the test.
    const bool finished = child.waitForFinished(120000);
    const QByteArray output = child.readAll();
    server.terminate();
    server.waitForFinished(10000);
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code is 0 as well when the child test skips itself or the filter matches nothing.
    // Only a test that really ran and passed gives this line.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
}

} // namespace screen_annotation_desktop_test
