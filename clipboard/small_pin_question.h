#pragma once
// The one "Pin Too Small" question of the pin batches under way. A batch asks it at its first
// small piece; every batch under way when it is answered takes that answer instead of asking
// again, the one that meets a small piece while the question is open waiting for it (the pins of
// a file manager that starts the program once per file arrive as several batches, and one may
// form while the question waits). GUI thread.

#include <QObject>
#include <QSize>

namespace velqa::clipboard {

class SmallPinQuestion : public QObject {
    Q_OBJECT

  public:
    static SmallPinQuestion& instance();

    bool is_open() const { return open_; }
    // Asks modally about a piece of size (no parent); true for Yes. The answer goes to everyone
    // waiting on it too.
    bool ask(QSize size);

  signals:
    void answered(bool yes);

  private:
    bool open_ = false;
};

} // namespace velqa::clipboard
