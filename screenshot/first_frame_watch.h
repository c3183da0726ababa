#pragma once
// Calls back once a window has handed on its first frame with its content widget painted in it:
// what that frame does not show can wait for it. GUI thread.

#include <functional>

class QWidget;

namespace velqa {

// window: the top-level widget content is shown in. Nothing happens when it has no native window
// yet; on_frame runs at most once, and never after window or content is gone.
void watch_first_frame(QWidget* window, QWidget* content, std::function<void()> on_frame);

} // namespace velqa
