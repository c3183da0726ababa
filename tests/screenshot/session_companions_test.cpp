// The editor's companions without a desktop: the magnifier's zoom levels, size, placement and
// colour read-out, the information panel's text, placement and refresh, the countdown, the
// display-change debounce, the smart-selection animator and window choice, and the rectangle
// of a quick-capture drag.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/selection_model.h"
#include "canvas/smart_selection_animator.h"
#include "capture/capture_service.h"
#include "input/hub/input_hub.h"
#include "platform/fake/fake_integration.h"
#include "platform/window_system.h"
#include "screenshot/display_change_watcher.h"
#include "screenshot/magnifier_widget.h"
#include "screenshot/quick_capture_input.h"
#include "screenshot/quick_capture_overlay.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/selection_info_panel.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// Gives neighbouring pixels different colours, so reading one pixel too far to any side is
// noticed. Pixel (137, 131) has red 959 mod 256 = 191, green 655 mod 256 = 143 and blue 268 mod
// 256 = 12.
QImage varied_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, (x + y) % 256));
    return image;
}

// Writes straight into the store that holds the path, so a test can plant values the widgets
// themselves would not write, such as a zoom of 50 or a text in place of a number.
void store(const QString& path, const QVariant& value)
{
    ToolSettingsManager* settings = settings_store();
    settings->store_for_path(path)->setValue(path, value);
}

// A scene at a negative origin, as a monitor left of the primary one gives.
struct MagnifierFixture : ::testing::Test {
    // Sets all three magnifier settings before each test, so values stored by an earlier test do
    // not carry over. The magnifier itself is not built here: a test can still store its own
    // values before it calls make().
    void SetUp() override
    {
        settings = settings_store();
        store("app/magnifier_zoom", 4.0);
        store("app/magnifier_color_formats", QString());
        store("app/magnifier_hint", true);
        window.resize(800, 600);
        // Image pixel (0, 0) lies at scene point (-100, -50), so a scene point becomes a pixel by
        // adding (100, 50). Code that forgets the origin reads the wrong pixel.
        scene = std::make_unique<CanvasScene>(varied_picture({800, 600}), QRectF(-100, -50, 800, 600), true);
        view = new CanvasView(scene.get(), &window);
    }
    // The magnifier has the window as its Qt parent and a unique_ptr as its owner. That works
    // because the tests keep the pointer in a local variable, which is gone before the fixture's
    // window is.
    std::unique_ptr<MagnifierWidget> make()
    {
        return std::make_unique<MagnifierWidget>(&window, scene.get(), view, settings);
    }

    ToolSettingsManager* settings = nullptr;
    QWidget window;
    std::unique_ptr<CanvasScene> scene;
    CanvasView* view = nullptr;
};

TEST(MagnifierZoom, LevelsAreTheLargestQuarterOfEachBand)
{
    const double levels[] = {2.0, 2.25, 2.5, 3.0, 3.25, 4.0, 4.75, 6.0, 8.0, 10.0};
    const int across[] = {25, 21, 19, 17, 15, 13, 11, 9, 7, 5};
    double zoom = 2.0;
    // Each round checks the level reached and then steps up once, so the table is walked purely by
    // the function under test. The sample counts are all odd, which leaves one pixel in the exact
    // middle.
    for (std::size_t i = 0; i < std::size(levels); ++i) {
        SCOPED_TRACE(levels[i]);
        EXPECT_DOUBLE_EQ(zoom, levels[i]);
        EXPECT_EQ(magnifier_sample_count(zoom), across[i]);
        zoom = step_magnifier_zoom(zoom, 1, 2.0, 10.0);
    }
    EXPECT_DOUBLE_EQ(zoom, 10.0) << "the top level stays";
    EXPECT_DOUBLE_EQ(step_magnifier_zoom(4.75, -1, 2.0, 10.0), 4.0);
    EXPECT_DOUBLE_EQ(step_magnifier_zoom(2.0, -1, 2.0, 10.0), 2.0);
    // Three steps at once pass 2.25 and 2.5 and end at 3.0.
    EXPECT_DOUBLE_EQ(step_magnifier_zoom(2.0, 3, 2.0, 10.0), 3.0);
    // 3.5 is not a level; it lies between 3.25 and 4.0 and goes to the upper one.
    EXPECT_DOUBLE_EQ(snap_magnifier_zoom(3.5, 10.0), 4.0);
}

