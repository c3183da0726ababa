#pragma once
// The writes a save of the settings window runs, read off what its pages handed to their page
// context: each live binding and part, placed by the page that holds its control, in save order.
// GUI thread only.

#include "settings_dialog/save_order.h"

#include <vector>

namespace velqa {

class PageContext;

// The live bindings and parts of context in the order a save writes them; a control no page of
// the context's stack holds counts as after the pages.
std::vector<SaveWriter> save_writers(const PageContext& context);

} // namespace velqa
