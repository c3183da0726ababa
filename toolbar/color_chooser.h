#pragma once
// The one colour chooser of the program: the system colour dialog when the setting
// color_picker_style is "system", otherwise the program's own ColorPickerDialog.

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace velqa {

class ColorPickerButton;

using ColorPreview = std::function<void(const QColor&)>;

// Empty when the user cancelled; preview gets every intermediate colour and, after a cancel
// that followed one, the initial colour again.
std::optional<QColor> choose_color(const QColor& initial, QWidget* anchor, const QString& title, bool show_alpha,
                                   const ColorPreview& preview = {});

// A colour button of the panels (the hue-ring kind) that opens choose_color.
ColorPickerButton* make_color_button(const QColor& color, bool show_alpha, int side, QWidget* parent = nullptr);

} // namespace velqa
