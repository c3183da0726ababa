// A pin's modes and gestures on the test desktop: thumbnail mode (square, region, leaving it
// after a move), the user's mouse bindings (held presses, deferred clicks, double clicks, the
// lock), the border frame, the hover buttons and the toolbar rule, the in-app shortcuts and
// which pin they reach, dragging the content out, and a new pin kept below the editor.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_pixels.h"
#include "pin/output/pin_drag_out.h"
#include "pin/pin_border_overlay.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_mouse_bindings.h"
#include "pin/pin_shortcut_controller.h"
#include "pin/pin_thumbnail_state.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_auto_hide.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "platform/base/process_memory.h"
#include "platform/linux/x11/connection.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/pin_command_run.h"
#include "tests/pin/pin_expected_menu.h"
#include "tests/support/wait_until.h"
#include "toolbar/toolbar.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEnterEvent>
#include <QImage>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

const char* const BINDING_KEYS[] = {
    "mouse_pin_close",     "mouse_pin_reset",   "mouse_pin_thumbnail", "mouse_pin_region",  "mouse_pin_drag_out",
    "pin_lock_block_move", "pin_lock_hint",     "pin_auto_border",     "pin_hover_buttons", "pin_auto_toolbar",
    "pin_auto_shrink",     "screenshot_format", "pin_default_opacity"};

QImage checker(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, ((x / 10 + y / 10) % 2) ? qRgb(30, 60, 90) : qRgb(220, 200, 180));
    return image;
}

