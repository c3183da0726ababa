// Pin windows and the pin manager on the test desktop (two 1920x1080 monitors): first geometry,
// wheel zoom and opacity with their indicator, the background rendered for the shown size,
// closing once, duplicates, hiding and showing, and saving all pins.
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/items/background_item.h"
#include "canvas/pin_canvas.h"
#include "pin/content/pin_first_copy.h"
#include "pin/pin_border_overlay.h"
#include "pin/pin_geometry.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_ocr_manager.h"
#include "pin/recognition/pin_recognised_text.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace velqa::test {
namespace {

QImage gradient(QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    return image;
}

void wheel(PinWindow* pin, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(pin->width() / 2.0, pin->height() / 2.0);
    QWheelEvent event(local, pin->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(pin, &event);
}

class Pins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        for (const char* key : {"pin_zoom_step", "pin_fine_zoom_step", "pin_opacity_step", "pin_zoom_anchor",
                                "pin_auto_shrink", "pin_default_opacity", "pin_point_out_repeats"})
            settings->set_value(QString::fromLatin1(key), settings->key_default(QString::fromLatin1(key)));
        ASSERT_GE(QGuiApplication::screens().size(), 1);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry().size(), QSize(1920, 1080));
    }

    void TearDown() override
    {
        PinManager::instance()->close_all();
        wait_until(
            [] { return QApplication::topLevelWidgets().isEmpty() || PinManager::instance()->live_pins().isEmpty(); });
    }

    PinWindow* pin(QSize size, QPoint at = {100, 100}, QImage image = {})
    {
        PinWindow* made = PinManager::instance()->create_pin(image.isNull() ? gradient(size) : image, at, settings);
        EXPECT_TRUE(wait_until([&] { return made->isVisible(); }));
        return made;
    }

    static QSize shown_background(PinWindow* p)
    {
        return p->context().canvas->scene()->background_item()->shown_size();
    }

    ToolSettingsManager* settings = nullptr;
};

TEST_F(Pins, AnOversizedImageOpensShrunkAndCentredAndOneWheelStepGoesToTheNextGridPoint)
{
    PinWindow* p = pin({3000, 2000});
    EXPECT_EQ(p->geometry(), QRect(190, 27, 1539, 1026));
    EXPECT_NEAR(p->zoom_scale(), 0.513, 1e-9);
    // The shrunk pin renders its background at the shown size, off the GUI thread.
    EXPECT_TRUE(wait_until([&] { return shown_background(p) == QSize(1539, 1026); }));

    wheel(p, 120);
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("60%"));
    EXPECT_TRUE(p->context().indicator->visible());
    // 1800 x 1200 is taller than the screen: the window manager keeps such a window on the
    // screen, so the size is checked on the pin's own record; the kept top-left is checked below
    // with a zoom that fits.
    EXPECT_DOUBLE_EQ(p->zoom_scale(), 0.6);
    EXPECT_EQ(scaled_size(p->context().base_size, p->zoom_scale()), QSize(1800, 1200));
    EXPECT_TRUE(wait_until([&] { return shown_background(p) == QSize(1800, 1200); }));
    // The indicator goes after its second.
    EXPECT_TRUE(wait_until([&] { return !p->context().indicator->visible(); }, 5000));
}

// An image decoded with the copy it first shows (a batch of dropped files): the window's first
// paint copies that copy's pixels instead of scaling the whole picture on the GUI thread, and they
// are the pixels the pin's own scaling gives, for each format a decoder hands over.
TEST_F(Pins, AShrunkImageDecodedWithItsFirstCopyShowsItAtOnceWithThePixelsOfItsOwnScaling)
{
    QImage translucent = gradient({3000, 2000}).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < translucent.height(); y += 3)
        for (int x = 0; x < translucent.width(); x += 2)
            translucent.setPixel(x, y, qRgba(x % 256, 90, y % 256, (x + y) % 256));
    const struct {
        const char* name;
        QImage image;
    } cases[] = {
        {"opaque", gradient({3000, 2000})},
        {"alpha", translucent},
        {"premultiplied alpha", translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage copy = pin_first_copy(c.image, pin_first_view({100, 100}, settings));
        ASSERT_EQ(copy.size(), QSize(1539, 1026));
        PinWindow* decoded = PinManager::instance()->create_image_pin(c.image, copy, {100, 100}, settings);
        // Before any event: the copy is what the first paint draws.
        EXPECT_EQ(shown_background(decoded), QSize(1539, 1026));
        const QImage first = decoded->context().canvas->scene()->background_item()->shown_pixmap().toImage();
        decoded->close_pin();
        PinWindow* plain = pin({3000, 2000}, {100, 100}, c.image);
        ASSERT_TRUE(wait_until([&] { return shown_background(plain) == QSize(1539, 1026); }));
        EXPECT_TRUE(first == plain->context().canvas->scene()->background_item()->shown_pixmap().toImage());
        plain->close_pin();
    }
    // A picture that fits its screen is shown as it is: no copy is made.
    EXPECT_TRUE(pin_first_copy(gradient({800, 600}), pin_first_view({100, 100}, settings)).isNull());
}

