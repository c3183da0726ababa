// A click-through pin lets real pointer input (XTest) through to the window below it, a window
// the window manager frames like the pin, also after the pin was framed again on a hide and
// show; without click-through the pin takes the click itself. And a pin taken through its modes
// from its menu and the wheel (its save dialog, and a text pin of its recognised text, among
// them) still draws the strokes its pen tool is given, whether the pen was chosen after the
// modes or before them.
#include "canvas/commands/command_undo_stack.h"
#include "canvas/items/stroke_item.h"
#include "canvas/pin_canvas.h"
#include "ocr/model_locations.h"
#include "pin/content/pin_content.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "recognition/recognize_thread.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/ocr/ocr_test_support.h"
#include "tests/support/placed.h"
#include "tests/support/wait_until.h"
#include "tests/support/x11_driver.h"
#include "toolbar/toolbar.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGraphicsItem>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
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

// What a menu row opens, and how the user leaves it.
enum class Dialog { none, cancelled };

// One menu choice of the mode sequences.
struct ModeRow {
    std::vector<const char*> path;
    Dialog dialog = Dialog::none;
};

// The modes the pin's menu runs in turn, each with the pin's drawing left as it was.
const ModeRow MENU_MODES[] = {{{"Reset size"}},
                              {{"Image transform", "Rotate right"}},
                              {{"Image transform", "Reset transform"}},
                              {{"Pin as text"}},
                              {{"Quick save"}},
                              {{"Save as"}, Dialog::cancelled},
                              {{"Copy"}},
                              {{"Lock"}},
                              {{"Lock"}},
                              {{"Hide annotations"}},
                              {{"Hide annotations"}}};

class PinClickThrough : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        // A middle click on the pin toggles its thumbnail: what shows that the pin took a click.
        settings->set_value(QStringLiteral("mouse_pin_thumbnail"), QStringLiteral("middle"));
        // "Pin as text" recognises with the installed models, as the program does.
        set_models_dir_override(installed_models_dir());
        RecognizeThread::set_service({[] { return true; },
                                      [this](const QImage& image, const std::atomic<bool>* cancel) {
                                          return service->run_recognition(image, cancel);
                                      },
                                      {}});
        ASSERT_TRUE(x.ok());
        backdrop.show();
        // Framed by the window manager after it maps: the clicks through the pins are meant for it.
        ASSERT_TRUE(wait_placed(&backdrop)) << places_seen(&backdrop);
    }

    void TearDown() override
    {
        settings->set_value(QStringLiteral("mouse_pin_thumbnail"),
                            settings->key_default(QStringLiteral("mouse_pin_thumbnail")));
        x.button(1, false);
        PinManager::instance()->close_all();
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
        RecognizeThread::stop_all(30000);
        RecognizeThread::set_service({});
        set_models_dir_override({});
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

    static QImage blue_image()
    {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(qRgb(40, 120, 200));
        return image;
    }

    // A pin over the backdrop (plain blue unless told), mapped where Qt has it; null when it
    // never shows there.
    PinWindow* exposed_pin(const QImage& image = blue_image())
    {
        PinWindow* p = PinManager::instance()->create_pin(image, {650, 350}, settings);
        return wait_placed(p) ? p : nullptr;
    }

    // Text, so that "Pin as text" recognises it and pins it beside the pin.
    static QImage text_page()
    {
        return render_page({QStringLiteral("Hello World"), QStringLiteral("Pinned text")}, 360, 200, 32);
    }

    // Runs one menu row; "Pin as text" has run once its text pin is shown beside the pin.
    void run_mode(PinWindow* p, const ModeRow& row)
    {
        ASSERT_TRUE(choose_from_menu(p, row.path, row.dialog));
        // A turn or a reset size moves the pin's corner: the next stroke is reckoned from it.
        ASSERT_TRUE(wait_placed(p)) << places_seen(p);
        if (row.path.back() != std::string_view("Pin as text"))
            return;
        ASSERT_TRUE(wait_until([] { return PinManager::instance()->live_pins().size() == 2; }, 60000));
        PinWindow* text = PinManager::instance()->live_pins().back();
        ASSERT_TRUE((text->context().content->text() != nullptr));
        ASSERT_TRUE(wait_until([&] { return text->windowHandle() && text->windowHandle()->isExposed(); }));
    }

    static int stroke_count(PinWindow* p)
    {
        const QList<QGraphicsItem*> items = p->context().canvas->scene()->items();
        return int(std::count_if(items.begin(), items.end(),
                                 [](QGraphicsItem* item) { return dynamic_cast<StrokeItem*>(item) != nullptr; }));
    }

    // Clicks the pen on the pin's toolbar (shown first when it is not).
    bool choose_pen(PinWindow* p)
    {
        if (!p->parts().toolbar->toolbar_visible())
            p->parts().toolbar->rule().toggle_toolbar();
        if (!wait_until([&] { return p->parts().toolbar->toolbar_visible(); }))
            return false;
        QAbstractButton* pen = p->context().toolbar->button(QStringLiteral("pen"));
        if (!pen || !wait_placed(pen))
            return false;
        click_at(pen->mapToGlobal(pen->rect().center()));
        return wait_until([&] { return p->context().modes.drawing; });
    }

    // The start of a row's stroke: the rows take lines down the pin, clear of its corner readout.
    static QPoint line_start(PinWindow* p, int row)
    {
        const QRect shown = p->geometry();
        return {shown.left() + shown.width() / 4, shown.top() + shown.height() / 3 + (row % 6) * shown.height() / 10};
    }

    // A real drag across the pin from a point; true once it became one new stroke and one undo
    // step.
    bool stroke_lands(PinWindow* p, QPoint from)
    {
        const int steps = p->context().canvas->undo_stack()->count();
        const int strokes = stroke_count(p);
        const int run = p->width() / 2;
        x.move_to(from.x(), from.y());
        x.sync();
        if (!wait_until([&] { return QCursor::pos() == from; }))
            return false;
        x.button(1, true);
        for (int i = 1; i <= 10; ++i)
            x.move_to(from.x() + i * run / 10, from.y() + i);
        x.button(1, false);
        x.sync();
        return wait_until([&] { return p->context().canvas->undo_stack()->count() == steps + 1; }) &&
               stroke_count(p) == strokes + 1;
    }

    void click_at(QPoint global, int button = 1)
    {
        x.move_to(global.x(), global.y());
        click(button);
    }

    // Opens the pin's menu with a real right click and clicks the rows whose texts start so, in
    // turn (a submenu row opens the submenu); the clicks come from a timer, which runs inside
    // the menu's own loop and inside a dialog's that the last row opens. Such a dialog is left
    // with Escape, as a user cancels it.
    bool choose_from_menu(PinWindow* p, const std::vector<const char*>& rows, Dialog dialog = Dialog::none)
    {
        std::size_t next = 0;
        bool dialog_seen = false;
        QTimer timer;
        timer.setInterval(100);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && dialog == Dialog::cancelled) {
                if (modal->isVisible() && modal->windowHandle() && modal->windowHandle()->isExposed() &&
                    QGuiApplication::focusWindow() == modal->windowHandle()) {
                    dialog_seen = true;
                    x.tap(XK_Escape);
                    x.sync();
                }
                return;
            }
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (next >= rows.size() || !menu || !placed_as_on_server(menu))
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
        return wait_until([&] {
            return next >= rows.size() && !QApplication::activePopupWidget() && !QApplication::activeModalWidget() &&
                   (dialog == Dialog::none || dialog_seen);
        });
    }

    ToolSettingsManager* settings = nullptr;
    X11Driver x;
    TestService service;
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
    ASSERT_TRUE(wait_until([&] { return p->context().modes.thumbnail; }));
    EXPECT_EQ(backdrop.presses, 0);
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(300, 200); }));

    p->set_click_through(true);
    // The click is meant for the window below: it goes once that window has the pointer.
    ASSERT_TRUE(wait_until([&] { return backdrop.underMouse(); }));
    click(1);
    EXPECT_TRUE(wait_until([&] { return backdrop.presses == 1; }));
    EXPECT_FALSE(p->context().modes.thumbnail);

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
    EXPECT_TRUE(wait_until([&] { return p->context().modes.thumbnail; }));
    EXPECT_EQ(backdrop.presses, before);
}