class PinModes : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        for (const char* key : BINDING_KEYS)
            settings->set_value(QString::fromLatin1(key), settings->key_default(QString::fromLatin1(key)));
        park_cursor();
    }

    void TearDown() override
    {
        PinManager::instance()->clear_capture_window();
        PinManager::instance()->close_all();
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    PinWindow* pin(QSize size = {400, 300}, QPoint at = {300, 300})
    {
        PinWindow* made = PinManager::instance()->create_pin(checker(size), at, settings);
        EXPECT_TRUE(wait_until([&] { return made->isVisible() && made->geometry() == QRect(at, size); }));
        return made;
    }

    // Far from every pin of these tests, on the second monitor.
    static void park_cursor() { move_cursor({3000, 900}); }
    static void move_cursor(QPoint global)
    {
        QCursor::setPos(global);
        EXPECT_TRUE(wait_until([&] { return QCursor::pos() == global; }));
    }

    // A mouse event on the pin's viewport, where the pin's bindings look first.
    static void mouse(PinWindow* p, QEvent::Type type, QPoint local, Qt::MouseButton button,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = p->context().view->viewport();
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(local), QPointF(viewport->mapToGlobal(local)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        QApplication::sendEvent(viewport, &event);
    }

    static void click(PinWindow* p, QPoint local, Qt::MouseButton button)
    {
        mouse(p, QEvent::MouseButtonPress, local, button);
        mouse(p, QEvent::MouseButtonRelease, local, button);
    }

    ToolSettingsManager* settings = nullptr;
};

// ---- thumbnail mode ----------------------------------------------------------------------------

TEST_F(PinModes, ThumbnailAwayFromThePointerIsASquareOnTheCentreAndLeavingItFollowsTheMove)
{
    PinWindow* p = pin();
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(p->context().modes.thumbnail);
    // Around the window's centre ((300 + 699) / 2, (300 + 599) / 2), showing the image's centre.
    EXPECT_TRUE(wait_until([&] { return p->geometry() == QRect(449, 399, 100, 100); }));
    EXPECT_EQ(p->parts().thumbnail->scene_center(), QPointF(200, 150));
    CanvasView* view = p->context().view;
    EXPECT_EQ(view->mapToScene(QPoint(50, 50)).toPoint(), QPoint(200, 150));
    EXPECT_FALSE(p->parts().toolbar->toolbar_visible());

    // Its menu keeps only what a thumbnail can do, with the mode ticked.
    QMenu menu;
    const PinMenuState state = pin_menu_state(p->parts());
    ASSERT_TRUE(state.thumbnail);
    PinContextMenu(&p->parts()).add_menu_items(&menu, state);
    const QStringList rows = pin_menu::built(menu);
    EXPECT_EQ(rows, pin_menu::expected(state));
    const qsizetype thumbnail_row =
        rows.indexOf(pin_menu_label(QStringLiteral("Thumbnail mode"), SettingKeyId::inapp_thumbnail));
    ASSERT_GE(thumbnail_row, 0);
    EXPECT_TRUE(menu.actions()[thumbnail_row]->isChecked());

    // Wheel, zoom keys and size reset do nothing while it lasts.
    QWheelEvent wheel(QPointF(50, 50), QPointF(p->mapToGlobal(QPoint(50, 50))), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(p, &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    p->reset_size();
    EXPECT_EQ(p->size(), QSize(100, 100));

    p->move(p->pos() + QPoint(50, 20));
    ASSERT_TRUE(wait_until([&] { return p->pos() == QPoint(499, 419); }));
    p->parts().thumbnail->toggle();
    EXPECT_FALSE(p->context().modes.thumbnail);
    EXPECT_TRUE(wait_until([&] { return p->geometry() == QRect(350, 320, 400, 300); }));
}

// The tray's two rows: every pin not yet in the mode enters it (one already there stays), and
// leaving brings each back to its own size and place.
TEST_F(PinModes, ThumbnailForAllTakesOnlyThePinsNotYetInTheMode)
{
    PinWindow* first = pin({400, 300}, {300, 300});
    PinWindow* second = pin({200, 160}, {900, 300});
    second->parts().thumbnail->toggle();
    ASSERT_TRUE(second->context().modes.thumbnail);
    const QRect second_square = second->geometry();
    PinManager::instance()->set_all_thumbnail(true);
    EXPECT_TRUE(first->context().modes.thumbnail);
    EXPECT_TRUE(second->context().modes.thumbnail) << "toggled twice it would have left the mode";
    EXPECT_TRUE(wait_until([&] { return first->geometry() == QRect(449, 399, 100, 100); }));
    EXPECT_EQ(second->geometry(), second_square);
    PinManager::instance()->set_all_thumbnail(false);
    EXPECT_FALSE(first->context().modes.thumbnail);
    EXPECT_FALSE(second->context().modes.thumbnail);
    EXPECT_TRUE(wait_until([&] {
        return first->geometry() == QRect(300, 300, 400, 300) && second->geometry() == QRect(900, 300, 200, 160);
    }));
}

TEST_F(PinModes, ThumbnailUnderThePointerNearTheImageEdgeIsPushedInsideTheImage)
{
    PinWindow* p = pin();
    move_cursor({310, 305});
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(p->context().modes.thumbnail);
    EXPECT_TRUE(wait_until([&] { return p->geometry() == QRect(260, 255, 100, 100); }));
    EXPECT_EQ(p->parts().thumbnail->scene_center(), QPointF(50, 50));
}

TEST_F(PinModes, ARightDragShrinksThePinToTheRegionAndATinyOneIsDropped)
{
    PinWindow* p = pin();
    mouse(p, QEvent::MouseButtonPress, {50, 40}, Qt::RightButton);
    mouse(p, QEvent::MouseMove, {1, 1}, Qt::RightButton); // within nothing: the band only
    mouse(p, QEvent::MouseMove, {150, 100}, Qt::RightButton);
    ASSERT_TRUE(p->parts().mouse->region_band());
    EXPECT_TRUE(p->parts().mouse->region_band()->isVisible());
    EXPECT_EQ(p->parts().mouse->region_band()->geometry(), QRect(QPoint(50, 40), QPoint(150, 100)));
    EXPECT_EQ(p->pos(), QPoint(300, 300)); // a held press never moves the window
    mouse(p, QEvent::MouseButtonRelease, {250, 190}, Qt::RightButton);
    EXPECT_FALSE(p->parts().mouse->region_band()->isVisible());
    ASSERT_TRUE(p->context().modes.thumbnail);
    EXPECT_TRUE(wait_until([&] { return p->geometry().size() == QSize(201, 151); }));
    EXPECT_EQ(p->geometry().topLeft(), QPoint(350, 340));
    ASSERT_TRUE(p->parts().thumbnail->region().has_value());
    EXPECT_EQ(p->parts().thumbnail->region()->topLeft(), QPointF(50, 40));

    // Back to full size; a region under 3 pixels on a side is dropped without a word.
    p->parts().thumbnail->toggle();
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(400, 300); }));
    mouse(p, QEvent::MouseButtonPress, {50, 40}, Qt::RightButton);
    mouse(p, QEvent::MouseMove, {150, 41}, Qt::RightButton);
    mouse(p, QEvent::MouseButtonRelease, {150, 41}, Qt::RightButton);
    EXPECT_FALSE(p->context().modes.thumbnail);
}

// ---- mouse bindings ----------------------------------------------------------------------------

