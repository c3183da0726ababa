// The tray's "Save all pins as..." over pins, which stay on top of everything: its folder chooser
// must open above them, where the user sees it, on the test desktop's window manager.
#include "app/pin_wiring.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "platform/integration.h"
#include "platform/window_system.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

TEST(SaveAllPinsAs, TheFolderChooserOpensAboveThePinsInTheHomeFolder)
{
    QImage picture(500, 400, QImage::Format_RGB32);
    picture.fill(QColor(40, 140, 90));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    PinWindow* pin = PinManager::instance()->create_pin(picture, screen.topLeft() + QPoint(40, 40), settings_store());
    ASSERT_TRUE(wait_until([&] { return pin->isVisible(); }));
    platform::WindowSystem& windows = *platform::integration().window_system();
    const platform::NativeWindow pin_window = pin->winId();

    QString started_in;
    bool above = false;
    QTimer::singleShot(0, [&] {
        QFileDialog* chooser = nullptr;
        ASSERT_TRUE(wait_until([&] {
            chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            return chooser && chooser->isVisible();
        }));
        started_in = chooser->directory().absolutePath();
        const platform::NativeWindow chooser_window = chooser->winId();
        // Top first: the chooser over the pin.
        above = wait_until([&] {
            return windows.stacking_order({pin_window, chooser_window}) ==
                   std::vector<platform::NativeWindow>{chooser_window, pin_window};
        });
        chooser->reject();
    });
    save_all_pins_as(*PinManager::instance());
    EXPECT_TRUE(above) << "the chooser opened under the pin";
    EXPECT_EQ(started_in, QDir::homePath());
    PinManager::instance()->close_all();
    EXPECT_TRUE(wait_until([] { return PinManager::instance()->live_pins().isEmpty(); }));
}

} // namespace
} // namespace velqa::test
