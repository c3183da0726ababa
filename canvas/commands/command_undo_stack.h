#pragma once
// The canvas undo stack: a QUndoStack that logs every undo and redo. Hosts call these two
// operations (not the plain QUndoStack slots) so that each step is traceable in the log.

#include <QUndoStack>

namespace velqa {

class CommandUndoStack : public QUndoStack {
  public:
    using QUndoStack::QUndoStack;

    void undo();
    void redo();
    void log_status() const;
};

} // namespace velqa