TEST_F(PinModes, ShiftDoubleLeftTogglesThumbnailAndTheLockRefusesIt)
{
    PinWindow* p = pin();
    mouse(p, QEvent::MouseButtonDblClick, {100, 100}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(p->context().modes.thumbnail);
    // The release after the double click is swallowed: no window move ends, nothing else runs.
    mouse(p, QEvent::MouseButtonRelease, {100, 100}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_TRUE(p->context().modes.thumbnail);
    mouse(p, QEvent::MouseButtonDblClick, {50, 50}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(p->context().modes.thumbnail);

    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(400, 300); }));
    p->set_locked(true);
    mouse(p, QEvent::MouseButtonDblClick, {100, 100}, Qt::LeftButton, Qt::ShiftModifier);
    EXPECT_FALSE(p->context().modes.thumbnail);
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("Locked, right-click to unlock"));
    // A locked pin refuses a region as well.
    mouse(p, QEvent::MouseButtonPress, {50, 40}, Qt::RightButton);
    mouse(p, QEvent::MouseMove, {250, 190}, Qt::RightButton);
    mouse(p, QEvent::MouseButtonRelease, {250, 190}, Qt::RightButton);
    EXPECT_FALSE(p->context().modes.thumbnail);
}

TEST_F(PinModes, ALeftClickBindingHoldsThePressSoADragNeitherMovesNorCloses)
{
    settings->set_value(QStringLiteral("mouse_pin_close"), QStringLiteral("left"));
    PinWindow* p = pin();
    QPointer<PinWindow> guard(p);
    mouse(p, QEvent::MouseButtonPress, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(p->parts().mouse->has_pending_press());
    mouse(p, QEvent::MouseMove, {180, 160}, Qt::LeftButton);
    mouse(p, QEvent::MouseButtonRelease, {180, 160}, Qt::LeftButton);
    EXPECT_EQ(p->pos(), QPoint(300, 300));
    EXPECT_FALSE(p->parts().mouse->has_pending_press());
    EXPECT_FALSE(p->context().modes.closing);

    // A click within the drag distance closes at once: "doubleleft" is not bound.
    click(p, {100, 100}, Qt::LeftButton);
    EXPECT_TRUE(wait_until([&] { return guard.isNull(); }));
}

TEST_F(PinModes, ASingleClickWaitsForTheDoubleClickIntervalAndADoubleClickRunsOnlyItsOwnAction)
{
    settings->set_value(QStringLiteral("mouse_pin_reset"), QStringLiteral("right"));
    settings->set_value(QStringLiteral("mouse_pin_thumbnail"), QStringLiteral("doubleright"));
    PinWindow* p = pin();
    p->zoom_to(0.5, 0, 0);
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(200, 150); }));

    click(p, {20, 20}, Qt::RightButton);
    EXPECT_TRUE(p->parts().mouse->click_waiting());
    EXPECT_EQ(p->size(), QSize(200, 150));
    EXPECT_TRUE(wait_until([&] { return !p->parts().mouse->click_waiting(); }));
    EXPECT_TRUE(wait_until([&] { return p->size() == QSize(400, 300); }));

    p->zoom_to(0.5, 0, 0);
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(200, 150); }));
    click(p, {20, 20}, Qt::RightButton);
    mouse(p, QEvent::MouseButtonDblClick, {20, 20}, Qt::RightButton);
    mouse(p, QEvent::MouseButtonRelease, {20, 20}, Qt::RightButton);
    EXPECT_FALSE(p->parts().mouse->click_waiting());
    EXPECT_TRUE(p->context().modes.thumbnail);
    EXPECT_DOUBLE_EQ(p->zoom_scale(), 0.5); // the deferred reset never ran
}

// ---- border and hover --------------------------------------------------------------------------

TEST_F(PinModes, LockingShowsTheOrangeFrameAndUnlockingHidesItWhenBordersAreOff)
{
    settings->set_value(QStringLiteral("pin_auto_border"), false);
    PinWindow* p = pin();
    EXPECT_FALSE(p->findChild<PinBorderOverlay*>() && p->findChild<PinBorderOverlay*>()->isVisible());
    p->set_locked(true);
    ASSERT_TRUE(p->findChild<PinBorderOverlay*>());
    EXPECT_TRUE(p->findChild<PinBorderOverlay*>()->isVisible());
    EXPECT_EQ(p->findChild<PinBorderOverlay*>()->color(), QColor(255, 149, 0, 230));
    EXPECT_EQ(p->findChild<PinBorderOverlay*>()->geometry(), p->rect());
    p->set_locked(false);
    EXPECT_FALSE(p->findChild<PinBorderOverlay*>()->isVisible());

    // The border switched on follows the size; unlocked it is the focus colour, never orange.
    p->set_border(!p->context().modes.border);
    EXPECT_TRUE(p->findChild<PinBorderOverlay*>()->isVisible());
    p->zoom_to(0.5, 0, 0);
    EXPECT_TRUE(wait_until([&] { return p->findChild<PinBorderOverlay*>()->geometry() == QRect(0, 0, 200, 150); }));
    EXPECT_NE(p->findChild<PinBorderOverlay*>()->color(), QColor(255, 149, 0, 230));
    EXPECT_EQ(pin_border_color(true, true, QColor(1, 2, 3)), QColor(255, 149, 0, 230));
    EXPECT_EQ(pin_border_color(false, false, Qt::red), QColor(150, 150, 150, 200));
    EXPECT_EQ(pin_border_color(false, true, QColor(1, 2, 3)), QColor(1, 2, 3, 200));
}

