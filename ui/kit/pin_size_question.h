#pragma once
// The question before a very small pin: every way of pinning asks it, the capture editor's too,
// which does not reach the pin windows themselves. GUI thread.

#include <QSize>

class QWidget;

namespace velqa {

// A pin smaller than 30 pixels on a side asks before it is made.
bool is_pin_too_small(QSize size);
// True at once for a pin that is not too small; otherwise whether the user answered Yes.
bool confirm_pin_size(QSize size, QWidget* parent);

} // namespace velqa
