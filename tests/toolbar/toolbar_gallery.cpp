// Renders the toolbar, its "more" popup, every settings panel, the layout dialog and the colour
// dialog in the light and the dark theme at 100 % and 150 %, one picture each:
// toolbar_gallery <folder>.
#include "../canvas/canvas_test_support.h"
#include "../ui/memory_kit_settings.h"

#include "tests/support/gallery_page.h"
#include "toolbar/arrow_settings_panel.h"
#include "toolbar/border_shadow_popup.h"
#include "toolbar/color_picker_dialog.h"
#include "toolbar/hover_popup.h"
#include "toolbar/line_style_panels.h"
#include "toolbar/mosaic_settings_panel.h"
#include "toolbar/number_settings_panel.h"
#include "toolbar/text_settings_panel.h"
#include "toolbar/toolbar.h"
#include "toolbar/toolbar_handles.h"
#include "toolbar/toolbar_layout_dialog.h"
#include "toolbar/toolbar_layouts.h"
#include "toolbar/toolbar_more.h"
#include "toolbar/toolbar_watermark.h"
#include "toolbar/watermark_input_dialog.h"
#include "toolbar/watermark_settings_panel.h"
#include "toolbar/watermark_style_popup.h"
#include "ui/color_text.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>

#include <cstdio>

using namespace velqa;

