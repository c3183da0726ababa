// A click-through pin lets real pointer input (XTest) through to the window below it, a window
// the window manager frames like the pin, also after the pin was framed again on a hide and
// show; without click-through the pin takes the click itself. And a pin taken through its modes
// from its menu and the wheel still draws the stroke its pen tool is given.
#include "canvas/commands/command_undo_stack.h"
#include "canvas/pin_canvas.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "toolbar/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <vector>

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
        // Away from where the pins open: a pin mapped under a pointer that never moves is not
        // entered.
        x.move_to(20, 20);
        x.sync();
    }

    void click(int button)
    {
        x.button(button, true);
        x.button(button, false);
        x.sync();
    }

    // A plain blue pin over the backdrop, mapped; null when it never shows.
    PinWindow* exposed_pin()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(qRgb(40, 120, 200));
        PinWindow* p = PinManager::instance()->create_pin(image, {650, 350}, settings);
        return wait_until([&] { return p->windowHandle() && p->windowHandle()->isExposed(); }) ? p : nullptr;
    }

    void click_at(QPoint global, int button = 1)
    {
        x.move_to(global.x(), global.y());
        click(button);
    }

    // Opens the pin's menu with a real right click and clicks the rows whose texts start so, in
    // turn (a submenu row opens the submenu); the clicks come from a timer, which runs inside
    // the menu's own loop.
    bool choose_from_menu(PinWindow* p, const std::vector<const char*>& rows)
    {
        std::size_t next = 0;
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (next >= rows.size() || !menu || !menu->isVisible())
                return;
            for (QAction* action : menu->actions()) {
                if (action->text().startsWith(QString::fromLatin1(rows[next]))) {
                    ++next;
                    click_at(menu->mapToGlobal(menu->actionGeometry(action).center()));
                    return;
                }
            }
        });
        timer.start();
        QTimer::singleShot(0, [&] { click_at(p->geometry().center(), 3); });
        return wait_until([&] { return next >= rows.size() && !QApplication::activePopupWidget(); });
    }

    ToolSettingsManager* settings = nullptr;
    X11Driver x;
    Backdrop backdrop;
};

TEST_F(PinClickThrough, AClickOnAClickThroughPinReachesTheWindowBelow)
{
    PinWindow* p = exposed_pin();
    ASSERT_NE(p, nullptr);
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

TEST_F(PinClickThrough, APinTakenThroughItsModesStillDrawsWithThePenItsToolbarGives)
{
    PinWindow* p = exposed_pin();
    ASSERT_NE(p, nullptr);
    const QPoint centre = p->geometry().center();
    x.move_to(centre.x(), centre.y());
    click(4); // zoom in
    ASSERT_TRUE(wait_until([&] { return p->zoom_scale() > 1.0; }));
    x.key(0xffe3, true); // Control: fade
    click(5);
    x.key(0xffe3, false);
    x.sync();
    ASSERT_TRUE(wait_until([&] { return p->pin_opacity() < 1.0; }));

    ASSERT_TRUE(choose_from_menu(p, {"Mouse click-through"}));
    ASSERT_TRUE(p->is_click_through());
    p->set_click_through(false); // the bar's button, which the pointer cannot reach through the pin
    // The thumbnail moves and resizes the window on its own time: left the same way as entered,
    // once it has settled, so that the menu's right click finds the pin.
    const QSize full = p->size();
    p->toggle_thumbnail();
    ASSERT_TRUE(wait_until([&] { return p->in_thumbnail_mode() && p->size() != full; }));
    p->toggle_thumbnail();
    ASSERT_TRUE(wait_until([&] { return !p->in_thumbnail_mode() && p->size() == full; }));
    const std::vector<std::vector<const char*>> rows = {{"Reset size"},
                                                        {"Image transform", "Rotate right"},
                                                        {"Image transform", "Reset transform"},
                                                        {"Pin as text"},
                                                        {"Quick save"},
                                                        {"Copy"},
                                                        {"Lock"},
                                                        {"Lock"},
                                                        {"Hide annotations"},
                                                        {"Hide annotations"}};
    for (const auto& path : rows) {
        SCOPED_TRACE(path.back());
        ASSERT_TRUE(choose_from_menu(p, path));
    }
    ASSERT_FALSE(p->in_thumbnail_mode());
    ASSERT_FALSE(p->is_locked());

    if (!p->toolbar_visible())
        p->toggle_toolbar();
    ASSERT_TRUE(wait_until([&] { return p->toolbar_visible(); }));
    QAbstractButton* pen = p->toolbar()->button(QStringLiteral("pen"));
    ASSERT_NE(pen, nullptr);
    click_at(pen->mapToGlobal(pen->rect().center()));
    ASSERT_TRUE(wait_until([&] { return p->drawing_active(); }));

    const int before = p->canvas()->undo_stack()->count();
    const QPoint from = p->geometry().center() - QPoint(50, 0);
    x.move_to(from.x(), from.y());
    x.button(1, true);
    for (int i = 1; i <= 10; ++i)
        x.move_to(from.x() + i * 10, from.y() + i);
    x.button(1, false);
    x.sync();
    EXPECT_TRUE(wait_until([&] { return p->canvas()->undo_stack()->count() == before + 1; }));
}

} // namespace
} // namespace velqa::test