TEST_F(PinModes, HoverButtonsFollowThePointerAndTheToolbarButtonKeepsTheToolbar)
{
    settings->set_value(QStringLiteral("pin_hover_buttons"), true);
    PinWindow* p = pin();
    EXPECT_FALSE(p->parts().toolbar->close_button()->isVisible());
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(p->mapToGlobal(QPoint(50, 50))));
    QApplication::sendEvent(p, &enter);
    EXPECT_TRUE(p->parts().toolbar->close_button()->isVisible());
    EXPECT_TRUE(p->parts().toolbar->toolbar_button()->isVisible());
    EXPECT_EQ(p->parts().toolbar->toolbar_button()->pos(), QPoint(400 - 63, 5));

    p->parts().toolbar->toolbar_button()->click();
    EXPECT_TRUE(p->parts().toolbar->toolbar_visible());
    // The pointer is away: leaving hides the buttons after their short delay; the toolbar a
    // click asked for stays until toggled again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(p, &leave);
    EXPECT_TRUE(p->parts().toolbar->close_button()->isVisible());
    EXPECT_TRUE(wait_until([&] { return !p->parts().toolbar->close_button()->isVisible(); }));
    EXPECT_FALSE(p->parts().toolbar->toolbar_button()->isVisible());
    ASSERT_TRUE(wait_until([&] { return !p->parts().toolbar->rule().hide_timer().isActive(); }));
    EXPECT_TRUE(p->parts().toolbar->toolbar_visible());
    p->parts().toolbar->rule().toggle_toolbar();
    EXPECT_FALSE(p->parts().toolbar->toolbar_visible());

    // Click-through hides the buttons and refuses the toolbar.
    QApplication::sendEvent(p, &enter);
    p->set_click_through(true);
    EXPECT_FALSE(p->parts().toolbar->close_button()->isVisible());
    p->parts().toolbar->rule().toggle_toolbar();
    EXPECT_FALSE(p->parts().toolbar->toolbar_visible());
}

// A thumbnail shows no toolbar, so neither the button that shows it: a region drag takes it away
// as the thumbnail key does, and the close button stays under the pointer.
TEST_F(PinModes, AThumbnailOfARegionTakesTheToolbarButtonAway)
{
    settings->set_value(QStringLiteral("pin_hover_buttons"), true);
    PinWindow* p = pin();
    QEnterEvent enter(QPointF(50, 50), QPointF(50, 50), QPointF(p->mapToGlobal(QPoint(50, 50))));
    QApplication::sendEvent(p, &enter);
    ASSERT_TRUE(p->parts().toolbar->toolbar_button()->isVisible());
    mouse(p, QEvent::MouseButtonPress, {50, 40}, Qt::RightButton);
    mouse(p, QEvent::MouseMove, {150, 100}, Qt::RightButton);
    mouse(p, QEvent::MouseButtonRelease, {250, 190}, Qt::RightButton);
    ASSERT_TRUE(p->context().modes.thumbnail);
    EXPECT_FALSE(p->parts().toolbar->toolbar_button()->isVisible());
    EXPECT_TRUE(p->parts().toolbar->close_button()->isVisible());
}

// ---- shortcuts ---------------------------------------------------------------------------------

