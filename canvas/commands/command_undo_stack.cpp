/*
 * Surrounds each undo and redo of the QUndoStack base with log lines; the base slots are not
 * virtual, so a call through a QUndoStack pointer moves the stack without this logging.
 */
#include "canvas/commands/command_undo_stack.h"

#include "core/logger.h"

namespace velqa {

namespace {

const QString kCommandUndoTag = QStringLiteral("UndoStack");

// index() counts the commands currently applied, so a stack of three with one undone reports 2 of
// 3.
void log_position(const char* text, const QUndoStack& stack)
{
    log_debug({text, {{"index", stack.index()}, {"count", stack.count()}}}, kCommandUndoTag);
}

} // namespace

void CommandUndoStack::undo()
{
    // Also false while a macro is being composed, not just at the bottom of the stack.
    if (!canUndo()) {
        log_position("无法撤销，栈为空或已到底部 (索引: {index}/{count})", *this);
        return;
    }
    log_position("执行撤销，当前索引: {index}/{count}", *this);
    // Must come before the step: afterwards undoText() names the command below the one undone.
    log_debug({"撤销命令: {undo_text}", {{"undo_text", undoText()}}}, kCommandUndoTag);
    QUndoStack::undo();
    log_position("撤销后索引: {index}/{count}", *this);
}

void CommandUndoStack::redo()
{
    if (!canRedo()) {
        log_position("无法重做，已到顶部 (索引: {index}/{count})", *this);
        return;
    }
    log_position("执行重做，当前索引: {index}/{count}", *this);
    log_debug({"重做命令: {redo_text}", {{"redo_text", redoText()}}}, kCommandUndoTag);
    QUndoStack::redo();
    log_position("重做后索引: {index}/{count}", *this);
}

void CommandUndoStack::log_status() const
{
    log_debug({"撤销栈状态"}, kCommandUndoTag);
    log_debug({"总命令数: {count}", {{"count", count()}}}, kCommandUndoTag);
    log_debug({"当前索引: {index}", {{"index", index()}}}, kCommandUndoTag);
    log_debug({"可撤销: {can_undo}", {{"can_undo", canUndo()}}}, kCommandUndoTag);
    log_debug({"可重做: {can_redo}", {{"can_redo", canRedo()}}}, kCommandUndoTag);
    if (canUndo())
        log_debug({"下一个撤销: {undo_text}", {{"undo_text", undoText()}}}, kCommandUndoTag);
    if (canRedo())
        log_debug({"下一个重做: {redo_text}", {{"redo_text", redoText()}}}, kCommandUndoTag);
}

} // namespace velqa