TEST(MagnifierPlacement, StaysBesideThePointerInsideTheWindow)
{
    const QSize panel(172, 216);
    const QSize area(1000, 800);
    struct Case {
        QPoint pointer;
        QPoint expected;
    };
    // The usual place is 16 pixels right of and below the pointer. At x 990 that would end at 990
    // + 16 + 172 = 1178, beyond 1000, so the panel flips to 990 - 16 - 172 = 802. At y 790 it
    // would end at 1022, beyond 800, and flips to 558. The axes are decided separately.
    const Case cases[] = {
        {{100, 100}, {116, 116}},
        {{990, 100}, {990 - 16 - 172, 116}}, // near the right edge: left of the pointer
        {{100, 790}, {116, 790 - 16 - 216}}, // near the bottom: above it
        {{990, 790}, {802, 558}},            // in the corner: both
        {{100, 100 + 0}, {116, 116}},
        {{150, 790}, {166, 558}},
        {{20, 20}, {36, 36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer.x());
        EXPECT_EQ(magnifier_panel_position(c.pointer, panel, area, 16), c.expected);
    }
    // A window too small for the panel on either side: never closer than the offset to the edge.
    EXPECT_EQ(magnifier_panel_position({50, 50}, panel, QSize(150, 150), 16), QPoint(16, 16));
}

TEST_F(MagnifierFixture, ZoomStepIsStoredAndTheStoredZoomIsSnappedAtStart)
{
    auto magnifier = make();
    EXPECT_DOUBLE_EQ(magnifier->zoom(), 4.0);
    magnifier->change_zoom(+1); // PageUp
    EXPECT_DOUBLE_EQ(magnifier->zoom(), 4.75);
    EXPECT_DOUBLE_EQ(settings->store_for_path("app/magnifier_zoom")->value("app/magnifier_zoom").toDouble(), 4.75);

    // Clamped into the magnifier's band (2 to 10) and snapped, wherever the stored value lies:
    // 3.5 starts at 4, 50 at 10.
    for (const auto& [stored, expected] : {std::pair{3.5, 4.0}, std::pair{20.0, 10.0}, std::pair{1.0, 2.0},
                                           std::pair{50.0, 10.0}, std::pair{0.1, 2.0}}) {
        SCOPED_TRACE(stored);
        // Stored before make(), since the zoom is read and snapped when the magnifier is built.
        store("app/magnifier_zoom", stored);
        EXPECT_DOUBLE_EQ(make()->zoom(), expected);
    }
    // Lowest level: nothing changes and nothing is written.
    store("app/magnifier_zoom", 2.0);
    auto lowest = make();
    // Replaces the stored number with a text after the magnifier has read it. Any write by
    // change_zoom, even of the same 2.0, would wipe out this text and be noticed.
    store("app/magnifier_zoom", QStringLiteral("untouched"));
    lowest->change_zoom(-1);
    EXPECT_DOUBLE_EQ(lowest->zoom(), 2.0);
    EXPECT_EQ(settings->store_for_path("app/magnifier_zoom")->value("app/magnifier_zoom").toString(), "untouched");
}

TEST_F(MagnifierFixture, PanelHeightFollowsTheHintLines)
{
    struct Case {
        bool hint;
        const char* formats;
        int height;
    };
    // Each hint line adds 20 pixels to a base of 176: two lines give 216, one gives 196, none 176.
    // The switch hint needs at least two enabled formats, and an empty format setting stands for
    // the defaults.
    const Case cases[] = {
        {true, "", 216}, // two enabled formats by default: both hints
        {true, R"([{"name": "HEX", "enabled": true}])", 196},
        {false, "", 176},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        store("app/magnifier_hint", c.hint);
        store("app/magnifier_color_formats", QString::fromUtf8(c.formats));
        auto magnifier = make();
        EXPECT_EQ(magnifier->size(), QSize(172, c.height));
    }
}

TEST_F(MagnifierFixture, ColourUnderThePointerInEveryEnabledFormat)
{
    QList<ColorFormat> all = builtin_color_formats();
    for (ColorFormat& f : all)
        f.enabled = true;
    store("app/magnifier_color_formats", color_formats_text(all));
    auto magnifier = make();
    window.show();
    ASSERT_EQ(magnifier->formats().size(), 5);
    const QImage frozen = varied_picture({800, 600});
    // The first and last points are the corner pixels (0, 0) and (799, 599), where an error of one
    // would leave the image. The middle one is pixel (137, 131).
    for (const QPoint scene_point : {QPoint(-100, -50), QPoint(37, 81), QPoint(699, 549)}) {
        magnifier->move_to(scene_point);
        ASSERT_TRUE(magnifier->is_active());
        const QColor pixel = frozen.pixelColor(scene_point - QPoint(-100, -50));
        EXPECT_EQ(magnifier->pointer_color(), pixel);
        // Relies on cycle_color_format going through the formats in list order and wrapping
        // around: after five switches the first format is current again, as the next point
        // expects.
        for (const ColorFormat& format : magnifier->formats()) {
            SCOPED_TRACE(format.name.toStdString());
            EXPECT_EQ(magnifier->color_text(), format.format_color(pixel));
            ASSERT_TRUE(magnifier->copy_color());
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(data->text(), format.format_color(pixel));
            // Beside the text the clipboard carries a marker of its own type, so a reader can tell
            // a copied colour from ordinary text.
            EXPECT_EQ(data->data("application/x-qt-windows-mime;value=\"Velqa.Color\""), QByteArray("1"));
            magnifier->cycle_color_format();
        }
    }
    // Outside the frozen image the colour is white.
    magnifier->move_to(QPointF(-101, -50));
    // Scene x -101 is image column -1, just past the left edge.
    EXPECT_EQ(magnifier->pointer_color(), QColor(Qt::white));
    magnifier->dismiss();
    // Dismissing also forgets the pointer position, so copy_color reports failure instead of
    // copying the last colour.
    EXPECT_FALSE(magnifier->copy_color()) << "no position, nothing to copy";
}

TEST_F(MagnifierFixture, OneFormatMeansNoSwitchingAndNoSwitchHint)
{
    store("app/magnifier_color_formats", QStringLiteral(R"([{"name": "HEX", "enabled": true}])"));
    auto magnifier = make();
    window.show();
    magnifier->move_to(QPointF(10, 10));
    const QString before = magnifier->color_text();
    // With a single enabled format the switch comes back to the same one, so the text stays and
    // only one hint line is left.
    magnifier->cycle_color_format();
    EXPECT_EQ(magnifier->color_text(), before);
    EXPECT_EQ(magnifier->hint_line_count(), 1);
}

TEST_F(MagnifierFixture, HiddenWhileAnAnnotationToolWorksOnAConfirmedSelection)
{
    auto magnifier = make();
    window.show();
    magnifier->move_to(QPointF(10, 10));
    EXPECT_TRUE(magnifier->isVisible());
    scene->confirm_selection(QRectF(0, 0, 200, 200));
    scene->set_current_tool(QStringLiteral("rect"));
    // Confirming and changing the tool are followed by refresh, which decides about visibility
    // again without a pointer move. Back on the cursor tool, the next move brings the magnifier
    // back.
    magnifier->refresh();
    EXPECT_FALSE(magnifier->isVisible());
    scene->set_current_tool(QStringLiteral("cursor"));
    magnifier->move_to(QPointF(12, 12));
    EXPECT_TRUE(magnifier->isVisible());
}

TEST(MagnifierPlacement, StepsOffTheEditorsControlsOrHides)
{
    const QSize panel(172, 216);
    const QSize area(1000, 800);
    const QList<QRect> toolbar = {QRect(100, 300, 400, 40)};
    struct Case {
        QPoint pointer;
        std::optional<QPoint> expected;
    };
    // The toolbar covers x 100 to 499 and y 300 to 339. From (400, 250) the usual place would span
    // y 266 to 481 and cross it; above the pointer it starts at 250 - 16 - 216 = 18 and ends at
    // 233, clear of it. A pointer on the toolbar itself gets no position, even where one would
    // fit.
    const Case cases[] = {
        {{600, 250}, QPoint(616, 266)}, // clear of the toolbar: the usual place
        {{400, 250}, QPoint(416, 18)},  // would cover it: above the pointer instead
        {{400, 380}, QPoint(416, 396)}, // below the toolbar the usual place is clear
        {{200, 320}, std::nullopt},     // on the toolbar itself
    };
    for (const Case& c : cases) {
        // Packs both coordinates into one number for the failure message: (400, 250) reads
        // 4000250.
        SCOPED_TRACE(c.pointer.x() * 10000 + c.pointer.y());
        EXPECT_EQ(magnifier_clear_position(c.pointer, panel, area, 16, toolbar), c.expected);
    }
    // Hemmed in on every side: no place at all.
    const QList<QRect> around = {QRect(0, 0, 1000, 240), QRect(0, 260, 1000, 540)};
    EXPECT_EQ(magnifier_clear_position({500, 250}, panel, area, 16, around), std::nullopt);
}

TEST_F(MagnifierFixture, NeverCoversTheToolbarBesideIt)
{
    auto* toolbar = new QWidget(&window);
    toolbar->setGeometry(100, 300, 400, 40);
    auto magnifier = make();
    window.show();
    toolbar->show();
    const auto at = [&](QPoint local) { magnifier->move_to(QPointF(window.mapToGlobal(local))); };
    for (const QPoint pointer : {QPoint(400, 250), QPoint(150, 260), QPoint(480, 290), QPoint(600, 250)}) {
        SCOPED_TRACE(pointer.x() * 10000 + pointer.y());
        at(pointer);
        // Hiding and moving aside both count as correct here. The check for visibility after the
        // loop keeps a magnifier that is always hidden from passing.
        EXPECT_FALSE(magnifier->isVisible() && magnifier->geometry().intersects(toolbar->geometry()))
            << "the loupe over the toolbar";
    }
    at(QPoint(600, 250));
    EXPECT_TRUE(magnifier->isVisible()) << "clear of the toolbar it still shows";
    at(QPoint(200, 320));
    EXPECT_FALSE(magnifier->isVisible()) << "the pointer on the toolbar";
}

// The panel placed over a plain view: scene and viewport coordinates coincide.
struct PanelFixture : ::testing::Test {
    // View, viewport and scene all measure 1000 by 700. A frame, a scroll bar or centred alignment
    // could shift or shrink the viewport, and the positions expected by the tests would no longer
    // hold.
    void SetUp() override
    {
        settings_store();
        window.resize(1000, 700);
        view = new QGraphicsView(&window);
        view->setGeometry(window.rect());
        view->setFrameShape(QFrame::NoFrame);
        auto* scene = new QGraphicsScene(0, 0, 1000, 700, view);
        view->setScene(scene);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // The panel is a child of the viewport, so the window deletes it together with the view
        // and the scene; the raw pointers here own nothing.
        panel = new SelectionInfoPanel(view->viewport(), view);
        window.show();
    }
    QWidget window;
    QGraphicsView* view = nullptr;
    SelectionInfoPanel* panel = nullptr;
};

TEST_F(PanelFixture, TextTruncatesTowardZero)
{
    // The values tell truncation from its neighbours: -1500.6 would give -1501 when floored or
    // rounded, and 20.9 would give 21 when rounded.
    panel->set_info(QRectF(-1500.6, 20.9, 300.7, 200.2));
    EXPECT_TRUE(panel->label()->text().contains("-1500,20</span>")) << panel->label()->text().toStdString();
    EXPECT_TRUE(panel->label()->text().endsWith("300 × 200 px"));
}

TEST_F(PanelFixture, PlacedAboveLeftRightOrInside)
{
    // The text has to be set first because it determines the panel's size. The expected positions
    // are computed from that size, so they hold with any font.
    panel->set_info(QRectF(0, 0, 100, 100));
    const QSize p = panel->size();
    const int g = 7;
    struct Case {
        QRectF selection;
        QPoint expected;
    };
    // A selection at y 5 has no room above it for the panel and its gap of 7. With p.width() + 50
    // free on its left, the panel starts at 50 - 7 = 43; with only 10 free it goes right, to 10 +
    // 100 + 7 = 117. At x 990 the panel is pushed back until it ends at the view's edge, 1000.
    const Case cases[] = {
        {{200, 300, 100, 50}, {200, 300 - p.height() - g}},            // above, left-aligned
        {{990, 300, 5, 50}, {1000 - p.width(), 300 - p.height() - g}}, // above, touching the right
        {{-50, 300, 100, 50}, {0, 300 - p.height() - g}},              // above, partly off the left
        {{p.width() + 50.0, 5, 100, 50}, {50 - g, 5}},                 // top: left of it
        {{10, 5, 100, 50}, {110 + g, 5}},                              // no room left: right of it
        {{0, 0, 1000, 700}, {4, 4}},                                   // covering the view: inside
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection.x());
        panel->place_near(c.selection);
        EXPECT_EQ(panel->pos(), c.expected);
    }
    panel->show();
    // A selection without width has nothing to describe, so place_near hides the panel even though
    // it was shown just before.
    panel->place_near(QRectF(10, 10, 0, 40));
    EXPECT_TRUE(panel->isHidden());
}