TEST_F(PinModes, TheLetterRTogglesThumbnailButPicksTheRectangleWhileDrawing)
{
    PinWindow* p = pin();
    p->activateWindow();
    QTest::keyClick(p->context().view, Qt::Key_R);
    EXPECT_TRUE(p->context().modes.thumbnail);
    QTest::keyClick(p->context().view, Qt::Key_R);
    EXPECT_FALSE(p->context().modes.thumbnail);
    ASSERT_TRUE(wait_until([&] { return p->size() == QSize(400, 300); }));

    p->parts().toolbar->rule().toggle_toolbar();
    ASSERT_TRUE(p->context().toolbar);
    p->context().toolbar->set_current_tool(QStringLiteral("pen"), false);
    ASSERT_TRUE(p->context().modes.drawing);
    QTest::keyClick(p->context().view, Qt::Key_R);
    EXPECT_FALSE(p->context().modes.thumbnail);
    EXPECT_EQ(p->context().toolbar->current_tool(), QStringLiteral("rect"));
    // Escape leaves drawing; the next one closes the pin, unless the lock keeps it.
    QTest::keyClick(p->context().view, Qt::Key_Escape);
    EXPECT_FALSE(p->context().modes.drawing);
    p->set_locked(true);
    QTest::keyClick(p->context().view, Qt::Key_Escape);
    EXPECT_FALSE(p->context().modes.closing);
    QTest::keyClick(p->context().view, Qt::Key_L); // unlock
    EXPECT_FALSE(p->context().modes.locked);
    QTest::keyClick(p->context().view, Qt::Key_Escape);
    EXPECT_TRUE(p->context().modes.closing);
}

TEST_F(PinModes, ShortcutsReachTheLastPinUnderThePointerButNeverAClickThroughOne)
{
    PinShortcutController* shortcuts = PinShortcutController::instance();
    PinWindow* first = pin({300, 200}, {300, 300});
    PinWindow* second = pin({300, 200}, {400, 350});
    move_cursor({450, 400});
    EXPECT_EQ(shortcuts->pin_under_cursor(), second);
    second->set_click_through(true);
    EXPECT_EQ(shortcuts->pin_under_cursor(), first);
    first->set_click_through(true);
    EXPECT_EQ(shortcuts->pin_under_cursor(), nullptr);

    // While an editor is in front, no pin under the pointer is a target.
    first->set_click_through(false);
    QWidget editor;
    PinManager::instance()->set_capture_window(&editor);
    EXPECT_EQ(shortcuts->pin_under_cursor(), nullptr);
    PinManager::instance()->clear_capture_window();

    // Undo in thumbnail mode is not handled: the key passes on.
    first->parts().thumbnail->toggle();
    move_cursor(first->geometry().center());
    QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(shortcuts->normal_handler()->handle_key(&undo));
}

// ---- drag out ----------------------------------------------------------------------------------

TEST(PinDragPreview, TheLongerSideIsAtMostTheLimitAndTheHotSpotStaysInside)
{
    struct Row {
        QSize source;
        QSize preview;
    } rows[] = {{{1000, 500}, {240, 120}}, {{100, 50}, {100, 50}}, {{1, 1000}, {1, 240}}, {{0, 0}, {1, 1}}};
    for (const Row& row : rows)
        EXPECT_EQ(drag_preview_size(row.source, 240), row.preview) << row.source.width();
    EXPECT_EQ(drag_hot_spot({500, 250}, {240, 120}, 0.24), QPoint(120, 60));
    EXPECT_EQ(drag_hot_spot({-5, 2000}, {240, 120}, 0.24), QPoint(0, 119));
}

TEST_F(PinModes, DraggingAnImagePinOutOffersItsImageAndOneFileInTheChosenFormat)
{
    settings->set_value(QStringLiteral("screenshot_format"), QStringLiteral("BMP"));
    PinWindow* p = pin({640, 480});
    PinDragOut drag = prepare_pin_drag_out(p->context(), p->mapToGlobal(QPoint(630, 10)));
    ASSERT_TRUE(drag.content.image.valid());
    EXPECT_EQ(drag.content.image.get().size(), QSize(640, 480));
    ASSERT_EQ(drag.content.file_producers.size(), 1u);
    const QString name = drag.content.file_producers.front().first;
    EXPECT_TRUE(name.endsWith(QLatin1String(".bmp"))) << name.toStdString();
    EXPECT_FALSE(name.contains(QLatin1Char('/')));
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    ASSERT_TRUE(drag.content.file_producers.front().second(path));
    EXPECT_EQ(QImage(path).size(), QSize(640, 480));
    EXPECT_EQ(QImage(path).pixel(15, 5), checker({640, 480}).pixel(15, 5));
    // The preview is the pin at 240 pixels on its longer side; the press stays under the cursor.
    EXPECT_EQ(drag.preview.deviceIndependentSize().toSize(), QSize(240, 180));
    EXPECT_EQ(drag.hot_spot, QPoint(236, 4));

    // Preparing shows nothing and changes nothing of the pin.
    EXPECT_EQ(p->pos(), QPoint(300, 300));
    EXPECT_FALSE(p->parts().mouse->has_pending_press());
}

