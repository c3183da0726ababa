#pragma once
// A test that reads pixels waits for the paint of what it measures: being shown, exposed or
// mapped says nothing of whether the window has drawn its widgets yet, and two pictures of a
// window not yet drawn agree as well as two of one drawn. These wait until the widget has been
// painted at its current size after the call, with no layout or update of its window still
// queued and no animation of the window running; the screen variants then wait for the
// compositor's frame after that paint, so that the X server's pixels are the paint's.

#include <QImage>

class QWidget;

namespace velqa::test {

// True once the widget (shown, its window exposed) has been painted at its current size after
// the call, nothing queued would paint it again, and no animation of its window runs (one that
// loops without end never comes to rest and is left out). False at the deadline.
bool wait_painted(QWidget* widget, int limit_ms = 10000);

// The widget's own picture once wait_painted holds; its picture at the deadline otherwise.
QImage painted_grab(QWidget* widget, int limit_ms = 10000);

// wait_painted, then until the compositor has put that paint on the screen: what the X server
// shows of the widget is its paint.
bool wait_presented(QWidget* widget, int limit_ms = 10000);

// Every shown window of this program painted, then the compositor's frame after their paints
// and after the windows hidden before: the screen shows what this program drew, without what it
// took away.
bool wait_screen_presented(int limit_ms = 10000);

} // namespace velqa::test