// Stands in for the session: it records what the controller asks for and lets a test end the
// session through a plain flag. The clock must have been started before the first image arrives,
// because each image is stamped with the elapsed time.
class CountingHost : public QWidget, public SelectionInfoHost {
  public:
    bool is_session_ended() const override { return ended; }
    // Only notes the request. The flag excluded_from_capture that a test reads later is inherited
    // and is not set here.
    void set_excluded_from_capture(bool exclude) override { exclusions.append(exclude); }
    std::shared_ptr<SystemCursor> cursor_snapshot() const override { return {}; }
    void replace_background_image(const QImage& image) override
    {
        replaced.append(image);
        times.append(clock.elapsed());
    }

    bool ended = false;
    QList<bool> exclusions;
    QList<QImage> replaced;
    QList<qint64> times;
    QElapsedTimer clock;
};

// Writes one entry per call: "1 300" for switched on with a rectangle 300 wide, "0 -" for switched
// off without one. The log belongs to the fixture, since the feature itself is handed over to the
// controller and could not be asked later.
class RecordingFeature : public SelectionFeature {
  public:
    explicit RecordingFeature(QStringList* log) : log_(log) {}
    void set_enabled(bool on, std::optional<QRectF> rect) override
    {
        log_->append(QStringLiteral("%1 %2").arg(on).arg(rect ? QString::number(rect->width()) : QStringLiteral("-")));
    }
    void detach() override { log_->append(QStringLiteral("detach")); }

