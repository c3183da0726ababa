// A click-through pin lets real pointer input (XTest) through to the window below it, a window
// the window manager frames like the pin, also after the pin was framed again on a hide and
// show; without click-through the pin takes the click itself.
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// An ordinary framed window below the pins, counting the presses that reach it.
class Backdrop : public QWidget {
  public:
    Backdrop() : QWidget(nullptr, Qt::Window) { setGeometry(500, 250, 600, 400); }
    int presses = 0;

  protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(230, 230, 220)); }
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class PinClickThrough : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        // A middle click on the pin toggles its thumbnail: what shows that the pin took a click.
        settings->set_value(QStringLiteral("mouse_pin_thumbnail"), QStringLiteral("middle"));
        ASSERT_TRUE(x.ok());
        backdrop.show();
        ASSERT_TRUE(wait_until([&] { return backdrop.windowHandle() && backdrop.windowHandle()->isExposed(); }));
    }

    void TearDown() override
    {
        settings->set_value(QStringLiteral("mouse_pin_thumbnail"),
                            settings->key_default(QStringLiteral("mouse_pin_thumbnail")));
        PinManager::instance()->close_all();
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    void click(int button)
    {
        x.button(button, true);
        x.button(button, false);
        x.sync();
    }

    ToolSettingsManager* settings = nullptr;
    X11Driver x;
    Backdrop backdrop;
};

TEST_F(PinClickThrough, AClickOnAClickThroughPinReachesTheWindowBelow)
{
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(qRgb(40, 120, 200));
    PinWindow* p = PinManager::instance()->create_pin(image, {650, 350}, settings);
    ASSERT_TRUE(wait_until([&] { return p->windowHandle() && p->windowHandle()->isExposed(); }));
    const QPoint centre = p->geometry().center();
    x.move_to(centre.x(), centre.y());
    x.sync();
    ASSERT_TRUE(wait_until([&] { return p->underMouse(); }));

    // The pin is in front: it takes the click, the window below sees nothing.
    click(2);
    ASSERT_TRUE(wait_until([&] { return p->in_thumbnail_mode(); }));
    EXPECT_EQ(backdrop.presses, 0);
    p->toggle_thumbnail();
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(300, 200); }));

    p->set_click_through(true);
    // The click is meant for the window below: it goes once that window has the pointer.
    ASSERT_TRUE(wait_until([&] { return backdrop.underMouse(); }));
    click(1);
    EXPECT_TRUE(wait_until([&] { return backdrop.presses == 1; }));
    EXPECT_FALSE(p->in_thumbnail_mode());

    // Hidden and shown again, the window manager frames it anew: the click still goes through.
    PinManager::instance()->set_all_hidden(true);
    ASSERT_TRUE(wait_until([&] { return !p->windowHandle()->isExposed(); }));
    PinManager::instance()->set_all_hidden(false);
    ASSERT_TRUE(wait_until([&] { return p->windowHandle()->isExposed(); }));
    click(1);
    EXPECT_TRUE(wait_until([&] { return backdrop.presses == 2; }));

    // Off again: the pin takes the clicks once more.
    p->set_click_through(false);
    ASSERT_TRUE(wait_until([&] { return p->underMouse(); }));
    const int before = backdrop.presses;
    click(2);
    EXPECT_TRUE(wait_until([&] { return p->in_thumbnail_mode(); }));
    EXPECT_EQ(backdrop.presses, before);
}

} // namespace
} // namespace velqa::test