// ---- pixels ------------------------------------------------------------------------------------

// Noise in every colour byte: a pixel lost or moved by packing and unpacking shows.
QImage noise_picture(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, qRgb(state >> 24, (state >> 16) & 0xff, (x + y) & 0xff));
        }
    return image;
}

// What the X server holds of the window: its surface as it was last put on screen.
QImage on_screen(PinWindow* p)
{
    return QGuiApplication::primaryScreen()->grabWindow(p->winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(PinModes, APinLeftAlonePacksItsPixelsAndEveryUseUnpacksThemExactly)
{
    // A short rest, so that each step below starts from packed pixels.
    PinPixels::set_idle_time(std::chrono::milliseconds(30));
    struct RestoreIdle {
        ~RestoreIdle() { PinPixels::set_idle_time(std::chrono::milliseconds(2000)); }
    } restore_idle;
    settings->set_value(QStringLiteral("pin_auto_border"), false);
    const QImage picture = noise_picture({400, 300});
    PinWindow* p = PinManager::instance()->create_pin(picture, {300, 300}, settings);
    ASSERT_TRUE(wait_until([&] { return p->isVisible() && p->geometry() == QRect(QPoint(300, 300), picture.size()); }));
    BackgroundItem* background = p->context().canvas->scene()->background_item();
    const auto rest = [&] { return wait_until([&] { return p->context().content->pixels_packed(); }); };

    // In use, the tools, the view and the outputs share one buffer of the pin's pixels.
    EXPECT_EQ(background->image().constBits(), p->context().content->pixmap().toImage().constBits());
    EXPECT_EQ(background->shown_pixmap().cacheKey(), p->context().content->pixmap().cacheKey());
    ASSERT_TRUE(wait_until([&] { return on_screen(p) == picture; }));

    // A repaint after the rest draws the same pixels, and so does a new exposure of the window.
    ASSERT_TRUE(rest());
    p->context().view->viewport()->repaint();
    EXPECT_TRUE(wait_until([&] { return on_screen(p) == picture; }));
    ASSERT_TRUE(rest());
    p->hide();
    p->show();
    EXPECT_TRUE(wait_until([&] { return p->windowHandle()->isExposed() && on_screen(p) == picture; }));

    // The tools (mosaic, smart erase, the colour picker), the exports and recognition read them.
    ASSERT_TRUE(rest());
    EXPECT_EQ(background->image(), picture);
    ASSERT_TRUE(rest());
    EXPECT_EQ(p->context().current_image().convertToFormat(QImage::Format_RGB32), picture);
    ASSERT_TRUE(rest());
    EXPECT_EQ(p->context().ocr->ocr_image(), picture);
    ASSERT_TRUE(rest());
    EXPECT_EQ(PinManager::instance()->find_image_pin(picture), p);
    EXPECT_TRUE(p->context().content->pixels_packed()) << "a comparison keeps nothing unpacked";

    // Shrunk, the view shows a scaled copy, which rests packed and comes back the same.
    p->zoom_to(0.5, 0, 0);
    EXPECT_TRUE(wait_until([&] { return background->shown_size() == QSize(200, 150); }));
    const QImage shrunk = p->grab().toImage();
    ASSERT_TRUE(rest());
    EXPECT_EQ(p->grab().toImage(), shrunk);
    // Turned, mirrored and faded, the same.
    run_pin_command(p, u"rotate_right");
    run_pin_command(p, u"flip_horizontal");
    p->apply_wheel_action(QStringLiteral("opacity"), -1);
    EXPECT_TRUE(
        wait_until([&] { return background->shown_size() == QSize(200, 150) && p->size() == QSize(150, 200); }));
    const QImage turned = p->grab().toImage();
    ASSERT_TRUE(rest());
    EXPECT_EQ(p->grab().toImage(), turned);
    EXPECT_EQ(p->context().current_image().convertToFormat(QImage::Format_RGB32),
              p->context().transform.transform_image(picture));

    // Enlarged, the view scales the pin's own pixels while painting.
    run_pin_command(p, u"reset_transform");
    p->zoom_to(2.0, 0, 0);
    EXPECT_TRUE(wait_until([&] { return background->shown_size() == picture.size(); }));
    const QImage enlarged = p->grab().toImage();
    ASSERT_TRUE(rest());
    EXPECT_EQ(p->grab().toImage(), enlarged);
}

// What the process holds beyond what it held, once the queued work is done and freed heap
// pages went back to the system.
std::uint64_t settled_resident()
{
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
    platform::release_free_heap();
    return platform::resident_set_bytes();
}

// A picture that packs poorly, as a photograph does: every row its own bytes.
QImage big_noise(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    std::uint32_t state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            state = state * 1664525u + 1013904223u;
            row[x] = 0xff000000u | (state >> 8);
        }
    }
    return image;
}

