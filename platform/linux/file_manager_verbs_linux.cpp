// The verb as a hidden application entry: file managers list it under "Open With" for its
// MIME types. Exec quotes the program (backslash before " ` $ \, "%%" for a percent) and the
// values carry the entry escapes, so any program path passes desktop-file-validate.
#include "platform/base/file_manager_verbs.h"

#include "platform/base/desktop_entries.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace velqa::platform {

namespace {

QString escape_entry_value(const QString& value)
{
    QString out;
    for (const QChar c : value) {
        if (c == u'\\')
            out += QLatin1String("\\\\");
        else if (c == u'\n' || c == u'\r' || c == u'\t')
            out += u' '; // a label is one line
        else
            out += c;
    }
    return out;
}

QString quoted_exec_program(const QString& program)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : program) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        else if (c == u'%')
            out += u'%';
        out += c;
    }
    return out + u'"';
}

QString entry_path(const QString& id)
{
    return QDir(file_manager_verbs_dir()).filePath(id + QStringLiteral(".desktop"));
}

} // namespace

QString file_manager_verbs_dir()
{
    return applications_dir();
}

QByteArray file_manager_verb_entry(const FileManagerVerb& verb)
{
    QString text = QStringLiteral("[Desktop Entry]\nType=Application\n");
    text += QStringLiteral("Name=") + escape_entry_value(verb.label) + u'\n';
    text += QStringLiteral("Exec=") +
            escape_entry_value(quoted_exec_program(verb.executable) + QStringLiteral(" --pin %f")) + u'\n';
    text += QStringLiteral("MimeType=") + verb.mime_types.join(u';') + QStringLiteral(";\n");
    text += QStringLiteral("NoDisplay=true\nTerminal=false\n");
    text += QStringLiteral("X-Velqa-Exe=") + escape_entry_value(verb.executable) + u'\n';
    return text.toUtf8();
}

VerbChange install_file_manager_verb(const FileManagerVerb& verb, QString* error)
{
    for (const QChar c : verb.executable) {
        if (c.unicode() < 0x20) { // an Exec line cannot carry it; never start a mangled path
            if (error)
                *error = QStringLiteral("the program path holds a control character");
            return VerbChange::failed;
        }
    }
    const QByteArray bytes = file_manager_verb_entry(verb);
    const QString path = entry_path(verb.id);
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.readAll() == bytes)
        return VerbChange::unchanged;
    current.close();
    QDir().mkpath(file_manager_verbs_dir());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return VerbChange::failed;
    }
    return VerbChange::written;
}

VerbChange remove_file_manager_verb(const QString& id, QString* error)
{
    QFile file(entry_path(id));
    if (!file.exists())
        return VerbChange::unchanged;
    if (!file.remove()) {
        if (error)
            *error = file.errorString();
        return VerbChange::failed;
    }
    return VerbChange::removed;
}

} // namespace velqa::platform
