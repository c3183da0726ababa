#pragma once
// The Log page's actions that the dialog's save and the page's buttons share. GUI thread.

namespace velqa {

class PageContext;

// The Latest Log card's text: the file the logger writes now, or that none is open yet.
void refresh_latest_log_label(PageContext* context);
// Creates the stored log folder when missing and opens it with the desktop's URL handler.
void open_log_folder(PageContext* context);
// Opens the most recently modified daily log file, or says there is none yet.
void open_latest_log(PageContext* context);

} // namespace velqa
