#pragma once
// A web address handed to the desktop's handler for its scheme, and the one box that says so when
// nothing took it: the reason in the system's words and the address itself, which the user can
// then open by hand. GUI thread.

#include "platform/file_shell.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace velqa {

// How a link is handed to the desktop: done gets an empty failure when something took it. The
// platform's link handler unless replaced (tests script it); an empty one restores that.
using LinkOpener = std::function<void(const QUrl& url, std::function<void(const platform::LinkFailure& failure)> done)>;
void set_link_opener(LinkOpener opener);

// Opens url; opened runs once the handler took it. When nothing did, the handler's report goes to
// the log under log_tag and "Could not open the link" shows the reason and the address, one box
// at a time: a later failure while it shows brings it forward with the latest of them.
void open_link_or_say(QWidget* parent, const QUrl& url, const char* log_tag, std::function<void()> opened = {});

} // namespace velqa
