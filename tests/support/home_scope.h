#pragma once
// A throw-away home folder for the scope of a test: HOME and the user-folder configuration point
// into it. The user folders name Documents two levels down, so that neither it nor its parent
// exists until the test makes them (a dialog cannot then fall back to the parent by itself).
// Header-only.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace velqa::test {

class HomeScope {
  public:
    HomeScope() : home_(qgetenv("HOME")), config_(qgetenv("XDG_CONFIG_HOME"))
    {
        qputenv("HOME", folder_.path().toUtf8());
        const QString config = QDir(folder_.path()).filePath(QStringLiteral(".config"));
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        QDir().mkpath(config);
        QFile dirs(QDir(config).filePath(QStringLiteral("user-dirs.dirs")));
        if (dirs.open(QIODevice::WriteOnly))
            dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/papers/documents\"\n");
    }
    ~HomeScope()
    {
        qputenv("HOME", home_);
        if (config_.isEmpty())
            qunsetenv("XDG_CONFIG_HOME");
        else
            qputenv("XDG_CONFIG_HOME", config_);
    }
    HomeScope(const HomeScope&) = delete;
    HomeScope& operator=(const HomeScope&) = delete;

    QString path() const { return folder_.path(); }
    // Where the system puts the user's documents; not made until make_documents.
    static QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
    bool make_documents() const { return QDir().mkpath(documents()); }

  private:
    QTemporaryDir folder_;
    QByteArray home_;
    QByteArray config_;
};

} // namespace velqa::test