// The paints that reach a widget, by the area they cover.
class PaintLog : public QObject {
  public:
    explicit PaintLog(QWidget* widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
    QList<QRegion> regions;
};

// The focus going from one pin to another repaints no third pin: a batch of pins activating one
// after another repainted every earlier picture each time.
TEST_F(Pins, TheFocusMovingBetweenTwoPinsRepaintsNoThirdPin)
{
    settings->set_value(QStringLiteral("pin_auto_border"), true);
    PinWindow* first = pin({300, 200}, {100, 100});
    PinWindow* second = pin({300, 200}, {500, 100});
    PinWindow* third = pin({300, 200}, {900, 100});
    // Shown, and their recognition on opening (which draws its text layer) come and gone.
    for (PinWindow* shown : {first, second, third})
        ASSERT_TRUE(wait_until([&] {
            return shown->windowHandle() && shown->windowHandle()->isExposed() && shown->context().ocr->selection() &&
                   !shown->context().ocr->is_running();
        }));
    first->activateWindow();
    ASSERT_TRUE(wait_until([&] { return QApplication::activeWindow() == first; }));
    ASSERT_TRUE(first->findChild<PinBorderOverlay*>());
    // What came before is painted now: what is painted below comes from the focus change.
    for (PinWindow* shown : {first, second, third})
        shown->repaint();
    ASSERT_TRUE(first->context().is_active());
    PaintLog frame(first->findChild<PinBorderOverlay*>());
    PaintLog picture(third->context().view->viewport());
    second->activateWindow();
    ASSERT_TRUE(wait_until([&] { return QApplication::activeWindow() == second; }));
    ASSERT_FALSE(first->context().is_active());
    // The first pin's frame takes its new colour in the same pass that would repaint the third.
    ASSERT_TRUE(wait_until([&] { return !frame.regions.isEmpty(); }));
    EXPECT_TRUE(picture.regions.isEmpty()) << picture.regions.size();
}

TEST_F(Pins, ZoomStopsAtThirtyPixelsAndFourTimesAndTheLockRefusesIt)
{
    PinWindow* p = pin({1000, 600});
    for (int i = 0; i < 30; ++i)
        wheel(p, -120);
    EXPECT_EQ(p->size(), QSize(50, 30));
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("5%"));

    p->reset_size();
    EXPECT_EQ(p->size(), QSize(1000, 600));
    for (int i = 0; i < 40; ++i)
        wheel(p, 120);
    EXPECT_DOUBLE_EQ(p->zoom_scale(), 4.0);

    // A zoom that fits the screen is the window's own geometry.
    p->reset_size();
    p->zoom_to(1.5, 0, 0);
    EXPECT_TRUE(wait_until([&] { return p->geometry() == QRect(100, 100, 1500, 900); }));
    p->reset_size();
    p->set_locked(true);
    wheel(p, 120);
    EXPECT_EQ(p->size(), QSize(1000, 600));
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("Locked, right-click to unlock"));
}

TEST_F(Pins, CtrlWheelFadesByFivePercentAndAltWheelZoomsFinely)
{
    PinWindow* p = pin({400, 300});
    wheel(p, -120, Qt::ControlModifier);
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("α 95%"));
    EXPECT_DOUBLE_EQ(p->pin_opacity(), 0.95);
    EXPECT_NEAR(p->windowOpacity(), 0.95, 0.01);
    EXPECT_EQ(p->size(), QSize(400, 300));

    wheel(p, -120, Qt::AltModifier);
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("99%"));
    // Ctrl+Alt matches no binding: nothing changes.
    wheel(p, -120, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(p->context().indicator->text(), QStringLiteral("99%"));
    EXPECT_DOUBLE_EQ(p->pin_opacity(), 0.95);
}