namespace {

using Shot = velqa::test::GalleryShot;

// Takes the picture of a widget it doesn't own. The size is adjusted first so that a panel whose
// rows have just changed gets its new size, and pending events run after show() so that layout is
// done before the grab. The widget is hidden again afterwards.
QImage grab(QWidget* widget)
{
    widget->adjustSize();
    widget->show();
    QApplication::processEvents();
    QImage image = widget->grab().toImage();
    widget->hide();
    return image;
}

// Builds its widgets anew on each call, so they start under the theme and scale that main() has
// just set. The shots are in a fixed order because many reuse one toolbar and its panels, whose
// state carries over from shot to shot. The images are copies and outlive the widgets.
QList<Shot> render_all()
{
    QList<Shot> shots;
    QWidget host;
    Toolbar toolbar(nullptr, &screenshot_toolbar_definition());
    shots.append({"Toolbar (capture editor)", grab(&toolbar)});
    // The toolbar opens this popup itself, so it is grabbed directly and then closed through the
    // same object.
    toolbar.more().show_more_popup();
    QApplication::processEvents();
    shots.append({"More popup", toolbar.more().more_popup()->grab().toImage()});
    toolbar.more().hide_more_popup();
    // The tool is made current before its panel is requested. The number, text and mosaic panels
    // are used again further down with changed settings.
    for (const char* tool : {"pen", "highlighter", "spotlight", "rect", "arrow", "number", "text", "mosaic"}) {
        toolbar.set_current_tool(tool, false);
        QWidget* panel = toolbar.panels().ensure_settings_panel(tool);
        shots.append({QStringLiteral("Panel: %1").arg(tool), grab(panel)});
    }
    NumberSettingsPanel* number = toolbar.panels().number_panel();
    // The same panel as in the loop, now with more rows. grab() adjusts its size again.
    number->set_label_rows_visible(true);
    shots.append({"Number panel with its label group", grab(number)});
    NumberStylePopup styles;
    styles.set_current_style("hollow_bg");
    shots.append({"Number style popup", grab(&styles)});
    TextSettingsPanel* text = toolbar.panels().text_panel();
    // All three effects are switched on before the popups are taken, and they stay on for the
    // panel shot after the loop. The shadow's alpha of 0x66 is 102 of 255, or 40 %.
    text->set_background_state(true, QColor("#FFFF00"), 200);
    text->set_outline_state(true, Qt::white, 0.07);
    text->set_shadow_state(true, QColor(0, 0, 0, 0x66));
    for (QPushButton* button : {text->background_button(), text->outline_button(), text->shadow_button()})
        shots.append(
            {QStringLiteral("Text effect popup: %1").arg(button->toolTip()), grab(text->effect_popup(button))});
    shots.append({"Text panel with effects on", grab(text)});
    MosaicSettingsPanel* mosaic = toolbar.panels().mosaic_panel();
    mosaic->set_style("blur");
    mosaic->set_block_size(16);
    shots.append({"Mosaic panel, blur", grab(mosaic)});
    mosaic->set_style("smart_erase");
    shots.append({"Mosaic panel, smart erase", grab(mosaic)});
    WatermarkSettingsPanel* watermark = toolbar.watermark().watermark_panel();
    // Must come before set_text(), since the panel is reused for the shot with text.
    shots.append({"Watermark panel, no text", grab(watermark)});
    // A fixed moment is passed instead of the current time, so the picture doesn't change from one
    // run to the next.
    watermark->set_text("Confidential $yyyy-MM-dd$ - internal review copy", QDateTime(QDate(2026, 3, 4), QTime(9, 30)));
    WatermarkStyle diamond;
    diamond.layout = "diamond";
    watermark->set_style(diamond);
    shots.append({"Watermark panel with text", grab(watermark)});
    // A local child of the panel, destroyed before the toolbar, so the panel never deletes it. One
    // popup serves both layouts by loading a second style.
    WatermarkStylePopup style_popup(watermark);
    style_popup.load_style(diamond);
    shots.append({"Watermark style popup (diamond)", grab(&style_popup)});
    WatermarkStyle anchored;
    anchored.layout = "top_left";
    style_popup.load_style(anchored);
    shots.append({"Watermark style popup (anchored)", grab(&style_popup)});
    // The sample mixes quotes, a percent sign and %1, which is also the marker that QString::arg()
    // replaces, so the picture shows whether the text arrives unaltered.
    WatermarkInputDialog input("Draft $HH:mm$ 50% \"%1\"", "HH:mm:ss");
    shots.append({"Input Watermark", grab(&input)});
    QWidget dark_host;
    dark_host.resize(400, 300);
    BorderShadowPopup border(&dark_host);
    border.persist_box()->setChecked(true);
    border.show();
    QApplication::processEvents();
    shots.append({"Border and shadow popup", border.grab().toImage()});
    ToolbarLayoutDialog layout(load_toolbar_layout(test::settings_store(), screenshot_toolbar_definition()),
                               toolbar.layout_dialog_icons(), nullptr, screenshot_toolbar_definition());
    // The height is set by hand and follows the dialog scale. The local grab() would call
    // adjustSize() and undo it, so this dialog is shown and grabbed here.
    layout.resize(layout.width(), dialog_px(520));
    layout.show();
    QApplication::processEvents();
    shots.append({"Customize Toolbar", layout.grab().toImage()});
    // An alpha of 200 out of 255 gives the dialog a partly transparent colour to display.
    ColorPickerDialog colour(QColor(64, 140, 220, 200), true);
    colour.show();
    QApplication::processEvents();
    shots.append({"Colour dialog", colour.grab().toImage()});
    return shots;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("toolbar_gallery");
    QDir().mkpath(folder);
    // Set before the loop, because render_all() constructs a Toolbar on every pass.
    Toolbar::set_settings_manager(test::settings_store());
    test::MemoryKitSettings settings;
    UIThemeManager::instance()->init(&settings, &app);
    DialogScaleManager::instance()->init(nullptr);
    // Two themes times two scales make four pages.
    for (const char* theme : {"light", "dark"}) {
        UIThemeManager::instance()->set_mode(theme, false);
        for (int percent : {100, 150}) {
            // Toolbar and dialogs have separate scale managers. Both get the same percentage
            // before render_all() creates the widgets, so that a page doesn't mix sizes.
            UIScaleManager::instance()->set_percent(percent);
            DialogScaleManager::instance()->set_percent(percent);
            const QImage page = velqa::test::compose_gallery_page(
                QStringLiteral("Toolbar gallery: %1, %2 %").arg(theme).arg(percent), render_all());
            // The dark theme at 150 % in the default folder gives
            // toolbar_gallery/toolbar_dark_150.png.
            const QString file =
                QStringLiteral("%1/toolbar_%2_%3.png").arg(folder, QString::fromLatin1(theme)).arg(percent);
            page.save(file);
            std::printf("%s\n", qPrintable(file));
        }
    }
    return 0;
}