  private:
    QStringList* log_;
};

struct ControllerFixture : PanelFixture {
    void SetUp() override
    {
        // The base must run first: it creates the panel that the controller is given below.
        PanelFixture::SetUp();
        // This picture is what a capture of the fake screen returns, so a test can compare it with
        // the image the host receives.
        platform.screen->set_desktop(varied_picture({64, 48}), QPoint(0, 0));
        CaptureService::set_engine_setting([] { return QStringLiteral("mss"); });
        SelectionFeatures features;
        // Only the ratio lock gets a feature; the other members stay empty, and their buttons are
        // expected to stay hidden.
        features.lock_ratio = std::make_unique<RecordingFeature>(&lock_log);
        controller =
            std::make_unique<SelectionInfoController>(panel, &model, &host, std::move(features), settings_store());
        host.clock.start();
    }
    // The engine setting is static and would outlast the fixture, so it is cleared for the tests
    // that follow.
    void TearDown() override { CaptureService::set_engine_setting({}); }

    platform::FakeIntegration platform;
    SelectionModel model;
    CountingHost host;
    QStringList lock_log;
    // Declared last and therefore destroyed first, while the model, the host and the log it works
    // with still exist.
    std::unique_ptr<SelectionInfoController> controller;
};

TEST_F(ControllerFixture, TextFirstButtonsOnceConfirmedAndOnlyThoseWithAFeature)
{
    // Follows the order of a real drag: drawn, dragging, rectangle set. The rectangle alone does
    // not show the panel; the end of the drag does, with the text only.
    model.set_drawn(true);
    model.begin_drag();
    model.set_rect(QRectF(100, 200, 50, 40));
    EXPECT_TRUE(panel->isHidden()) << "not during the first drag";
    model.end_drag();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(panel->refresh_button()->isHidden());
    model.confirm(QRectF(100, 200, 50, 40));
    EXPECT_FALSE(panel->refresh_button()->isHidden());
    EXPECT_FALSE(panel->lock_button()->isHidden());
    EXPECT_TRUE(panel->rounded_button()->isHidden()) << "no rounded-corner feature in this session";
    EXPECT_TRUE(panel->border_button()->isHidden());
}