// A pin much larger than the screen is shown shrunk: beside the surface of its window and the
// shrunk copy it shows (a screen's worth) it holds its own pixels once while in use, with alpha
// too (never the picture beside the premultiplied pixels it paints), and no more once left
// alone, whatever the caller does with its image.
TEST_F(PinModes, ABigPinHoldsItsPixelsOnce)
{
    const QSize size(8000, 8000);
    const std::uint64_t pixels = std::uint64_t(size.width()) * size.height() * 4;
    for (const bool translucent : {false, true}) {
        SCOPED_TRACE(translucent ? "with alpha" : "opaque");
        const std::uint64_t before = settled_resident();
        PinWindow* p = nullptr;
        {
            QImage picture = big_noise(size);
            if (translucent) {
                // Every other row half seen through.
                picture = picture.convertToFormat(QImage::Format_ARGB32);
                for (int y = 0; y < size.height(); y += 2) {
                    auto* row = reinterpret_cast<std::uint32_t*>(picture.scanLine(y));
                    for (int x = 0; x < size.width(); ++x)
                        row[x] &= 0x80ffffffu;
                }
            }
            p = PinManager::instance()->create_pin(picture, {0, 0}, settings);
            ASSERT_TRUE(wait_until([&] { return p->isVisible() && p->windowHandle()->isExposed(); }, 30000));
            p->repaint();
        }
        BackgroundItem* background = p->context().canvas->scene()->background_item();
        ASSERT_TRUE(wait_until([&] { return background->shown_size() == p->size() * p->devicePixelRatioF(); }, 30000));
        const std::uint64_t in_use = settled_resident();
        ASSERT_TRUE(wait_until([&] { return p->context().content->pixels_packed(); }, 60000));
        const std::uint64_t left_alone = settled_resident();
        EXPECT_LT(in_use - std::min(in_use, before), pixels + pixels / 4);
        EXPECT_LT(left_alone - std::min(left_alone, before), pixels + pixels / 4);
        p->close_pin();
        ASSERT_TRUE(wait_until([] { return PinManager::instance()->live_pins().isEmpty(); }));
        settled_resident();
    }
}

TEST_F(PinModes, APinLeftAloneLetsItsHiddenToolbarGoAndMakesItAgainWhenShown)
{
    PinPixels::set_idle_time(std::chrono::milliseconds(30));
    struct RestoreIdle {
        ~RestoreIdle() { PinPixels::set_idle_time(std::chrono::milliseconds(2000)); }
    } restore_idle;
    PinWindow* p = PinManager::instance()->create_pin(noise_picture({400, 300}), {300, 300}, settings);
    ASSERT_TRUE(wait_until([&] { return p->isVisible(); }));

    p->parts().toolbar->show_toolbar();
    ASSERT_TRUE(p->parts().toolbar->toolbar_visible());
    p->parts().toolbar->hide_toolbar();
    QPointer<Toolbar> first = p->context().toolbar;
    ASSERT_TRUE(wait_until([&] { return first.isNull(); })) << "a hidden toolbar outlives the rest";
    EXPECT_EQ(p->context().toolbar, nullptr);

    // Shown again, a whole toolbar that drives the canvas, as the first did.
    p->parts().toolbar->show_toolbar();
    ASSERT_TRUE(p->parts().toolbar->toolbar_visible());
    p->context().toolbar->set_current_tool(QStringLiteral("rect"), true);
    EXPECT_TRUE(wait_until([&] { return p->context().modes.drawing; }));
    p->context().toolbar->set_current_tool(QStringLiteral("cursor"), false);

    // One the user moved keeps its place, so it stays.
    p->context().toolbar->set_user_moved(true);
    p->parts().toolbar->hide_toolbar();
    QPointer<Toolbar> moved = p->context().toolbar;
    // Two rests of the pixels, each begun by a use after the hide, take longer than the toolbar's.
    BackgroundItem* background = p->context().canvas->scene()->background_item();
    for (int i = 0; i < 2; ++i) {
        background->image();
        ASSERT_TRUE(wait_until([&] { return p->context().content->pixels_packed(); }));
    }
    EXPECT_FALSE(moved.isNull());
    EXPECT_EQ(p->context().toolbar, moved.data());
}

