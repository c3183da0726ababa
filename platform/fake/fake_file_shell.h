#pragma once
// A file shell that records what it was asked to reveal and to open, answers icons from a table
// and every link with link_failure.
#include "platform/file_shell.h"

#include <QHash>

#include <vector>

namespace velqa::platform {

class FakeFileShell final : public FileShell {
  public:
    void reveal(const QStringList& paths) override
    {
        for (const auto& [folder, files] : files_by_folder(paths))
            revealed.push_back({folder, files});
    }
    QImage file_icon(const QString& path, int size) override
    {
        const QImage icon = icons.value(path);
        return icon.isNull() ? icon : icon.scaled(size, size);
    }

    void open_link(const QUrl& url, std::function<void(const LinkFailure& failure)> done) override
    {
        opened.push_back(url);
        done(link_failure);
    }

    struct Reveal {
        QString folder;
        QStringList files;
    };
    std::vector<Reveal> revealed;
    QHash<QString, QImage> icons;
    std::vector<QUrl> opened;
    LinkFailure link_failure; // empty: every link is taken
};

} // namespace velqa::platform
