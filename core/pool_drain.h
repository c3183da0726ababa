#pragma once
// Thread pools whose jobs lean on what the application object keeps (fonts, pixmaps, the event
// loop they post their results to) are emptied before that goes: a job still running while the
// application object is destroyed would lay out text or make a pixmap over a torn-down GUI.
//
// Threads: the GUI thread, with the application object made.

class QThreadPool;

namespace velqa {

// From now on pool's queued jobs are dropped, and its running ones finished, when the event loop
// ends (aboutToQuit) and again at the start of the application object's destruction, for a
// process that leaves without ending an event loop (a test program, an early return). The pool
// outlives both moments: it is unparented or a child of the application object.
void drain_pool_before_application_ends(QThreadPool* pool);

} // namespace velqa
