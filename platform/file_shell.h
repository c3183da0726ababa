#pragma once
// What the file manager does for a list of files a pin keeps: shows them selected in their
// folders' windows, and gives the icon the desktop shows for a file's type; and the desktop's
// handler of web addresses, which opens a link.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

#include <map>
#include <memory>

namespace velqa::platform {

// Why a link did not open: reason is one short line in the system's words; output is what the
// handler wrote to its error output, which may be long and is for the log.
struct LinkFailure {
    QString reason;
    QString output;
    bool empty() const { return reason.isEmpty(); }
};

class FileShell {
  public:
    virtual ~FileShell() = default;

    // Opens one file-manager window per folder with that folder's files selected, the folders
    // in ascending order and each folder's files in the given order. Returns at once; paths the
    // file manager cannot show are skipped without a message.
    virtual void reveal(const QStringList& paths) = 0;

    // The icon of the path's type (a folder's for a folder) at size pixels; null when there is
    // none. GUI thread.
    virtual QImage file_icon(const QString& path, int size) = 0;

    // Hands a web address to the desktop's handler for its scheme. done runs once, on the calling
    // (GUI) thread: with an empty failure when the handler took the address.
    virtual void open_link(const QUrl& url, std::function<void(const LinkFailure& failure)> done) = 0;
};

// The absolute parent folder of each path, mapped to its files (absolute, in the given order).
std::map<QString, QStringList> files_by_folder(const QStringList& paths);

std::unique_ptr<FileShell> make_file_shell();

} // namespace velqa::platform