TEST_F(Pins, ClosingTwiceClosesOnceAndTheLastPinEndsTheList)
{
    PinWindow* p = pin({200, 100});
    QSignalSpy closed(p, &PinWindow::closed);
    qRegisterMetaType<PinWindow*>();
    QSignalSpy pin_closed(PinManager::instance(), &PinManager::pin_closed);
    QSignalSpy all_closed(PinManager::instance(), &PinManager::all_pins_closed);
    QPointer<PinWindow> guard(p);
    p->close_pin();
    p->close_pin();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(pin_closed.count(), 1);
    EXPECT_EQ(all_closed.count(), 1);
    EXPECT_EQ(PinManager::instance()->count(), 0);
    EXPECT_TRUE(wait_until([&] { return guard.isNull(); }));
}

// Closing all pins (the exit, the tray) is one pass: each pin closes once, and the end is
// announced once instead of once per pin (each announcement rebuilds the tray's menu).
TEST_F(Pins, CloseAllClosesEveryPinOnceAndAnnouncesTheEndOnce)
{
    constexpr int kPins = 40;
    QList<QPointer<PinWindow>> made;
    int closes = 0;
    for (int i = 0; i < kPins; ++i) {
        PinWindow* p = PinManager::instance()->create_pin(gradient({60, 40}), {100 + 10 * i, 100}, settings);
        QObject::connect(p, &PinWindow::closed, [&closes] { ++closes; });
        made.append(p);
    }
    qRegisterMetaType<PinWindow*>();
    QSignalSpy pin_closed(PinManager::instance(), &PinManager::pin_closed);
    QSignalSpy all_closed(PinManager::instance(), &PinManager::all_pins_closed);
    PinManager::instance()->close_all();
    EXPECT_EQ(closes, kPins);
    EXPECT_EQ(pin_closed.count(), 0);
    EXPECT_EQ(all_closed.count(), 1);
    EXPECT_EQ(PinManager::instance()->count(), 0);
    EXPECT_TRUE(
        wait_until([&] { return std::all_of(made.begin(), made.end(), [](const auto& p) { return p.isNull(); }); }));
}

// At the program's end every pin stops its work and leaves the list, and its window stays through
// the closes the quit asks of every window (hiding and deleting each pin waits for the display
// server; the process's end takes the windows with it).
TEST_F(Pins, AtTheProgramsEndEveryPinStopsAndItsWindowOutlivesTheQuitsCloses)
{
    constexpr int kPins = 5;
    QList<QPointer<PinWindow>> made;
    for (int i = 0; i < kPins; ++i)
        made.append(PinManager::instance()->create_pin(gradient({60, 40}), {100 + 10 * i, 100}, settings));
    QSignalSpy all_closed(PinManager::instance(), &PinManager::all_pins_closed);
    PinManager::instance()->end_all_with_program();
    EXPECT_EQ(PinManager::instance()->count(), 0);
    EXPECT_EQ(all_closed.count(), 0);
    QApplication::closeAllWindows();
    // Deferred deletions run in the order they were asked: once this one has, a pin's would have.
    QPointer<QObject> later = new QObject;
    later->deleteLater();
    ASSERT_TRUE(wait_until([&] { return later.isNull(); }));
    for (const QPointer<PinWindow>& pin : made) {
        ASSERT_FALSE(pin.isNull());
        EXPECT_TRUE(pin->context().modes.closing);
        EXPECT_TRUE(pin->isVisible());
        EXPECT_EQ(pin->context().view, nullptr) << "the pin's canvas view was not let go";
    }
    qDeleteAll(made);
}

