/*
 * Runs a modal colour choice and returns the accepted colour, or nothing after a cancel.
 * choose_color reads the setting on each call and passes its arguments on to one of two helpers.
 * They build different dialogs but take the same course: place the dialog near the anchor, forward
 * passing colours, run it, and undo the preview on a cancel. make_color_button routes the canvas's
 * button class into the same choice through a process-wide callback.
 */
#include "toolbar/color_chooser.h"

#include "canvas/widgets/color_picker_button.h"
#include "settings/tool_settings_manager.h"
#include "toolbar/color_picker_dialog.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QColorDialog>

namespace velqa {

namespace {

// With the alpha channel hidden the user cannot see a transparency that came in with the initial
// colour, so it is dropped: alpha 128 becomes 255.
QColor opaque_unless(QColor color, bool show_alpha)
{
    if (!show_alpha)
        color.setAlpha(255);
    return color;
}

std::optional<QColor> choose_with_system_dialog(const QColor& initial, QWidget* anchor, const QString& title,
                                                bool show_alpha, const ColorPreview& preview)
{
    QColorDialog dialog(initial.isValid() ? initial : QColor(Qt::white));
    dialog.setWindowTitle(title.isEmpty() ? velqa::tr("Select Color", "ColorPickerDialog") : title);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    dialog.setOption(QColorDialog::ShowAlphaChannel, show_alpha);
    if (anchor != nullptr) {
        // The placement is computed from the dialog's size, so the size has to be settled first.
        dialog.adjustSize();
        position_near_anchor(&dialog, anchor);
    }
    bool previewed = false;
    if (preview) {
        QObject::connect(&dialog, &QColorDialog::currentColorChanged, &dialog, [&](const QColor& color) {
            preview(opaque_unless(color, show_alpha));
            previewed = true;
        });
    }
    if (exec_dialog(&dialog, anchor) == QDialog::Accepted)
        return opaque_unless(dialog.selectedColor(), show_alpha);
    // Only a caller that was shown a passing colour needs the initial one back; if nothing
    // changed, the callback is never called.
    if (previewed)
        preview(initial);
    return std::nullopt;
}

std::optional<QColor> choose_with_own_dialog(const QColor& initial, QWidget* anchor, const QString& title,
                                             bool show_alpha, const ColorPreview& preview)
{
    ColorPickerDialog dialog(initial, show_alpha);
    if (!title.isEmpty())
        dialog.setWindowTitle(title);
    if (anchor != nullptr) {
        dialog.adjustSize();
        position_near_anchor(&dialog, anchor);
    }
    bool previewed = false;
    if (preview) {
        // Connected after construction, because the constructor already emits this signal for the
        // initial colour. No opaque_unless here: the dialog forces alpha to 255 itself when
        // show_alpha is false.
        QObject::connect(&dialog, &ColorPickerDialog::currentColorChanged, &dialog, [&](const QColor& color) {
            preview(color);
            previewed = true;
        });
    }
    if (exec_dialog(&dialog, anchor) == QDialog::Accepted)
        return dialog.selected_color();
    if (previewed)
        preview(initial);
    return std::nullopt;
}

} // namespace

std::optional<QColor> choose_color(const QColor& initial, QWidget* anchor, const QString& title, bool show_alpha,
                                   const ColorPreview& preview)
{
    if (ToolSettingsManager::instance()->color_picker_style() == QLatin1String("system"))
        return choose_with_system_dialog(initial, anchor, title, show_alpha, preview);
    return choose_with_own_dialog(initial, anchor, title, show_alpha, preview);
}

ColorPickerButton* make_color_button(const QColor& color, bool show_alpha, int side, QWidget* parent)
{
    // The canvas's buttons open whatever chooser is installed; every panel button opens ours.
    static const bool installed = [] {
        // The static's initialiser runs once per process, when the first panel button is made.
        ColorPickerButton::set_color_chooser([](const QColor& initial, QWidget* anchor, const QString& title,
                                                bool alpha) { return choose_color(initial, anchor, title, alpha); });
        return true;
    }();
    (void)installed;
    const bool ring = true;
    return new ColorPickerButton(color, show_alpha, side, ring, parent);
}

} // namespace velqa
