// An editor copy on the test desktop as the other programs and the history see it: the picture
// with, when it names its saved file, the file lists of the file managers beside it, and never a
// text that a text field would paste.
#include "clipboard_reader.h"
#include "manager_fixture.h"
#include "recorded_image.h"
#include "save/image_delivery.h"
#include "wait_until.h"

#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

using velqa::test::read_clipboard;
using velqa::test::wait_until;

namespace {

class EditorCopy : public velqa::test::ManagerTest {};

// Each pixel gets its own colour at the sizes used here: x * 5 reaches 180 at width 37 and y * 7
// reaches 210 at height 31, so neither channel wraps at 256. A shifted, mirrored or cropped
// picture therefore compares unequal.
QImage editor_copy_picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 7, 90));
    return image;
}

QStringList editor_copy_targets()
{
    return QString::fromLatin1(read_clipboard(QStringLiteral("TARGETS"))).split('\n', Qt::SkipEmptyParts);
}

TEST_F(EditorCopy, ThePictureIsRecordedAndTheFileNeverPastesAsText)
{
    QTemporaryDir dir;
    // The two sizes differ so that the picture recorded for the first case cannot satisfy the
    // history lookup of the second.
    const struct {
        const char* name;
        QSize size;
        bool names_file;
    } cases[] = {
        {"a copy with its saved file", {37, 23}, true},
        {"a copy without a file", {29, 31}, false},
    };
    velqa::test::RecordedImages images(manager());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = editor_copy_picture(c.size.width(), c.size.height());
        // An empty path stands for a copy without a file. Otherwise the picture is saved first, so
        // the copy names a file that exists.
        const QString path = c.names_file ? dir.filePath(QStringLiteral("shot %1.png").arg(c.size.width())) : QString();
        if (c.names_file) {
            ASSERT_TRUE(image.save(path));
        }
        velqa::copy_image_to_clipboard(image, path);

        const QStringList targets = editor_copy_targets();
        EXPECT_TRUE(targets.contains(QStringLiteral("image/png"))) << targets.join(' ').toStdString();
        // Both cases must pass this, since even the copy that names its file may offer the path as
        // a file list but not as text.
        for (const char* text : {"text/plain", "UTF8_STRING", "STRING", "TEXT"})
            EXPECT_FALSE(targets.contains(QString::fromLatin1(text)))
                << text << " offered: " << targets.join(' ').toStdString();
        EXPECT_TRUE(read_clipboard(QStringLiteral("text/plain")).isEmpty()) << "a text field gets no path";
        EXPECT_TRUE(read_clipboard(QStringLiteral("UTF8_STRING")).isEmpty());
        // Without a file this comes from an empty path and is not compared with anything.
        const QByteArray url = QUrl::fromLocalFile(path).toEncoded();
        EXPECT_EQ(targets.contains(QStringLiteral("text/uri-list")), c.names_file);
        EXPECT_EQ(targets.contains(QStringLiteral("x-special/gnome-copied-files")), c.names_file);
        if (c.names_file) {
            EXPECT_EQ(read_clipboard(QStringLiteral("text/uri-list")).trimmed(), url);
            // This format is compared byte for byte, with no line end after the address, while the
            // uri-list above is trimmed because its lines end in a line break.
            EXPECT_EQ(read_clipboard(QStringLiteral("x-special/gnome-copied-files")), "copy\n" + url);
        }
        // QImage counts pictures of different pixel formats as unequal, and the PNG reader picks
        // its own format, so the decoded picture is brought back to RGB32 first.
        EXPECT_EQ(
            QImage::fromData(read_clipboard(QStringLiteral("image/png")), "PNG").convertToFormat(QImage::Format_RGB32),
            image);

        std::optional<velqa::clipboard::ClipboardItem> item;
        // The history records in its own time, so the lookup is repeated until it yields an item.
        EXPECT_TRUE(wait_until([&] { return (item = images.find(image)).has_value(); }))
            << "the history records the copy as a picture";
        // The text entries are read after the picture has been waited for. Read earlier, the list
        // could lack a path merely because the copy had not been handled yet.
        const auto texts =
            manager().history_page(0, 30, QString(), velqa::clipboard::FilterRule{QStringLiteral("text"), {}},
                                   std::nullopt, std::nullopt, false);
        for (const velqa::clipboard::ClipboardItem& text : texts)
            EXPECT_FALSE(text.content.contains(QStringLiteral("file://"))) << text.content.toStdString();
    }
}

} // namespace
