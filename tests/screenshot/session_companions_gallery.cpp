// Renders the editor's companions for review in the light and the dark theme at 100 % and
// 150 %: the information panel (text only and with its buttons), the magnifier and the busy bar
// over a stand-in desktop, the countdown badge, and the file-name and colour-format dialogs, one
// page each:
// session_companions_gallery <folder>.
#include "../canvas/canvas_test_support.h"
#include "../ui/memory_kit_settings.h"
#include "canvas/canvas_scene.h"
#include "canvas/canvas_view.h"
#include "canvas/selection_model.h"
#include "save/file_naming.h"
#include "screenshot/color_format_dialog.h"
#include "screenshot/file_name_dialog.h"
#include "screenshot/magnifier_widget.h"
#include "screenshot/screenshot_countdown.h"
#include "screenshot/screenshot_window.h"
#include "screenshot/selection_info_panel.h"
#include "screenshot/session_companions.h"
#include "settings/color_formats.h"
#include "settings/tool_settings_manager.h"
#include "tests/support/gallery_page.h"
#include "ui/color_text.h"
#include "ui/kit/busy_indicators.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;

// Draws the same picture on each call, so pages differ only by theme and scale. The sizes here are
// plain pixels, not ui_px: bar i starts at y 30 + 22i and is 200 + (53i mod 300) wide, so bar 1 is
// 253 and bar 6 is 218. Bars below a low image, such as the one behind the busy bar, are simply
// clipped.
QImage stand_in_desktop(QSize size, bool dark)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), dark ? QColor(30, 34, 42) : QColor(214, 226, 240));
    for (int i = 0; i < 18; ++i)
        painter.fillRect(QRect(40, 30 + i * 22, 200 + (i * 53) % 300, 8),
                         dark ? QColor(90, 96, 110) : QColor(120, 130, 150));
    painter.fillRect(QRect(300, 120, 90, 60), QColor(230, 153, 60));
    return image;
}

// A widget of the window drawn together with what lies below it.
QImage grab_window(QWidget& window)
{
    // The window has to be shown and its pending events handled before the grab, or layout and
    // visibility changes made just before would not be in the picture.
    window.show();
    QApplication::processEvents();
    return window.grab().toImage();
}

// Hides the dialog again after the grab, so the same object can be changed and passed in a second
// time, as the file-name dialog is.
QImage grab_dialog(QWidget& dialog)
{
    dialog.show();
    QApplication::processEvents();
    QImage image = dialog.grab().toImage();
    dialog.hide();
    return image;
}

// Builds each widget anew for one theme and scale. Both must already be set by the caller, because
// the sizes below are worked out by ui_px when this runs.
QList<Shot> render_all(bool dark)
{
    QList<Shot> shots;
    ToolSettingsManager* settings = test::settings_store();
    settings->set_value(QStringLiteral("smart_selection_mode"), QStringLiteral("off"));
    const QSize size(ui_px(620), ui_px(420));
    const QRectF selection(ui_px(140), ui_px(120), ui_px(300), ui_px(200));
    {
        // The scene rectangle starts at (0, 0) and has the image's size, so scene coordinates are
        // image pixels. The enclosing block destroys this window before the next one is built.
        ScreenshotWindow window(settings, stand_in_desktop(size, dark), QRectF(QPointF(0, 0), size));
        window.show();
        QApplication::processEvents();
        // Without this the magnifier could appear in the two pages meant for the information
        // panel.
        window.companions()->magnifier()->dismiss();
        SelectionModel* model = window.scene()->selection_model();
        // A drawn but unconfirmed selection gives the panel with text only; the confirm further
        // down is what brings in the buttons.
        model->set_drawn(true);
        model->set_rect(selection);
        shots.append({"Information panel while drawing", grab_window(window)});
        model->confirm(selection);
        SelectionInfoPanel* panel = window.companions()->info_panel();
        // The buttons are made available by hand so that the page shows the full row, whatever
        // features this session has.
        panel->set_feature_buttons_available(true, true, true);
        panel->set_buttons_visible(true);
        panel->lock_button()->setChecked(true);
        shots.append({"Information panel of a confirmed selection, all buttons, lock on", grab_window(window)});
        window.close_session();
    }
    {
        ScreenshotWindow window(settings, stand_in_desktop(size, dark), QRectF(QPointF(0, 0), size));
        window.show();
        QApplication::processEvents();
        window.companions()->magnifier()->move_to(QPointF(ui_px(300) + 3, ui_px(120) + 2));
        shots.append({"Magnifier over the frozen desktop", grab_window(window)});
        window.close_session();
    }

    {
        // The bar a copy or pin shows over the selection while a smart-erase fill finishes.
        QImage desktop = stand_in_desktop(QSize(ui_px(420), ui_px(120)), dark);
        WaitBar bar(nullptr, QSize(ui_px(260), ui_px(14)));
        bar.setProgress(0, 0);
        bar.show();
        QApplication::processEvents();
        QPainter painter(&desktop);
        painter.drawImage(QPoint((desktop.width() - bar.width()) / 2, (desktop.height() - bar.height()) / 2),
                          bar.grab().toImage());
        // The painter lets go of the image before it is copied into the list; copying a QImage
        // that is still being painted on forces a deep copy.
        painter.end();
        bar.hide();
        shots.append({"Busy bar over the selection (copy during a smart-erase fill)", desktop});
    }

    ScreenshotCountdown badge(nullptr, 3);
    QApplication::processEvents();
    // Leaves a margin of 20 pixels on each side of the badge: a badge of 96 by 96 gives a backdrop
    // of 136 by 136.
    QImage backdrop(badge.size() + QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    backdrop.fill(dark ? QColor(30, 34, 42) : QColor(214, 226, 240));
    {
        QPainter painter(&backdrop);
        painter.drawImage(QPoint(20, 20), badge.grab().toImage());
    }
    shots.append({"Countdown badge", backdrop});

    FileNameDialog names(
        {QStringLiteral("{time}"), QString(), QString(), QString(), QString(), QStringLiteral("original")}, nullptr,
        QStringLiteral("JPEG"));
    shots.append({"File Name Settings (pinned-image rule empty)", grab_dialog(names)});
    // Works on the dialog that was just grabbed, so the two pages show one dialog before and after
    // the reset.
    names.restore_defaults();
    shots.append({"File Name Settings (defaults)", grab_dialog(names)});
    ColorFormatDialog formats(default_color_formats());
    shots.append({"Manage Color Formats", grab_dialog(formats)});
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before the QApplication, which picks its platform plugin while it is constructed.
    // With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("session_companions_gallery");
    QDir().mkpath(folder);
    // Lives in main, so it is there for all four renders that use the theme manager.
    test::MemoryKitSettings kit;
    UIThemeManager::instance()->init(&kit, &app);
    DialogScaleManager::instance()->init(nullptr);
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            // Both scales change before render_all is called in the argument below; a page
            // rendered first would carry the previous percentage.
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            // The theme is a plain char pointer, so it is wrapped for the comparison; == on the
            // bare pointers would compare addresses, not text.
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Capture editor companions: %1, %2 %").arg(theme).arg(percent),
                render_all(QLatin1String(theme) == QLatin1String("dark")));
            // For the folder "out" the first page becomes out/session_companions_light_100.png.
            const QString file =
                QStringLiteral("%1/session_companions_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
