#pragma once
// The workers that must not run on while the process's static objects are destroyed. Something
// may end the process with exit() past the program's own end: Qt's X11 plug-in does, from the
// GUI thread, when its connection to the display breaks. A worker still running then would use
// what exit() destroys under it (the font cache of a text pin's layout, the OCR runtime and the
// engines' pool of a recognition). Each kind of worker registers how it is stopped where it is
// first made; the stops run once, on Qt's message that the connection broke (through the log's
// message handler, or this file's own when the log has none), before anything static goes. The
// program's own end stops its workers in its end steps and runs none of these.
//
// Threads: registration on the GUI thread. The stops run on the thread Qt's message comes on: the
// GUI thread when its event loop finds the connection broken, or a thread whose call to the
// display failed first; each stop is bounded, so one that waits on its own thread only runs out
// its time.

#include <QString>

#include <functional>

namespace velqa {

// stop ends the workers of its kind and joins them, within a bound of its own; false when one
// still runs after it. Once per kind of worker; a stop may run on any thread.
void add_worker_stop(const char* name, std::function<bool()> stop);

// Runs every registered stop once, newest first. A worker that did not end within its bound would
// run on under the destroyed statics: the process then ends at once, with exit_code, its streams
// flushed. Later calls do nothing.
void stop_workers_before_exit(int exit_code);

// Whether Qt's message says its connection to the display broke, the message that comes right
// before its exit(1).
bool tells_display_connection_lost(const QString& qt_message);

} // namespace velqa
