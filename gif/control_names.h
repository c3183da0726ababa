#pragma once
// What the recorder's and the playback toolbars' controls say of themselves: an icon has no words,
// so the tooltip is what a screen reader names the control by too, and both change together
// (start and stop, pause and resume). GUI thread.

#include <QString>

class QWidget;

namespace velqa {

// Sets the control's tooltip and its accessible name to tip.
void set_control_tip(QWidget* control, const QString& tip);

} // namespace velqa
