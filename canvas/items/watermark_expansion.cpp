/*
 * Copies the text between fields unchanged and puts the formatted time in place of each field,
 * taking the current time when the given one is invalid.
 */
#include "canvas/items/watermark_expansion.h"

#include <QLocale>
#include <QRegularExpression>

namespace velqa {

QString expand_watermark_text(const QString& text, const QDateTime& time)
{
    const QDateTime when = time.isValid() ? time : QDateTime::currentDateTime();
    static const QRegularExpression field(QStringLiteral("\\$([^$\\n]*)\\$"));
    QString out;
    qsizetype copied = 0;
    for (auto it = field.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(copied, match.capturedStart() - copied);
        const QString format = match.captured(1);
        // The C locale keeps month and day names in English on any machine.
        out += format.isEmpty() ? QStringLiteral("$") : QLocale::c().toString(when, format);
        copied = match.capturedEnd();
    }
    out += text.mid(copied);
    return out;
}

} // namespace velqa
