#pragma once
// What happens to the clipboard history's data as a whole, told to whoever shows it: the store
// closes for the data folder to move, the data is open again (moved, or the data found in a
// chosen folder), and the removal of an unfinished import that an opening started has ended. The
// storage actions and the store's opening announce it; each history window subscribes, so
// neither needs to know a window. One per process; GUI thread.

#include <QObject>

class QTimer;

namespace velqa::clipboard {

class ClipboardDataNotifier : public QObject {
    Q_OBJECT

  public:
    static ClipboardDataNotifier& instance();

    // Looks at the open store until its removal of an unfinished import has ended (at once when
    // none runs), then trims the history to its limit again and announces import_removed.
    void watch_removal();

  signals:
    // The store is about to close while the data moves: a shown window would read from it.
    void data_closing();
    // The data is open again, maybe from another folder: the rows shown are those of the data
    // before.
    void data_reopened();
    // The removal of an unfinished import has ended: its rows and groups, still shown by a window
    // that read them before, are gone from the store.
    void import_removed();

  private:
    ClipboardDataNotifier() = default;
    void look_at_removal();

    QTimer* removal_look_ = nullptr;
};

// Has the notifier watch the removal from the GUI thread; called by an opening that started one.
void watch_unfinished_import_removal();

} // namespace velqa::clipboard
