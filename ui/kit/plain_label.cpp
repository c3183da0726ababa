/*
 * Fixes labels to plain text and escapes only those tool tips that Qt would take for markup.
 */
#include "ui/kit/plain_label.h"

#include <QTextDocument>

namespace velqa {

PlainLabel::PlainLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Set before the text, so the text is never examined for markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

QString plain_tool_tip(const QString& text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

} // namespace velqa
