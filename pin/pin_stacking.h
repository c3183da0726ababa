#pragma once
// Keeps a new pin below the capture editor that is still in front: whenever the window manager
// maps, raises or activates the pin while the editor shows, the pin is restacked below the
// editor and the editor raised again, which also covers an editor the window manager does not
// manage. GUI thread.

#include <QObject>
#include <QPointer>

class QWidget;

namespace velqa {

// Ends once the editor is hidden or gone, or with the pin.
void keep_pin_below(QWidget* pin, QWidget* front);

} // namespace velqa