TEST_F(ControllerFixture, PanelLeftOfTheSelectionNeverCoversItOnceTheButtonsShow)
{
    // At the top of the view the panel goes left of the selection; the buttons of the confirmed
    // selection widen it, and it must still end before the selection starts.
    const QRectF selection(600, 10, 100, 50);
    model.set_drawn(true);
    model.set_rect(selection);
    ASSERT_TRUE(panel->isVisible());
    const int narrow = panel->width();
    model.confirm(selection);
    EXPECT_GT(panel->width(), narrow);
    // QRect::right() is the last column inside, so one is added to get the edge: the panel's last
    // column is 592, and 592 + 1 + 7 = 600.
    EXPECT_EQ(panel->geometry().right() + 1 + 7, 600) << "left of the selection with the gap";
    EXPECT_EQ(panel->y(), 10);
}

TEST_F(ControllerFixture, ClickRefreshesOnceHoldRepeatsAndTheExclusionComesFirst)
{
    // Calls the button's signals directly, so press and release follow each other with no time for
    // the repeat to start. The press alone refreshes, and the release adds nothing.
    panel->refresh_button()->pressed();
    panel->refresh_button()->released();
    ASSERT_EQ(host.replaced.size(), 1);
    EXPECT_EQ(host.exclusions, QList<bool>{true});
    EXPECT_TRUE(host.excluded_from_capture);
    EXPECT_GE(platform.screen->flushes.load(), 1) << "the exclusion reaches the screen before the grab";
    EXPECT_EQ(host.replaced[0], varied_picture({64, 48}));
    EXPECT_FALSE(controller->is_refresh_repeating()) << "nothing more comes after the release";
    EXPECT_EQ(host.replaced.size(), 1);

    // Cleared so that entry 0 is the time of the next press and entry 1 that of the first repeat.
    host.times.clear();
    panel->refresh_button()->pressed();
    EXPECT_EQ(host.times.size(), 1) << "at once on the press";
    ASSERT_TRUE(wait_until([&] { return host.times.size() >= 5; }, 5000));
    panel->refresh_button()->released();
    // The hold delay is 300 ms; 5 % less is 285.
    EXPECT_GE(host.times[1] - host.times[0], 285) << "the repeat waits for the hold (coarse timers: 5 % early)";
    EXPECT_EQ(host.exclusions.size(), 1) << "excluded once";

    host.ended = true;
    const int before = host.replaced.size();
    // Once the session has ended, even a direct call leaves the background alone.
    controller->refresh_background();
    EXPECT_EQ(host.replaced.size(), before);
}