// ---- stacking ----------------------------------------------------------------------------------

// Bottom to top, the index of the child of the root that holds window.
int stacking_index(xcb_window_t window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* conn = x11->connection();
    const xcb_window_t top = x11::top_level_of(conn, window);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(conn)).data->root;
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(conn, xcb_query_tree(conn, root), nullptr);
    if (!tree)
        return -1;
    const xcb_window_t* children = xcb_query_tree_children(tree);
    const int count = xcb_query_tree_children_length(tree);
    const int index = int(std::find(children, children + count, top) - children);
    std::free(tree);
    return index < count ? index : -1;
}

TEST_F(PinModes, APinMadeWhileTheEditorIsInFrontStaysBelowIt)
{
    // Like the capture editor: a window the window manager does not manage.
    QWidget editor(nullptr,
                   Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::X11BypassWindowManagerHint);
    editor.setGeometry(200, 200, 800, 600);
    editor.show();
    ASSERT_TRUE(wait_until([&] { return editor.windowHandle() && editor.windowHandle()->isExposed(); }));
    PinManager::instance()->set_capture_window(&editor);
    PinWindow* p = PinManager::instance()->create_pin(checker({300, 200}), {300, 300}, settings);
    ASSERT_TRUE(wait_until([&] { return p->windowHandle() && p->windowHandle()->isExposed(); }));
    // Activating it (the window manager raises what it activates) keeps it below as well.
    p->activateWindow();
    EXPECT_TRUE(wait_until([&] {
        const int pin_index = stacking_index(xcb_window_t(p->winId()));
        return pin_index >= 0 && pin_index < stacking_index(xcb_window_t(editor.winId()));
    })) << stacking_index(xcb_window_t(p->winId()))
        << " " << stacking_index(xcb_window_t(editor.winId()));

    // No restack request named the unmanaged editor: the window manager still frames new windows.
    QWidget later;
    later.setGeometry(50, 50, 120, 80);
    later.show();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const auto id = xcb_window_t(later.winId());
    EXPECT_TRUE(wait_until([&] { return x11::top_level_of(x11->connection(), id) != id; }));
}

// Every other shown window of the program lies below the dialog.
::testing::AssertionResult above_every_other_window(const QWidget& dialog)
{
    const int top = stacking_index(xcb_window_t(dialog.winId()));
    if (top < 0)
        return ::testing::AssertionFailure() << "the dialog is not stacked";
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window == &dialog || !window->isVisible() || !window->windowHandle() ||
            window->testAttribute(Qt::WA_DontShowOnScreen))
            continue;
        if (stacking_index(xcb_window_t(window->winId())) > top)
            return ::testing::AssertionFailure() << window->metaObject()->className() << " '"
                                                 << window->windowTitle().toStdString() << "' is above the dialog";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(PinModes, AModalDialogOpensAboveThePinsTheirToolbarsAndPanels)
{
    PinWindow* drawn_on = pin();
    pin({200, 150}, {500, 350}); // another one, over the first
    drawn_on->parts().toolbar->show_toolbar();
    ASSERT_TRUE(drawn_on->parts().toolbar->toolbar_visible());
    drawn_on->context().toolbar->set_current_tool(QStringLiteral("pen"), true);
    ASSERT_TRUE(wait_until([&] { return drawn_on->context().modes.drawing; }));
    ASSERT_TRUE(wait_until([&] {
        Toolbar* toolbar = drawn_on->context().toolbar;
        return toolbar && toolbar->windowHandle() && toolbar->windowHandle()->isExposed();
    }));

    // One modal to the pin, as its save dialog is, and one modal to the whole program, as a form
    // of another window is.
    for (const bool to_the_pin : {true, false}) {
        SCOPED_TRACE(to_the_pin ? "modal to the pin" : "modal to the program");
        QDialog dialog(to_the_pin ? drawn_on : nullptr);
        dialog.setWindowTitle(QStringLiteral("a modal dialog"));
        dialog.setGeometry(QRect(drawn_on->geometry().center(), QSize(320, 200)));
        dialog.setWindowModality(to_the_pin ? Qt::WindowModal : Qt::ApplicationModal);
        dialog.show();
        ASSERT_TRUE(wait_until([&] { return dialog.windowHandle() && dialog.windowHandle()->isExposed(); }));
        EXPECT_TRUE(wait_until([&] { return bool(above_every_other_window(dialog)); }))
            << above_every_other_window(dialog).message();
        dialog.reject();
    }
}

} // namespace
} // namespace velqa::test
