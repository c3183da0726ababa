// A shown toolbar on the test desktop: it sits next to a selection anywhere on either monitor
// with its panel on screen, and a real click on a tool button reaches a hosted canvas, whose
// next stroke takes the colour chosen in the panel.
#include "../canvas/canvas_test_support.h"

#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/commands/command_undo_stack.h"
#include "canvas/commands/item_commands.h"
#include "canvas/tools/tool_controller.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "toolbar/color_row.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_layouts.h"

#include <QAbstractGraphicsShapeItem>
#include <QApplication>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace velqa;

namespace {

// A canvas host that turns down every optional service: there is no magnifier, and right clicks,
// double clicks and the default finish are all declined. has_double_click_action() answers with a
// set false, not an empty optional, so the caller gets a definite no.
class HostWindow : public QWidget, public CanvasHost {
  public:
    MagnifierOverlay* magnifier() override { return nullptr; }
    bool handles_right_click() const override { return false; }
    void handle_right_click(QMouseEvent*) override {}
    std::optional<bool> has_double_click_action(QMouseEvent*) override { return false; }
    bool handles_double_click() const override { return false; }
    bool handle_double_click(QMouseEvent*) override { return false; }
    bool has_default_finish() const override { return false; }
    void finish_default(QMouseEvent*) override {}
    QWidget* host_widget() override { return view; }
    void update_toolbar_position() override { ++placements; }

    // Null until a test assigns it, and host_widget() returns it as it is. The window is the
    // view's Qt parent and deletes it, so this pointer doesn't own it.
    CanvasView* view = nullptr;
    int placements = 0;
};

// Two opposite corners are enough for upright rectangles. QRect's bottomRight() is the last pixel
// inside: on a screen 1920 wide starting at 0, a bar 100 wide at x 1820 ends at 1919 and passes,
// while at 1821 it ends at 1920 and fails.
bool inside(const QRect& outer, const QRect& inner)
{
    return outer.contains(inner.topLeft()) && outer.contains(inner.bottomRight());
}

} // namespace

class ToolbarDesktop : public ::testing::Test {
  protected:
    // Runs before each test, so the stored layout is replaced and the static settings manager is
    // set before a test builds its Toolbar.
    void SetUp() override
    {
        test::reset_tool_settings();
        test::settings_store()->set_value(screenshot_toolbar_definition().settings_key, QString());
        Toolbar::set_settings_manager(test::settings_store());
    }
};

TEST_F(ToolbarDesktop, SitsNextToTheSelectionAndKeepsItsPanelOnScreenOnBothMonitors)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // With a single monitor the test stops here, because the loop below would then say nothing
    // about moving between screens.
    ASSERT_GE(screens.size(), 2);
    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    toolbar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toolbar));
    toolbar.set_current_tool("pen", false);
    QWidget* panel = toolbar.panels().paint_panel();
    // The panel's geometry is measured in every case below, so it has to be visible before the
    // first one.
    ASSERT_TRUE(velqa::test::wait_until([&] { return panel->isVisible(); }, 3000));

    struct Case {
        const char* where;
        double fx, fy, fw, fh; // the selection as fractions of the screen
        bool below;            // the toolbar goes under the selection
    };
    // The three cases with below false reach the screen's bottom edge (0.85 + 0.15 = 1.0), leaving
    // no room under them. The others end at 0.6 of the height or higher.
    const Case cases[] = {
        {"middle", 0.3, 0.3, 0.3, 0.2, true},       {"top left", 0.0, 0.0, 0.2, 0.2, true},
        {"top right", 0.8, 0.0, 0.2, 0.2, true},    {"right edge", 0.85, 0.4, 0.15, 0.2, true},
        {"left edge", 0.0, 0.4, 0.1, 0.2, true},    {"bottom", 0.3, 0.85, 0.3, 0.15, false},
        {"full screen", 0.0, 0.0, 1.0, 1.0, false}, {"bottom right", 0.9, 0.9, 0.1, 0.1, false},
    };
    for (QScreen* screen : screens) {
        const QRect s = screen->geometry();
        for (const Case& c : cases) {
            // The screen's origin is added because all screens share one desktop coordinate
            // system. On a 1920 wide monitor that starts at x 1920, "middle" begins at 1920 + 0.3
            // * 1920 = 2496.
            const QRectF selection(s.x() + c.fx * s.width(), s.y() + c.fy * s.height(), c.fw * s.width(),
                                   c.fh * s.height());
            toolbar.position_near(selection, nullptr);
            const std::string label = std::string(c.where) + " of " + screen->name().toStdString();
            // Window moves can take effect later, so the geometry is polled. The bar and the panel
            // must both be on this screen without overlapping. A timeout ends the test, and the
            // message gives the last positions seen.
            ASSERT_TRUE(velqa::test::wait_until(
                [&] {
                    return inside(s, toolbar.frameGeometry()) && inside(s, panel->frameGeometry()) &&
                           !panel->frameGeometry().intersects(toolbar.frameGeometry());
                },
                3000))
                << label << " toolbar " << toolbar.frameGeometry().x() << "," << toolbar.frameGeometry().y()
                << " panel " << panel->frameGeometry().x() << "," << panel->frameGeometry().y();
            EXPECT_EQ(toolbar.placed_below(), c.below) << label;
            if (c.below) {
                EXPECT_GE(toolbar.y(), int(selection.bottom())) << label;
            }
            // The bar's right end passes the selection's right edge by the more handle and 4 pixels,
            // unless a screen edge stops it.
            const int passing = selection.toRect().right() + toolbar.scaled_width("more") + 4;
            // QRect's right() is the last pixel inside. With a screen from 0 to 1919, a bar of 600
            // and a handle of 20, "middle" ends at 1151, so passing is 1175 and x is 575. "Left
            // edge" ends at 191, which gives 215 - 600 = -385, raised to 0. "Right edge" ends at
            // 1919 and is held at 1919 - 600 = 1319.
            const int x = std::max(s.left(), std::min(passing - toolbar.width(), s.right() - toolbar.width()));
            EXPECT_EQ(toolbar.x(), x) << label;
        }
    }
}

