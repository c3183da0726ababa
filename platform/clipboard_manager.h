#pragma once
// Whether a clipboard manager runs that keeps the clipboard's content once its owner ends.
// On X11 the clipboard is served by the program that set it; a manager (the owner of
// CLIPBOARD_MANAGER) takes a copy when Qt hands the content over at exit. GUI thread.

namespace velqa::platform {

bool clipboard_manager_running();

} // namespace velqa::platform
