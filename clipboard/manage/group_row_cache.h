#pragma once
// The records of the rows of the manage dialog's content list, read from the store by id when a
// row is first shown. GUI thread.
//
// A group holds up to 100 000 items and the list shows a screenful: the list is filled with ids
// alone, and the records of a stretch of rows around the one asked for come in one store read,
// cut to what a row shows. A search needs every row's title and text, so it reads them all at
// once and they stay until the list is filled again.

#include "clipboard/clipboard_item.h"

#include <QHash>
#include <QList>

#include <optional>

namespace velqa::clipboard {

class ClipboardManager;

class GroupRowCache {
  public:
    GroupRowCache(ClipboardManager* store, QList<qint64> ids);

    const QList<qint64>& ids() const { return ids_; }
    // The row record of one of the ids (its text maybe cut, content_cut); null when the store
    // has no item of that id. position: where the id stands in ids(), a hint that is checked.
    const ClipboardItem* row(qint64 id, qsizetype position = -1);
    // The first path of a file item, else the whole content (read again when the row is cut).
    QString search_text(qint64 id, qsizetype position = -1);
    // Reads every row's record that is not held yet, in one store read.
    void load_all();

  private:
    void load(const QList<qint64>& wanted);

    ClipboardManager* store_;
    QList<qint64> ids_;
    QHash<qint64, ClipboardItem> rows_;
    QHash<qint64, bool> missing_;
    bool all_loaded_ = false;
};

} // namespace velqa::clipboard