TEST_F(ToolbarDesktop, ARealClickChoosesTheCanvasToolAndThePanelColourIsTheNextStrokes)
{
    // Declared before the window and the toolbar, so it is destroyed after them. The view points
    // to it and the lambdas below capture it by reference.
    auto scene = test::make_scene({1000, 450});
    HostWindow window;
    window.resize(1100, 500);
    window.view = new CanvasView(scene.get(), &window);
    window.view->setGeometry(0, 0, 1100, 500);
    // The window is its parent, but the toolbar is a later local and so is destroyed first, which
    // removes it from the window's children before the window deletes them.
    Toolbar toolbar(&window, &screenshot_toolbar_definition());
    // This connection and the next are what join the toolbar to the canvas here: the chosen tool
    // goes to the scene, and the panel's colour goes in as a style with its other two values
    // unset.
    QObject::connect(&toolbar, &Toolbar::tool_changed, [&](const QString& tool) {
        scene->set_current_tool(tool == "cursor" ? QStringLiteral("cursor") : tool);
    });
    QObject::connect(toolbar.panels().paint_panel(), &PaintSettingsPanel::color_changed,
                     [&](const QColor& colour) { scene->apply_style(colour, std::nullopt, std::nullopt); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    toolbar.move(10, 300);
    toolbar.show();
    toolbar.raise();

    QPushButton* pen = qobject_cast<QPushButton*>(toolbar.button("pen"));
    ASSERT_TRUE(velqa::test::wait_until([&] { return pen->isVisible(); }, 3000));
    // Being visible is not enough. The real pointer hits a screen position, so the button must
    // have its final place before mapToGlobal() is called.
    ASSERT_TRUE(test::wait_placed(pen)) << test::places_seen(pen);
    test::X11Driver driver;
    ASSERT_TRUE(driver.ok());
    const QPoint target = pen->mapToGlobal(pen->rect().center());
    driver.move_to(target.x(), target.y());
    driver.button(1, true);
    driver.button(1, false);
    driver.sync();
    // The click travels through the X server and the event loop, so the tool changes some time
    // after sync() and has to be waited for.
    ASSERT_TRUE(velqa::test::wait_until([&] { return scene->tool_controller()->current_tool_id() == "pen"; }, 3000));
    EXPECT_TRUE(pen->isChecked());
    PaintSettingsPanel* panel = toolbar.panels().paint_panel();
    ASSERT_TRUE(velqa::test::wait_until([&] { return panel->isVisible(); }, 3000));
    QPushButton* blue = panel->color_row()->swatches()[3];
    QTest::mouseClick(blue, Qt::LeftButton, {}, blue->rect().center());

    QWidget* port = window.view->viewport();
    // The stroke is sent straight to the viewport, the widget that receives a scroll area's mouse
    // events. Only the tool button needs the real pointer.
    QTest::mousePress(port, Qt::LeftButton, {}, {60, 60});
    // The moves run from (80, 70) to (180, 120), so the last one is already at the release point.
    for (int i = 1; i <= 6; ++i)
        QTest::mouseEvent(QTest::MouseMove, port, Qt::NoButton, {}, QPoint(60 + 20 * i, 60 + 10 * i));
    QTest::mouseRelease(port, Qt::LeftButton, {}, {180, 120});
    // An index of 1 means that the stroke made exactly one undo step, which also makes command(0)
    // valid below.
    ASSERT_TRUE(velqa::test::wait_until([&] { return scene->undo_stack()->index() == 1; }, 3000));
    const auto* add = dynamic_cast<const AddItemCommand*>(scene->undo_stack()->command(0));
    ASSERT_NE(add, nullptr);
    auto* stroke = dynamic_cast<QAbstractGraphicsShapeItem*>(add->item());
    ASSERT_NE(stroke, nullptr);
    // rgb() leaves out the alpha, so a stroke drawn with some transparency still matches.
    EXPECT_EQ(stroke->pen().color().rgb(), QColor(0, 0, 255).rgb());
    window.view->teardown();
}
