#pragma once
// An entry in the file manager's context menu of chosen file types that starts the program
// with "--pin" and the file (Windows: per-extension verbs under the user's file classes; here
// one applications .desktop file with MimeType= and Exec=... --pin %f, one start per file).

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace velqa::platform {

struct FileManagerVerb {
    QString id;             // the entry's name, without suffix
    QString label;          // the menu text
    QString executable;     // started as: executable --pin <file>
    QStringList mime_types; // the file types it is offered for
};

enum class VerbChange { unchanged, written, removed, failed };

// The folder the entries live in (sandbox-aware).
QString file_manager_verbs_dir();
// The entry's exact bytes.
QByteArray file_manager_verb_entry(const FileManagerVerb& verb);
// Writes the entry only when its bytes differ from what is there.
VerbChange install_file_manager_verb(const FileManagerVerb& verb, QString* error = nullptr);
// Removes the entry; unchanged when there was none.
VerbChange remove_file_manager_verb(const QString& id, QString* error = nullptr);

} // namespace velqa::platform
