// The file manager's services on the test desktop: files shown per folder over the session bus
// (answered here by a stand-in file manager on a connection of its own), type icons from the
// icon theme, and hard links.
#include "platform/base/private_files.h"
#include "platform/file_shell.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

#include <QDBusConnection>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>

namespace velqa::platform {
namespace {

class StandInFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
  public slots:
    void ShowItems(const QStringList& uris, const QString&) { shown.append(uris); }

  public:
    QList<QStringList> shown;
};

class FileShellTest : public ::testing::Test {
  protected:
    QString make_file(const QString& name, const QByteArray& bytes = "data")
    {
        return test::make_test_file(dir.path(), name, bytes);
    }
    QTemporaryDir dir;
};

TEST_F(FileShellTest, FilesAreGroupedByTheirFolderInAscendingOrderKeepingTheirOwnOrder)
{
    const auto folders = files_by_folder({"/b/x.png", "/a/z.txt", "/a/sub/../y.txt", "", "/b/w"});
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders.begin()->first, "/a");
    EXPECT_EQ(folders.begin()->second, (QStringList{"/a/z.txt", "/a/y.txt"}));
    EXPECT_EQ(folders.rbegin()->second, (QStringList{"/b/x.png", "/b/w"}));
}

TEST_F(FileShellTest, RevealAsksTheFileManagerOncePerFolderAndSkipsWhatIsGone)
{
    QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("stand-in"));
    ASSERT_TRUE(bus.isConnected()) << "the test desktop has a session bus";
    StandInFileManager manager;
    ASSERT_TRUE(
        bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    const QString b1 = make_file("b/one.png");
    const QString a1 = make_file("a/two.txt");
    const QString a2 = make_file("a/three.txt");
    make_file_shell()->reveal({b1, a2, QDir(dir.path()).filePath("c/gone.txt"), a1});
    EXPECT_TRUE(velqa::test::wait_until([&] { return manager.shown.size() == 2; }));
    ASSERT_EQ(manager.shown.size(), 2);
    EXPECT_EQ(manager.shown[0], (QStringList{QUrl::fromLocalFile(a2).toString(), QUrl::fromLocalFile(a1).toString()}));
    EXPECT_EQ(manager.shown[1], QStringList{QUrl::fromLocalFile(b1).toString()});

    bus.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("stand-in"));
}

TEST_F(FileShellTest, FoldersAndKnownTypesGetTheirThemeIcon)
{
    const auto shell = make_file_shell();
    for (const QString& path : {dir.path(), make_file("shot.png"), make_file("notes.txt")}) {
        const QImage icon = shell->file_icon(path, 96);
        EXPECT_FALSE(icon.isNull()) << path.toStdString();
        EXPECT_LE(icon.width(), 96);
    }
}

TEST_F(FileShellTest, AHardLinkSharesTheFileAndNeverReplacesOne)
{
    const QString source = make_file("one.gif", "GIF89a");
    const QString target = QDir(dir.path()).filePath("link.gif");
    ASSERT_TRUE(make_hard_link(source, target));
    struct stat a {
    }, b{};
    ASSERT_EQ(::stat(QFile::encodeName(source).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);

    QString error;
    EXPECT_FALSE(make_hard_link(source, target, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(make_hard_link(QDir(dir.path()).filePath("missing"), QDir(dir.path()).filePath("x")));
}

// xdg-open stands in for the desktop's handler of links here: a script on the PATH that answers
// as the real one does when the action failed, or takes the link.
class LinkHandler {
  public:
    explicit LinkHandler(int exit_code)
    {
        const QString script = folder_.filePath(QStringLiteral("xdg-open"));
        QFile file(script);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\necho \"$1\" > '%1'\n%2exit %3\n")
                       .arg(folder_.filePath(QStringLiteral("opened")))
                       .arg(exit_code == 0 ? QString() : QStringLiteral("echo 'no method available for opening' >&2\n"))
                       .arg(exit_code)
                       .toUtf8());
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        path_ = qgetenv("PATH");
        qputenv("PATH", folder_.path().toUtf8() + ":" + path_);
    }
    ~LinkHandler() { qputenv("PATH", path_); }
    QString opened() const
    {
        QFile file(folder_.filePath(QStringLiteral("opened")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
    }

  private:
    QTemporaryDir folder_;
    QByteArray path_;
};

TEST_F(FileShellTest, ALinkTheHandlerFailsOnIsReportedWithTheReason)
{
    const struct {
        int exit_code;
        const char* reason; // empty: taken
        const char* output;
    } cases[] = {
        {0, "", ""},
        {4, "xdg-open ended with code 4 (the action failed)", "no method available for opening"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exit_code);
        const LinkHandler handler(c.exit_code);
        std::optional<LinkFailure> answer;
        make_file_shell()->open_link(QUrl(QStringLiteral("https://example.org/a?b=1")),
                                     [&](const LinkFailure& failure) { answer = failure; });
        ASSERT_TRUE(test::wait_until([&] { return answer.has_value(); }, 10000));
        EXPECT_EQ(answer->reason, QString::fromLatin1(c.reason));
        EXPECT_EQ(answer->output, QString::fromLatin1(c.output));
        EXPECT_EQ(handler.opened(), QStringLiteral("https://example.org/a?b=1"));
    }
}

} // namespace
} // namespace velqa::platform

#include "file_shell_test.moc"