TEST_F(ControllerFixture, LockBeforeAnySelectionAndDetachTwice)
{
    // No rectangle was set yet, so the feature receives an empty one, width 0, rather than none.
    // Switching off passes no rectangle at all.
    panel->lock_button()->setChecked(true);
    EXPECT_EQ(lock_log, QStringList{"1 0"}) << "enabled with the empty rectangle: no ratio yet";
    panel->lock_button()->setChecked(false);
    EXPECT_EQ(lock_log.last(), "0 -");
    controller->detach();
    controller->detach();
    EXPECT_EQ(lock_log.count("detach"), 1);
    panel->lock_button()->setChecked(true);
    model.set_rect(QRectF(0, 0, 300, 300));
    // The three entries are "1 0", "0 -" and a single "detach". Neither the second detach, the
    // button nor the new rectangle adds one.
    EXPECT_EQ(lock_log.size(), 3) << "nothing reaches the features after the detach";
    EXPECT_TRUE(panel->isHidden());
}

TEST(Countdown, CountsDownHidesAndFinishesOnce)
{
    // The texts the badge shows, one per one-second tick, before it finishes on the next.
    struct Case {
        int seconds;
        QStringList texts;
    };
    // With 2 the badge shows "2", then "1" after one tick, and finishes on the second. Zero and
    // negative values are shown as they are for one tick and finish on the first, so a wrong delay
    // cannot count on forever.
    const Case cases[] = {{2, {"2", "1"}}, {1, {"1"}}, {0, {"0"}}, {-3, {"-3"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        // A screen is passed for one case only, the one whose centring is checked at the end; the
        // others cover a badge without a screen.
        ScreenshotCountdown badge(c.seconds == 2 ? QGuiApplication::primaryScreen() : nullptr, c.seconds);
        EXPECT_TRUE(badge.isVisible());
        QStringList shown{badge.text()};
        EXPECT_EQ(badge.size(), QSize(96, 96));
        int finished = 0;
        QObject::connect(&badge, &ScreenshotCountdown::finished, [&] {
            ++finished;
            // A capture may start as soon as the end is announced, so the badge must not be able
            // to appear in it at that moment.
            EXPECT_TRUE(badge.isHidden() || platform::is_excluded_from_capture(badge.winId()))
                << "hidden, or left out of captures, when it announces the end";
        });
        // The condition also collects the texts: each poll adds the text if it changed. Polling is
        // enough because a text stays for a whole second.
        ASSERT_TRUE(wait_until(
            [&] {
                if (badge.text() != shown.last())
                    shown << badge.text();
                return finished == 1;
            },
            5000));
        EXPECT_EQ(shown, c.texts);
        EXPECT_TRUE(badge.isHidden());
        if (c.seconds == 2) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            EXPECT_EQ(badge.geometry().center(), screen.center());
        }
    }
}

TEST(DisplayChanges, OneCallPerBurstAndNoneAfterStop)
{
    // The address of this variable is what identifies the test's message. Being static, it can be
    // used by the classifier without a capture.
    static int marker = 0;
    const auto classify = [](const QByteArray& type, void* message) {
        return type == "test_display_change" && message == &marker;
    };
    int calls = 0;
    QElapsedTimer clock;
    clock.start();
    qint64 called_at = 0;
    DisplayChangeWatcher watcher([&] { ++calls, called_at = clock.elapsed(); }, nullptr, 500, classify);
    // An arbitrary value that must still be there at the end, as the filter only watches.
    qintptr result = 77;
    // The filter returns false even for a change it counts, so the event goes on to other
    // receivers.
    auto announce = [&] { EXPECT_FALSE(watcher.filter()->nativeEventFilter("test_display_change", &marker, &result)); };
    // Other events and other types neither count nor are claimed.
    EXPECT_FALSE(watcher.filter()->nativeEventFilter("xcb_generic_event_t", &marker, &result));
    // Right type but wrong message: the classifier needs both, and nothing becomes pending.
    EXPECT_FALSE(watcher.filter()->nativeEventFilter("test_display_change", nullptr, &result));
    EXPECT_FALSE(watcher.is_pending());

    // A burst: each change that comes while a call is pending puts the call off again.
    // The clock is read before each change, so the restart is never earlier than `last`; a
    // busy machine may stall between the change and the look at the timer, so that stall is
    // added back to what is left.
    qint64 last = clock.elapsed();
    announce();
    ASSERT_TRUE(watcher.is_pending());
    for (int i = 0; i < 2; ++i) {
        // Waits until more than 100 of the 500 ms have run off. A restart then lifts the remaining
        // time back to about 500, while without one it would stay below 400, so the limit of 450
        // separates the two.
        ASSERT_TRUE(wait_until([&] { return watcher.pending_ms() < 400; }, 2000));
        last = clock.elapsed();
        announce();
        const int left = watcher.pending_ms();
        EXPECT_GT(left + (clock.elapsed() - last), 450) << "the change put the call off again";
    }
    ASSERT_TRUE(wait_until([&] { return calls == 1; }, 3000));
    // Qt's coarse timers may fire up to 5 % early; both clocks count whole milliseconds.
    EXPECT_GE(called_at - last, 474);
    EXPECT_EQ(result, 77) << "the result is never touched";

    announce();
    ASSERT_TRUE(wait_until([&] { return calls == 2; }, 3000)) << "a change later than the interval counts again";

    announce();
    ASSERT_TRUE(watcher.is_pending());
    watcher.stop();
    // Checked through the pending state, so the test need not wait out the interval to see that no
    // call comes.
    EXPECT_FALSE(watcher.is_pending()) << "a stopped watcher has nothing left to call";
    EXPECT_EQ(calls, 2);
}

TEST(SmartSelectionAnimator, EasesRetargetsAndStops)
{
    QList<QRectF> applied;
    SmartSelectionAnimator animator([&](const QRectF& r) { applied.append(r); });
    EXPECT_DOUBLE_EQ(animator.progress(), 1.0);

    const QRectF a(0, 0, 100, 100), b(200, 0, 100, 100), c(0, 300, 50, 50);
    // An empty start rectangle offers nothing to move from, so the target is applied in the call
    // itself, exactly once.
    animator.animate_to(QRectF(), b);
    EXPECT_EQ(applied, QList<QRectF>{b}) << "from nothing: at once";
    applied.clear();

    QElapsedTimer clock;
    clock.start();
    animator.animate_to(a, b);
    ASSERT_TRUE(animator.is_running());
    ASSERT_TRUE(wait_until([&] { return !applied.isEmpty(); }, 2000));
    // A repeated request for the current target, as comes with each pointer move over the same
    // window, leaves the running animation alone.
    animator.animate_to(applied.last(), b);
    EXPECT_TRUE(animator.is_running()) << "the same target does not restart";
    ASSERT_TRUE(wait_until([&] { return clock.elapsed() >= 60; }, 2000));
    const QRectF now = applied.last();
    // Read before the retarget, because afterwards it could no longer be told whether the first
    // animation was still running.
    const bool was_running = animator.is_running(); // a loaded machine may have let it end
    const double before = animator.progress();
    animator.animate_to(now, c);
    if (was_running) {
        // Progress carries on instead of starting again at 0, so a series of new targets cannot
        // keep the animation going beyond its first end.
        EXPECT_GE(animator.progress(), before) << "the new target ends when the first would have";
    }
    ASSERT_TRUE(wait_until([&] { return !animator.is_running(); }, 2000));
    EXPECT_EQ(applied.last(), c);
    // Every rectangle handed out must have an area, including those between b and the smaller c.
    for (const QRectF& r : applied)
        EXPECT_TRUE(r.width() > 0 && r.height() > 0);

    applied.clear();
    animator.animate_to(c, a);
    // The rectangle has no width. Jumping there still stops the animation that was just started,
    // but an empty rectangle is not applied.
    animator.jump_to(QRectF(5, 5, 0, 10));
    EXPECT_FALSE(animator.is_running());
    EXPECT_TRUE(applied.isEmpty());
}

TEST(WindowChoice, OnlyWindowsAUserWouldSelect)
{
    const platform::TopLevelWindow frame{1, 10, 10, 210, 160, "Editor"};
    const platform::WindowFacts good{true, false, false, false, false, "Editor", frame};
    EXPECT_TRUE(platform::is_selectable_window(good));
    struct Case {
        const char* why;
        platform::WindowFacts facts;
    };
    // Copies the window that passes and changes one thing, so each refusal below can only come
    // from that change.
    auto with = [&](auto change) {
        platform::WindowFacts f = good;
        change(f);
        return f;
    };
    // The last two frames are both 100 wide, so they fail because of where they lie, not because
    // of their size. The frame that is too narrow runs from 10 to 39.
    const Case cases[] = {
        {"not viewable", with([](auto& f) { f.viewable = false; })},
        {"hidden", with([](auto& f) { f.hidden = true; })},
        {"tool window", with([](auto& f) { f.tool_window = true; })},
        {"desktop", with([](auto& f) { f.desktop = true; })},
        {"click-through", with([](auto& f) { f.click_through = true; })},
        {"blank title", with([](auto& f) { f.title = "  \t"; })},
        {"29 wide", with([](auto& f) { f.frame.right = f.frame.left + 29; })},
        {"left 10001", with([](auto& f) { f.frame.left = 10001, f.frame.right = 10101; })},
        {"right -1001", with([](auto& f) { f.frame.left = -1101, f.frame.right = -1001; })},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(platform::is_selectable_window(c.facts)) << c.why;
}

TEST(QuickCaptureRegion, FromTheDragWithinTheDesktop)
{
    const QRect desktop(0, 0, 1000, 800);
    // A press without movement gives width 0, not a region of one pixel.
    EXPECT_EQ(drag_region({100, 100}, {100, 100}, desktop).width(), 0);
    // Dragging up and to the left is put in order: the smaller values (100, 50) become the corner,
    // and the size is 200 by 150.
    EXPECT_EQ(drag_region({300, 200}, {100, 50}, desktop), QRect(100, 50, 200, 150));
    // The end point lies outside and is cut to the desktop's edge: 1000 - 900 and 800 - 700 leave
    // 100 by 100.
    EXPECT_EQ(drag_region({900, 700}, {1200, 900}, desktop), QRect(900, 700, 100, 100));
    // Negative coordinates are kept where the desktop reaches them: from -20 to 30 is 50 wide.
    EXPECT_EQ(drag_region({-20, 10}, {30, 40}, QRect(-100, 0, 200, 100)), QRect(-20, 10, 50, 30));
}

TEST(QuickCaptureOverlayDisplay, ShowsTheDragAndHidesThePanelWhenAsked)
{
    ToolSettingsManager* settings = settings_store();
    const QRect desktop(0, 0, 640, 480);
    for (const bool hide_on_drag : {false, true}) {
        SCOPED_TRACE(hide_on_drag);
        // Set before the overlay is built, with a new overlay for each value.
        settings->set_value(QStringLiteral("screenshot_info_hide_on_drag"), hide_on_drag);
        QuickCaptureOverlay overlay(settings);
        // A drag that has not moved yet already shows the overlay, but there is no size for the
        // panel to report.
        overlay.show_drag({100, 100}, {100, 100}, desktop);
        EXPECT_TRUE(overlay.isVisible());
        EXPECT_TRUE(overlay.info_panel()->isHidden()) << "no pixel yet";
        overlay.show_drag({100, 100}, {300, 250}, desktop);
        EXPECT_EQ(overlay.model()->rect(), QRectF(100, 100, 200, 150));
        EXPECT_EQ(overlay.info_panel()->isVisible(), !hide_on_drag);
        overlay.hide_drag();
        EXPECT_TRUE(overlay.isHidden());
        EXPECT_FALSE(overlay.is_active());
        // Hiding also empties the model, so the next drag does not begin with the old rectangle.
        EXPECT_TRUE(overlay.model()->rect().isEmpty());
    }
    // The second round leaves the setting at true; this puts it back for whatever uses the store
    // next.
    settings->set_value(QStringLiteral("screenshot_info_hide_on_drag"), false);
}

// The process-wide input hub starts the input hooks' thread: a process that never binds a
// gesture (a one-shot capture) never makes it, whatever it asks before.
TEST(QuickCaptureGestureInput, ReachesTheInputHubOnlyOnceGesturesAreConfigured)
{
    platform::FakeIntegration platform;
    // The test only means something if no hub exists yet. If an earlier test had left one behind,
    // this stops it here instead of letting the later checks mislead.
    ASSERT_EQ(InputHub::existing(), nullptr);
    {
        QuickCaptureInput input(nullptr);
        // These calls touch the hub only if there is one. Without a configured gesture the queries
        // answer no, and no input hook is installed.
        input.set_blocked(true);
        input.cancel_gesture();
        EXPECT_FALSE(input.accepts(1));
        EXPECT_FALSE(input.take_position(1));
        EXPECT_FALSE(input.gesture_binding(1));
        EXPECT_EQ(InputHub::existing(), nullptr);
        EXPECT_EQ(platform.hook_state->input_hook_installs, 0);

        // The first configured gesture, Ctrl with the left button, is what creates the hub.
        input.configure_gestures({{{QStringLiteral("ctrl")}, QStringLiteral("left")}}, true);
        EXPECT_NE(InputHub::existing(), nullptr);
        input.stop();
    }
    // Comes after the block, so the input is stopped and destroyed before the hub it was using
    // goes away.
    InputHub::shutdown();
}

} // namespace
} // namespace velqa::test
