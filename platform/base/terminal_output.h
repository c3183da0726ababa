#pragma once
// Whether the process's standard output or error is a terminal: a terminal acts on what it is
// written (an escape sequence moves the cursor, recolours or retitles the window, a direction
// mark turns the line around) where a file or a pipe only keeps it.

namespace velqa::platform::base {

enum class OutputStream { output, error };

bool writes_to_terminal(OutputStream stream);

} // namespace velqa::platform::base
