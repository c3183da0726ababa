#pragma once
// How much of the processor a thread asks for. Long background work (an image fill while the
// editor stays open) gives way to the user interface; the threads it starts afterwards inherit
// the smaller share, so an engine's own workers give way too.

namespace velqa::platform {

// The calling thread yields to threads of normal priority from now on. Idempotent.
void run_current_thread_in_background();

// Whether the calling thread runs with the smaller share.
bool current_thread_in_background();

} // namespace velqa::platform
