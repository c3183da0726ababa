// The file manager's pin entry: the file types, the modes and the entry kept in line with them.
#include "app/explorer_menu.h"
#include "platform/base/file_manager_verbs.h"
#include "tests/support/test_env.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace velqa;

namespace explorer_menu_test {

// The fixture is built anew for each test, sandbox included; the mode test begins by expecting
// that no entry exists.
class ExplorerMenuTest : public ::testing::Test {
  protected:
    ExplorerMenuConfig config(ExplorerMenuMode mode, const QString& exe = "/opt/velqa/velqa") const
    {
        return {mode, "Pin to Screen with velqa", exe};
    }
    // The entry's file name comes from the program's name, so a test must ask with the same exe it
    // applied.
    QString entry(const QString& exe = "/opt/velqa/velqa") const
    {
        return QDir(platform::file_manager_verbs_dir()).filePath(explorer_verb_name(exe) + ".desktop");
    }
    // A missing entry reads as empty bytes, so a check that some text is contained also proves the
    // file is there.
    QByteArray entry_bytes(const QString& exe = "/opt/velqa/velqa") const
    {
        QFile file(entry(exe));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    velqa::test::Sandbox sandbox;
};

TEST(ExplorerFileTypes, SuffixesAndModes)
{
    int images = 0, texts = 0;
    // The conditional picks one of the two counters itself, and the increment lands on that one.
    for (const FileTypeRow& row : EXPLORER_FILE_TYPES)
        ++(row.text ? texts : images);
    EXPECT_EQ(images, 13);
    EXPECT_EQ(texts, 9);
    EXPECT_TRUE(is_image_suffix("PNG"));
    EXPECT_TRUE(is_image_suffix("Jpeg"));
    EXPECT_FALSE(is_image_suffix("heic"));
    EXPECT_FALSE(is_image_suffix("txt"));
    EXPECT_TRUE(is_text_suffix("Markdown"));
    EXPECT_FALSE(is_text_suffix("png"));

    // Unlike the suffixes above, mode names are matched with their case: "Images" gives Off, as
    // does an empty name.
    const struct {
        const char* name;
        ExplorerMenuMode mode;
    } modes[] = {{"off", ExplorerMenuMode::Off},
                 {"images", ExplorerMenuMode::Images},
                 {"images_text", ExplorerMenuMode::ImagesText},
                 {"Images", ExplorerMenuMode::Off},
                 {"", ExplorerMenuMode::Off}};
    for (const auto& m : modes)
        EXPECT_EQ(explorer_menu_mode_from_name(m.name), m.mode) << m.name;
    // The folder and ".exe" are dropped, capitals lowered and a space turned into an underscore;
    // backslashes separate folders here too.
    EXPECT_EQ(explorer_verb_name("C:\\Tools\\Velqa.exe"), "velqa.velqa.Pin");
    EXPECT_EQ(explorer_verb_name("/opt/my tool/velqa beta"), "velqa.velqa_beta.Pin");
}

TEST_F(ExplorerMenuTest, EntryFollowsTheModeAndIsWrittenOnlyWhenItChanges)
{
    // The result tells whether the entry was changed: false here, and again below when the same
    // mode is applied twice.
    EXPECT_FALSE(apply_explorer_menu(config(ExplorerMenuMode::Off))); // nothing there, nothing done
    EXPECT_FALSE(QFile::exists(entry()));

    EXPECT_TRUE(apply_explorer_menu(config(ExplorerMenuMode::Images)));
    const QByteArray images = entry_bytes();
    EXPECT_TRUE(images.contains("image/jpeg;"));
    EXPECT_FALSE(images.contains("text/plain"));
    EXPECT_TRUE(images.contains("Exec=\"/opt/velqa/velqa\" --pin %f\n"));
    EXPECT_FALSE(apply_explorer_menu(config(ExplorerMenuMode::Images)));

    EXPECT_TRUE(apply_explorer_menu(config(ExplorerMenuMode::ImagesText)));
    EXPECT_TRUE(entry_bytes().contains("text/markdown;"));
    EXPECT_TRUE(apply_explorer_menu(config(ExplorerMenuMode::Images)));
    // Going back to images gives the first bytes again, with nothing left over from the text
    // types.
    EXPECT_EQ(entry_bytes(), images);

    // Another language's label rewrites the entry.
    ExplorerMenuConfig translated = config(ExplorerMenuMode::Images);
    translated.label = "用 velqa 钉到屏幕";
    EXPECT_TRUE(apply_explorer_menu(translated));

    // A renamed program gets its own entry; the old one stays.
    EXPECT_TRUE(apply_explorer_menu(config(ExplorerMenuMode::Images, "/opt/velqa/velqa2")));
    EXPECT_TRUE(QFile::exists(entry()));

    // The refresh is given only a mode, and its entry is looked up under the running test
    // program's own name.
    const QString running = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    refresh_explorer_menu("images");
    EXPECT_TRUE(QFile::exists(entry(running)));
    refresh_explorer_menu("bogus"); // an unknown stored mode removes the entry
    EXPECT_FALSE(QFile::exists(entry(running)));
    // True, because there was an entry to remove: the refresh with the unknown mode took away only
    // the running program's.
    EXPECT_TRUE(apply_explorer_menu(config(ExplorerMenuMode::Off)));
    EXPECT_FALSE(QFile::exists(entry()));
}

TEST_F(ExplorerMenuTest, AwkwardProgramPathsStayValidEntries)
{
    const QString awkward = "/opt/my \"tools\"/$HOME/100%/back\\slash/velqa";
    ExplorerMenuConfig c = config(ExplorerMenuMode::ImagesText, awkward);
    // A line break would end the Name value early, so a space is expected in its place.
    c.label = "Pin\nwith velqa";
    ASSERT_TRUE(apply_explorer_menu(c));
    const QByteArray bytes = entry_bytes(awkward);
    EXPECT_TRUE(bytes.contains("Name=Pin with velqa\n"));
    // Two layers of escaping add up: quoting puts a backslash before a quote, a dollar or a
    // backslash, then the file format doubles every backslash. So one backslash in the path
    // becomes four, and a quote gets two before it. The percent sign is doubled because a single
    // one starts a field code such as %f.
    EXPECT_TRUE(bytes.contains(R"(Exec="/opt/my \\"tools\\"/\\$HOME/100%%/back\\\\slash/velqa" --pin %f)"))
        << bytes.toStdString();

    EXPECT_FALSE(apply_explorer_menu(config(ExplorerMenuMode::Images, "/opt/new\nline/velqa")));

    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed";
    QProcess validate;
    validate.start(validator, {entry(awkward)});
    ASSERT_TRUE(validate.waitForFinished(30000));
    // The message is built only on failure, so after a success the output is still unread for the
    // next check, which turns down warnings too.
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_TRUE(validate.readAllStandardOutput().trimmed().isEmpty());
}

TEST_F(ExplorerMenuTest, PreferenceFileIsWrittenOnceForTheSameMode)
{
    const QString path = QDir(sandbox.path()).filePath("LocalState/explorer_menu.txt");
    ExplorerMenuConfig c = config(ExplorerMenuMode::ImagesText, "C:\\Program Files\\velqa\\velqa.exe");
    c.label = "Pin\r\nit";
    ASSERT_TRUE(write_explorer_menu_preferences(c, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Mode, label and bare program name, a line each; the label's \r and \n become a space apiece,
    // hence two.
    EXPECT_EQ(file.readAll(), "images_text\nPin  it\nvelqa.exe\n");
    file.close();
    // Set a day back, the file time shows any rewrite, however soon it follows.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    // ReadWrite keeps the contents, where WriteOnly would empty the file and give the second call
    // a reason to write.
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    file.close();
    // True here means the file holds the preferences, even when nothing had to be written.
    ASSERT_TRUE(write_explorer_menu_preferences(c, path));
    EXPECT_EQ(QFileInfo(path).lastModified(), old);
}

} // namespace explorer_menu_test
