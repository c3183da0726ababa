/*
 * Tests a typed file name in turn for emptiness, forbidden characters, a bad ending and device
 * names, and returns the text of the first test that fails.
 */
#include "save/save_file_name_check.h"

#include <QRegularExpression>

namespace velqa {

QString validate_save_file_name(const QString& name)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1F]"));
    // A device name is refused with an extension too: con.txt matches, console and COM10 do not.
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Enter a file name.");
    if (name.contains(forbidden))
        return QStringLiteral("A file name cannot contain any of these characters: \\ / : * ? \" < > |");
    if (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' ')))
        return QStringLiteral("A file name cannot end with a dot or a space.");
    if (reserved.match(trimmed).hasMatch())
        return QStringLiteral("This name is reserved by Windows.");
    return {};
}

} // namespace velqa
