#pragma once
// What happens to the clipboard history's data as a whole, told to whoever shows it: the store
// closes for the data folder to move, and the data is open again (moved, or the data found in a
// chosen folder). The storage actions announce it; each history window subscribes, so the move
// needs to know no window. One per process; GUI thread.

#include <QObject>

namespace velqa::clipboard {

class ClipboardDataNotifier : public QObject {
    Q_OBJECT

  public:
    static ClipboardDataNotifier& instance();

  signals:
    // The store is about to close while the data moves: a shown window would read from it.
    void data_closing();
    // The data is open again, maybe from another folder: the rows shown are those of the data
    // before.
    void data_reopened();

  private:
    ClipboardDataNotifier() = default;
};

} // namespace velqa::clipboard