TEST_F(PinClickThrough, APinTakenThroughItsModesStillDrawsWithThePenItsToolbarGives)
{
    PinWindow* p = exposed_pin(text_page());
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
    ASSERT_TRUE(p->context().modes.click_through);
    p->set_click_through(false); // the bar's button, which the pointer cannot reach through the pin
    // The thumbnail moves and resizes the window on its own time: left the same way as entered,
    // once it has settled, so that the menu's right click finds the pin.
    const QSize full = p->size();
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(wait_until([&] { return p->context().modes.thumbnail && p->size() != full; }));
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(wait_until([&] { return !p->context().modes.thumbnail && p->size() == full; }));
    ASSERT_TRUE(wait_placed(p)) << places_seen(p);
    for (const ModeRow& row : MENU_MODES) {
        SCOPED_TRACE(row.path.back());
        ASSERT_NO_FATAL_FAILURE(run_mode(p, row));
    }
    ASSERT_FALSE(p->context().modes.thumbnail);
    ASSERT_FALSE(p->context().modes.locked);

    ASSERT_TRUE(choose_pen(p));
    EXPECT_TRUE(stroke_lands(p, line_start(p, 0)));
}

// The pen chosen first stays the tool through the modes that leave drawing on: after each, the
// toolbar still has it pressed, the canvas draws, and a stroke lands.
TEST_F(PinClickThrough, APenChosenBeforeTheModesKeepsDrawingThroughEach)
{
    PinWindow* p = exposed_pin(text_page());
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(choose_pen(p));
    ASSERT_TRUE(stroke_lands(p, line_start(p, 0)));
    int line = 1;
    for (const ModeRow& row : MENU_MODES) {
        SCOPED_TRACE(row.path.back());
        ASSERT_NO_FATAL_FAILURE(run_mode(p, row));
        EXPECT_EQ(p->context().toolbar->current_tool(), QStringLiteral("pen"));
        ASSERT_TRUE(p->context().modes.drawing);
        EXPECT_TRUE(stroke_lands(p, line_start(p, line++)));
    }
}

// The corner readout (zoom, opacity, lock, copies) shows over the pin for a moment: a stroke
// begun on it is drawn like any other.
TEST_F(PinClickThrough, AStrokeBegunOnTheCornerReadoutIsDrawn)
{
    PinWindow* p = exposed_pin();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(choose_pen(p));
    p->context().show_indicator(QStringLiteral("Locked, right-click to unlock"), 60000);
    const QLabel* readout = nullptr;
    for (const QLabel* label : p->findChildren<QLabel*>())
        if (label->isVisible() && label->text() == p->context().indicator->text())
            readout = label;
    ASSERT_NE(readout, nullptr);
    EXPECT_TRUE(stroke_lands(p, readout->mapToGlobal(readout->rect().center())));
}

} // namespace
} // namespace velqa::test
