// The drag-out data object: what it offers, when it waits and when it writes files.
#include "tests/support/test_env.h"
#include "ui/drag_out_mime_data.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <thread>

#include <sys/time.h>

using namespace velqa;

namespace {

// Exercises DragOutMimeData, which turns a DragOutContent into drag formats, and the free helpers
// around it. Texts and extra formats may arrive as futures that are waited for when read, while
// files come from producers that run on the first request for paths. The writer helper builds such
// a producer and counts its runs, which shows when and how often files are written. Folder
// clean-up is tested on real directories whose times are set back by age_folder.
DragOutContent::FileProducer writer(int* runs, bool ok = true)
{
    return [runs, ok](const QString& target) {
        ++*runs;
        QFile file(target);
        return ok && file.open(QIODevice::WriteOnly) && file.write("png") == 3;
    };
}

// Sets both the access and the modification time back by the given seconds and returns false when
// the system call fails. Call it after the folder's content is in place, since adding an entry
// renews the modification time.
bool age_folder(const QString& path, qint64 seconds)
{
    const timeval now_minus[2] = {{time(nullptr) - seconds, 0}, {time(nullptr) - seconds, 0}};
    return ::utimes(QFile::encodeName(path).constData(), now_minus) == 0;
}

} // namespace

TEST(DragOutMimeData, TextAloneIsAllThatIsOffered)
{
    DragOutContent content;
    content.text = "hello";
    // With no files to produce, the temp root is not needed and need not exist.
    DragOutMimeData data(std::move(content), "/nonexistent");
    EXPECT_EQ(data.formats(), QStringList{"text/plain"});
    EXPECT_EQ(data.text(), "hello");
    EXPECT_FALSE(data.hasFormat("text/html"));
    EXPECT_TRUE(data.data("text/html").isEmpty());
    // Format names are compared with their case.
    EXPECT_FALSE(data.hasFormat("TEXT/PLAIN"));
}

TEST(DragOutMimeData, BackgroundValuesAreWaitedForAndBuiltInNamesNeverServedAsExtras)
{
    std::promise<QString> html;
    std::promise<QByteArray> custom;
    DragOutContent content;
    // The promises are still unfulfilled when the object is built, so neither the constructor nor
    // formats() may wait for a value. The producer thread starts only after both, and waiting
    // earlier would hang the test.
    content.html = html.get_future().share();
    content.extra_formats.push_back({"application/x-custom", custom.get_future().share()});
    // An extra that carries a built-in name must not slip in as the text. It is left out of
    // formats(), and asking for text/plain gives nothing.
    content.extra_formats.push_back(
        {"text/plain", std::async(std::launch::deferred, [] { return QByteArray("spoof"); }).share()});
    // A default-constructed future has no shared state and must not be waited on, so the entry is
    // dropped from the list.
    content.extra_formats.push_back({"application/x-absent", {}});
    DragOutMimeData data(std::move(content), {});
    EXPECT_EQ(data.formats(), (QStringList{"text/html", "application/x-custom"}));
    std::thread producer([&] {
        html.set_value("<b>x</b>");
        custom.set_value("bytes");
    });
    EXPECT_EQ(data.html(), "<b>x</b>");
    EXPECT_EQ(data.data("application/x-custom"), "bytes");
    EXPECT_TRUE(data.data("text/plain").isEmpty());
    // A std::thread destroyed while joinable ends the program, and the thread also uses the
    // promises above.
    producer.join();
}

TEST(DragOutMimeData, FilesAreProducedOnceOnFirstRequest)
{
    QTemporaryDir root;
    QTemporaryDir existing;
    const QString a = existing.filePath("a.png"), b = existing.filePath("b.png");
    int runs = 0, failed_runs = 0;
    DragOutContent content;
    content.files = {a, b};
    content.file_producers.push_back({"shot.png", writer(&runs)});
    // This producer reports failure, so its path is left out although it was run once.
    content.file_producers.push_back({"broken.png", writer(&failed_runs, false)});
    // Only the last part of the name is used, which keeps the file inside the drag folder.
    content.file_producers.push_back({"../../escape.png", writer(&runs)});
    // No file name remains of "..", so its producer is skipped without being run.
    content.file_producers.push_back({"..", writer(&runs)});
    content.file_producers.push_back({"", writer(&runs)});
    DragOutMimeData data(std::move(content), root.path());
    EXPECT_EQ(data.formats().first(), DRAG_FILES_MIME);
    EXPECT_EQ(runs, 0); // nothing is written before a target asks

    const QStringList paths = data.file_paths();
    // Two existing files plus shot.png and escape.png; the existing ones come first, in their
    // given order.
    ASSERT_EQ(paths.size(), 4);
    EXPECT_EQ(paths.mid(0, 2), (QStringList{a, b}));
    EXPECT_EQ(QFileInfo(paths[2]).fileName(), "shot.png");
    EXPECT_EQ(QFileInfo(paths[3]).fileName(), "escape.png");
    for (const QString& produced : paths.mid(2))
        EXPECT_EQ(QFileInfo(produced).absolutePath(), data.drag_folder());
    // Each drag writes into a folder of its own directly below the root, which lets the clean-up
    // remove whole folders.
    EXPECT_EQ(QFileInfo(data.drag_folder()).absolutePath(), QDir(root.path()).absolutePath());
    EXPECT_EQ(QFileInfo(data.drag_folder()).fileName().size(), 16);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(failed_runs, 1);

    EXPECT_EQ(data.data(DRAG_FILES_MIME), paths.join('\n').toUtf8());
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    EXPECT_EQ(data.urls(), urls);
    EXPECT_TRUE(data.data("x-special/gnome-copied-files").startsWith("copy\nfile://"));
    EXPECT_EQ(runs, 2); // later requests reuse the files
}

