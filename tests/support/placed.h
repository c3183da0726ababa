#pragma once
// A test that moves the real pointer to a point of a window reckons that point from where Qt
// believes the window stands. Qt takes a window's place from the window manager's notices, and
// on a busy machine those can trail the X server: a window just shown, moved or resized can stand
// on the server where Qt does not have it yet (Qt still believing (0, 0) for a moment), or not be
// mapped at all, and a press there lands on whatever lies below. These wait until the two agree.

#include <string>

class QWidget;

namespace velqa::test {

// The widget's window is exposed and Qt has its top-left where the X server has it.
bool placed_as_on_server(const QWidget* widget);

// Until placed_as_on_server holds for the widget's window; false at the deadline.
bool wait_placed(const QWidget* widget, int limit_ms = 10000);

// Where Qt and the X server have the widget's window, for a failure's message.
std::string places_seen(const QWidget* widget);

} // namespace velqa::test