TEST_F(Pins, TheSamePixelsInAnotherFormatArePointedOutInsteadOfPinnedAgain)
{
    const QImage image = gradient({120, 80});
    PinWindow* p = pin({120, 80}, {300, 300}, image);
    PinManager* manager = PinManager::instance();
    EXPECT_EQ(manager->find_image_pin(image.convertToFormat(QImage::Format_ARGB32)), p);
    QImage other = image;
    other.setPixel(5, 5, qRgb(1, 2, 3));
    EXPECT_EQ(manager->find_image_pin(other), nullptr);
    const QPoint start = p->pos();
    EXPECT_TRUE(manager->point_out_pin(p));
    EXPECT_EQ(manager->count(), 1);
    EXPECT_TRUE(wait_until([&] { return p->pos() == start; })); // the wiggle ends where it began

    settings->set_value(QStringLiteral("pin_point_out_repeats"), false);
    EXPECT_EQ(manager->find_image_pin(image), nullptr);
}

TEST_F(Pins, HidingAndShowingAllKeepsTheFrontToBackOrder)
{
    PinManager* manager = PinManager::instance();
    QSignalSpy hidden(manager, &PinManager::all_hidden_changed);
    manager->set_all_hidden(true); // no pins: nothing happens
    EXPECT_EQ(hidden.count(), 0);

    PinWindow* back = pin({200, 150}, {200, 200});
    PinWindow* front = pin({200, 150}, {260, 240});
    front->raise();
    QApplication::processEvents();
    manager->set_all_hidden(true);
    EXPECT_TRUE(manager->all_hidden());
    EXPECT_FALSE(back->isVisible());
    EXPECT_FALSE(front->isVisible());
    manager->set_all_hidden(false);
    EXPECT_TRUE(back->isVisible() && front->isVisible());
    EXPECT_EQ(hidden.count(), 2);

    // A new pin while all are hidden shows them first.
    manager->set_all_hidden(true);
    pin({50, 50}, {600, 600});
    EXPECT_FALSE(manager->all_hidden());
    EXPECT_TRUE(back->isVisible());
}

TEST_F(Pins, SaveAllWritesNumberedFilesAtTheirBaseSizeWhateverTheZoom)
{
    PinWindow* first = pin({300, 200}, {50, 50});
    PinWindow* second = pin({160, 90}, {400, 50});
    pin({64, 48}, {700, 50});
    second->zoom_to(2.0, 0, 0);
    ASSERT_EQ(second->size(), QSize(320, 180));
    first->zoom_to(0.5, 0, 0);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("new/pins"));
    const auto [saved, failed] = PinManager::instance()->save_all_to_directory(folder, QStringLiteral("prefix"));
    EXPECT_EQ(saved, 3);
    EXPECT_EQ(failed, 0);
    const QSize expected[] = {{300, 200}, {160, 90}, {64, 48}};
    for (int i = 0; i < 3; ++i) {
        const QImage written(QDir(folder).filePath(QStringLiteral("prefix_00%1.png").arg(i + 1)));
        EXPECT_EQ(written.size(), expected[i]) << i;
    }
    EXPECT_EQ(QImage(QDir(folder).filePath(QStringLiteral("prefix_002.png"))).pixel(10, 20),
              gradient({160, 90}).pixel(10, 20));
    EXPECT_EQ(pin_save_file_name(QStringLiteral("p"), 1000), QStringLiteral("p_1000.png"));
}

TEST_F(Pins, SavingIntoAFolderThatCannotBeMadeCountsEveryPinAsFailed)
{
    pin({40, 40});
    pin({50, 50}, {300, 100});
    QTemporaryDir dir;
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const auto [saved, failed] =
        PinManager::instance()->save_all_to_directory(dir.filePath(QStringLiteral("file/sub")), QStringLiteral("x"));
    EXPECT_EQ(saved, 0);
    EXPECT_EQ(failed, 2);
}

TEST_F(Pins, CentringPutsEachPinInTheMiddleOfItsScreensAvailableArea)
{
    PinWindow* p = pin({300, 200}, {20, 20});
    PinManager::instance()->center_all_on_screen();
    const QRect avail = QGuiApplication::screenAt(QPoint(170, 120))->availableGeometry();
    EXPECT_EQ(p->pos(), QPoint(avail.left() + (avail.width() - 300) / 2, avail.top() + (avail.height() - 200) / 2));
}

TEST(PinSize, SmallPinsAsk)
{
    EXPECT_TRUE(is_pin_too_small(QSize(29, 400)));
    EXPECT_FALSE(is_pin_too_small(QSize(30, 30)));
}

} // namespace
} // namespace velqa::test