TEST(DragOutMimeData, WithoutTempRootOnlyExistingFilesAreListed)
{
    int runs = 0;
    DragOutContent content;
    content.files = {"/srv/a.png"};
    content.file_producers.push_back({"shot.png", writer(&runs)});
    // Without a root there is nowhere to write, so the producer is passed over and no folder is
    // made.
    DragOutMimeData data(std::move(content), {});
    EXPECT_EQ(data.file_paths(), QStringList{"/srv/a.png"});
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(data.drag_folder().isEmpty());
}

TEST(DragOutHelpers, CleanUpDelayFileNamesAndOldFolders)
{
    // One minute plus 1 ms for each full 100 bytes, at most ten minutes: 10485760 bytes add 104857
    // ms and give 164857. 54000099 bytes reach exactly 600000, and 100 more would give 600001 but
    // for the cap.
    EXPECT_EQ(drag_cleanup_delay_ms(0), 60000);
    EXPECT_EQ(drag_cleanup_delay_ms(10485760), 164857);
    EXPECT_EQ(drag_cleanup_delay_ms(54000099), 600000);
    EXPECT_EQ(drag_cleanup_delay_ms(54000199), 600000);
    EXPECT_EQ(drag_cleanup_delay_ms(qint64(1) << 40), 600000);

    // Both slash kinds separate folders, whatever the platform, so "x\\..\\b.png" leaves b.png.
    const struct {
        const char* given;
        const char* kept;
    } names[] = {{"a.png", "a.png"},
                 {"../a.png", "a.png"},
                 {"x\\..\\b.png", "b.png"},
                 {"dir/", ""},
                 {"..", ""},
                 {".", ""},
                 {"", ""}};
    for (const auto& n : names)
        EXPECT_EQ(drag_file_name(n.given), n.kept) << n.given;

    QTemporaryDir root;
    QDir dir(root.path());
    for (const char* name : {"old", "new", ".hidden_old"})
        dir.mkdir(name);
    QFile(dir.filePath("loose_file")).open(QIODevice::WriteOnly);
    for (const char* name : {"old", ".hidden_old"})
        ASSERT_TRUE(age_folder(dir.filePath(name), 7200));
    // With a limit of one hour only "old", aged two hours, goes. The hidden folder is just as old
    // and stays, and so does the loose file: the clean-up touches visible folders only.
    clean_drag_temp_dir(root.path(), 3600);
    EXPECT_FALSE(dir.exists("old"));
    EXPECT_TRUE(dir.exists("new"));
    EXPECT_TRUE(dir.exists(".hidden_old"));
    EXPECT_TRUE(dir.exists("loose_file"));
    // With a limit of 0 even a folder made a moment ago counts as old.
    clean_drag_temp_dir(root.path(), 0);
    EXPECT_FALSE(dir.exists("new"));
}

TEST(DragOutHelpers, FileDropBlockAndDragImage)
{
    // The block follows the DROPFILES layout: the first field gives the offset of the names, 20,
    // right after the header, and the field at 16 marks them as UTF-16. Slashes are turned into
    // backslashes.
    const QByteArray block = file_drop_block({"C:/a.png", "D:\\b"});
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData()), 20u);
    EXPECT_EQ(qFromLittleEndian<quint32>(block.constData() + 16), 1u);
    // Two zero units of two bytes each: the end of the last name and the end of the list.
    EXPECT_TRUE(block.endsWith(QByteArray(4, '\0')));
    const QString paths =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(block.constData() + 20), (block.size() - 20) / 2);
    EXPECT_EQ(paths, QString("C:\\a.png") + QChar(0) + "D:\\b" + QChar(0) + QChar(0));

    QImage opaque(4, 4, QImage::Format_ARGB32);
    opaque.fill(Qt::red);
    const QImage faded = faded_drag_image(opaque);
    EXPECT_EQ(faded.size(), opaque.size());
    // Fading keeps 80 percent of the opacity: 255 * 0.8 = 204.
    EXPECT_NEAR(qAlpha(faded.pixel(1, 1)), 204, 1);
}

TEST(DragOutHelpers, TempDirLiesInThePrivateRuntimeFolder)
{
    velqa::test::Sandbox sandbox;
    EXPECT_TRUE(drag_out_temp_dir().startsWith(sandbox.path()));
    EXPECT_TRUE(drag_out_temp_dir().endsWith("/velqa_drag"));
}
