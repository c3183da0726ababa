#pragma once
// The last step of every orderly end: the event loop ends whatever is open. GUI thread.

namespace velqa {

// Qt's own quit first, which asks every window to close and ends the loop when they all do.
// That quit gives up at the first window that refuses its close (one that only hides, a progress
// window waiting for its task, a dialog that closes animated), and the windows it had not reached,
// the tray icon's own among them, then keep the process up for good. So when it gave up, every
// window still shown is asked to close once, whatever it answers (modal ones first, so that
// their loops are asked to end before the windows under them close), and the loop ends anyway,
// with every loop nested in it: a modal dialog's, a message box's, a local one. Outside every
// event loop there is nothing to end and nothing happens.
void quit_whatever_is_open();

} // namespace velqa
