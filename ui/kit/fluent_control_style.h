#pragma once
// The proxy style that paints the native look of the kit's push buttons, line edits and combo
// boxes (only those whose native-frame flag is set) and hands everything else to the platform's
// style. Installed per widget, never application-wide. One instance, never destroyed.

class QPainter;
class QPushButton;
class QStyle;
class QStyleOptionButton;

namespace velqa {

class PushButton;

QStyle* fluent_control_style();
void paint_push_button_label(const PushButton* button, const QStyleOptionButton* option, QPainter* painter,
                             const QStyle* style);

} // namespace velqa
