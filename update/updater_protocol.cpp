/*
 * Translates between the helper's wire texts and the application's own. updater_message_for_log
 * matches a finished English sentence against the helper's message forms to recover the form and
 * its values for the log. updater_error_text maps an error code to interface text, and
 * updater_language_arguments passes the current language to the helper.
 */
#include "update/updater_protocol.h"

#include "core/global_constants.h"
#include "ui/i18n.h"
#include "updater/helper_messages.h"

#include <QRegularExpression>
#include <QStringList>

#include <string_view>

namespace velqa {

namespace {

constexpr char UPDATER_PROTOCOL_CONTEXT[] = "UpdaterProcess";

// text holds the English source string; tr is applied at lookup, so the table can be constexpr and
// the result follows the current language.
struct CodeText {
    std::string_view code;
    const char* text;
};

// Codes that share a text are listed one after another; a code not here gets the generic text.
constexpr CodeText CODE_TEXTS[] = {
    {"network", "Could not download the update. Check your network connection and try again."},
    {"source", "Could not download the update. Check your network connection and try again."},
    {"release", "The latest release has no package for this edition and architecture."},
    {"asset", "The latest release has no package for this edition and architecture."},
    {"archive", "The downloaded package is invalid."},
    {"size", "The downloaded package is invalid."},
    {"architecture", "The downloaded package is invalid."},
    {"signature", "The update could not be verified, so it was not installed."},
    {"version", "The downloaded update does not match this installation."},
    {"busy", "Another update or recovery is already running."},
    {"pending_recovery", "An earlier update was not finished. Recover it from the .velqa-update folder first."},
    {"file_in_use", "The application did not close or its file is in use. Close it and try again."},
    {"process", "The application did not close or its file is in use. Close it and try again."},
    {"exit_timeout", "The application did not close or its file is in use. Close it and try again."},
    {"permission", "No permission to write to the installation folder."},
    {"conflict", "The application file was changed by another program. The update was stopped."},
    {"recovery_failed",
     "The previous version could not be restored automatically. Its backup was kept in the .velqa-update folder."},
    {"cancelled", "The update was cancelled."},
    {"timeout", "The update was cancelled."},
};

// form with each field a group (the last one greedy, the others as short as they can be), or
// nothing when form has no field.
QRegularExpression form_pattern(const QString& form, QStringList& fields)
{
    // For "Cannot open {path}: {reason}" the fields are path and reason, and the pattern, escaping
    // aside, is "Cannot open (.+?): (.+)". The message "Cannot open a: b: c" then gives "a" and
    // "b: c".
    static const QRegularExpression field(QStringLiteral("\\{(\\w+)\\}"));
    QString pattern;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = field.globalMatch(form); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        pattern += QRegularExpression::escape(form.mid(at, match.capturedStart() - at));
        pattern += it.hasNext() ? QStringLiteral("(.+?)") : QStringLiteral("(.+)");
        fields << match.captured(1);
        at = match.capturedEnd();
    }
    // The empty pattern returned here would match anything, so the caller must test fields before
    // using it.
    if (fields.isEmpty())
        return {};
    pattern += QRegularExpression::escape(form.mid(at));
    // Anchored so that a form has to cover the whole message, and the dot also matches line
    // breaks, as a value may span several lines.
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern),
                              QRegularExpression::DotMatchesEverythingOption);
}

} // namespace

// Tries the forms in table order and the first match wins, so a broad form placed early hides a
// narrower one after it.
LogMessage updater_message_for_log(const QString& message)
{
    for (const char* entry : updater::kHelperMessages) {
        const QString form = QString::fromUtf8(entry);
        QStringList fields;
        const QRegularExpression pattern = form_pattern(form, fields);
        if (fields.isEmpty()) {
            if (form == message)
                return LogMessage(form);
            continue;
        }
        const QRegularExpressionMatch match = pattern.match(message);
        if (!match.hasMatch())
            continue;
        std::vector<LogMessage::Arg> values;
        // Group 0 is the whole match, so field i is found in group i + 1.
        for (qsizetype i = 0; i < fields.size(); ++i)
            values.emplace_back(fields[i], match.captured(int(i) + 1));
        return LogMessage(form, std::move(values), true);
    }
    // No form fits: the message is passed on word for word, without values.
    return LogMessage(message, {}, false);
}

QStringList updater_language_arguments()
{
    // Read at each call, so a run started after a language change gets the new code.
    return {QStringLiteral("--language"), current_language_code()};
}

QString updater_error_text(const QString& code)
{
    const QByteArray key = code.toUtf8();
    for (const CodeText& entry : CODE_TEXTS) {
        // Compares the exact UTF-8 bytes, so letter case counts; key must outlive the view made on
        // it.
        if (entry.code == std::string_view(key.constData(), size_t(key.size())))
            return tr(entry.text, UPDATER_PROTOCOL_CONTEXT);
    }
    // Shows an unlisted code as it came, so "disk" appears in the brackets, and an empty one as
    // "unknown".
    return tr("The updater stopped with an error (%1).", UPDATER_PROTOCOL_CONTEXT)
        .arg(code.isEmpty() ? QStringLiteral("unknown") : code);
}

} // namespace velqa
