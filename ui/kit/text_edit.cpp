#include "ui/kit/text_edit.h"

#include "ui/kit/menus.h"

#include <QContextMenuEvent>

namespace velqa {

TextEdit::TextEdit(QWidget* parent) : QTextEdit(parent) {}

void TextEdit::contextMenuEvent(QContextMenuEvent* event)
{
    show_text_context_menu(this, event->globalPos());
}

} // namespace velqa
