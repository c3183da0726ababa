// Renders an animated pin part way through its file, the same pin while a seek skips ahead (its
// wait bar), and its context menu with the playback rows, over a light and a dark desktop at
// 100 % and 150 % interface scale, for review: pin_animation_gallery <folder> [--twice]. With
// --twice the pin is also pictured after it was hidden and shown again ("_second" pictures).
#include "pin/content/animation_pin_content.h"
#include "pin/content/animation_source.h"
#include "pin/content/pin_animation.h"
#include "pin/content/pin_content.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "tests/pin/content/gif_fixture.h"
#include "tests/support/gallery_page.h"
#include "tests/support/wait_until.h"
#include "tests/ui/memory_kit_settings.h"
#include "ui/kit/busy_indicators.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>

namespace {

QImage menu_shot(velqa::PinWindow* pin)
{
    QMenu menu;
    velqa::PinContextMenu(&pin->parts()).fill(&menu, pin->geometry().center());
    menu.adjustSize();
    menu.show();
    QApplication::processEvents();
    const QImage shot = menu.grab().toImage();
    menu.hide();
    return shot;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir sandbox;
    qputenv("VELQA_TEST_SANDBOX", sandbox.path().toUtf8());
    const bool twice = velqa::test::take_twice_option(argc, argv);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("pin_animation_gallery");
    QDir().mkpath(folder);
    const QString gif = sandbox.filePath(QStringLiteral("progress.gif"));
    velqa::test::GifSpec spec;
    spec.size = {320, 180};
    spec.frames = 12;
    spec.delay_cs = 8;
    if (!velqa::test::write_gif(gif, spec))
        return 1;
    velqa::test::MemoryKitSettings kit;
    velqa::UIScaleManager::instance()->init(&kit);
    for (const int percent : {100, 150}) {
        velqa::UIScaleManager::instance()->set_percent(percent);
        for (const char* theme : {"light", "dark"}) {
            velqa::UIThemeManager::instance()->set_mode(theme, false);
            velqa::PinWindow* pin = velqa::PinManager::instance()->create_animation_pin(
                velqa::load_animation_source(gif), QPoint(200, 200), nullptr);
            velqa::test::activate_window(pin);
            velqa::PinAnimation* animation = pin->context().content->animation();
            if (!animation)
                return 1;
            // Paused on the fifth frame, as a user stepping through would see it.
            animation->set_paused(true);
            for (int i = 0; i < 4; ++i)
                animation->step_frames(1);
            velqa::test::wait_until([&] { return animation->current_index() == 4; });
            const QImage still = pin->grab().toImage();
            const QImage menu = menu_shot(pin);
            pin->context().content->animation_content()->on_seek_progress(6, 10);
            velqa::test::wait_until([&] {
                return pin->context().content->animation_content()->wait_bar() &&
                       pin->context().content->animation_content()->wait_bar()->isVisible();
            });
            const QImage seeking = pin->grab().toImage();
            const QString file =
                QStringLiteral("%1/pin_animation_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            velqa::test::compose_gallery_page(QStringLiteral("Animated pin (%1 %, %2)").arg(percent).arg(theme),
                                              {{QStringLiteral("Paused on frame 5"), still},
                                               {QStringLiteral("Seeking"), seeking},
                                               {QStringLiteral("Menu"), menu}})
                .save(file);
            std::printf("%s\n", qPrintable(file));
            if (twice) {
                // Hidden and shown again, still paused where it was left.
                velqa::test::reopen_window(pin);
                const QString second = velqa::test::second_opening_file(file);
                velqa::test::compose_gallery_page(
                    QStringLiteral("Animated pin (%1 %, %2)").arg(percent).arg(theme),
                    {{QStringLiteral("Shown again"), pin->grab().toImage()}, {QStringLiteral("Menu"), menu_shot(pin)}})
                    .save(second);
                std::printf("%s\n", qPrintable(second));
            }
            pin->close_pin();
            app.processEvents();
        }
    }
    return 0;
}
