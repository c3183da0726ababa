// What dragged or saved history items hand out: text, HTML, the image and the produced files,
// from the stored PNG or the store's bytes, and which items take part at all.
#include "clipboard/history/item_drag_mime_data.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>

using namespace velqa::clipboard;

namespace item_drag_mime_data_test {

// Fixed so the tests can spell out whole file names: 2 May 2025, 09:30:05 becomes
// "20250502_093005" in every dated export name below.
const QDateTime kCreated(QDate(2025, 5, 2), QTime(9, 30, 5));

// Without the third argument html_content stays unset, which makes the item plain text rather than
// rich text with empty HTML.
ClipboardItem text_item(qint64 id, const QString& text, const std::optional<QString>& html = std::nullopt)
{
    ClipboardItem item;
    item.id = id;
    item.content = text;
    item.content_type = ContentKind::Text;
    item.html_content = html;
    item.created_at = kCreated;
    return item;
}

// The content is a mere placeholder; the pixels are found through image_id. "on_disk" matches
// on_disk.png in the images folder, while "in_store" exists only as an answer of the reader.
ClipboardItem image_item(qint64 id, const QString& image_id)
{
    ClipboardItem item;
    item.id = id;
    item.content = QStringLiteral("[image]");
    item.content_type = ContentKind::Image;
    item.image_id = image_id;
    item.created_at = kCreated;
    return item;
}

// Builds the stored JSON by joining: {"/a", "/b"} becomes {"files":["/a","/b"]}. An empty list
// becomes {"files":[""]}, one empty path rather than an empty array. Paths go in unescaped, so
// pass none that contain quotes or backslashes.
ClipboardItem file_item(qint64 id, const QStringList& paths)
{
    ClipboardItem item;
    item.id = id;
    item.content_type = ContentKind::File;
    item.content = QStringLiteral("{\"files\":[\"%1\"]}").arg(paths.join(QStringLiteral("\",\"")));
    item.created_at = kCreated;
    return item;
}

// A file that cannot be opened reads as empty, the same result as a file without content.
QByteArray read_file(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Encoding the same colour again gives the same bytes, so a test can compare a written file with a
// fresh call. The sides differ (6 × 4), so swapped width and height would show.
QByteArray png_bytes(QColor color)
{
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sets up one stored picture, on_disk.png, under a temporary root, and a reader that stands for
// the store. Googletest builds a new fixture for each test, so the request counter starts at zero
// and no produced file is left from another test.
class ItemDragTest : public ::testing::Test {
  protected:
    // The images folder must exist before the file is opened, because QFile creates files but no
    // directories. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        QDir(root_.path()).mkpath(QStringLiteral("images"));
        images_ = root_.filePath(QStringLiteral("images"));
        drag_root_ = root_.filePath(QStringLiteral("velqa_drag"));
        stored_ = png_bytes(QColor(200, 40, 40));
        QFile file(QDir(images_).filePath(QStringLiteral("on_disk.png")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The bytes reach the disk at the latest when the local QFile is destroyed at the end of
        // SetUp, before a test body looks at them.
        file.write(stored_);
    }

    // The store answers only for "in_store"; it counts the questions.
    ImageBytesReader reader()
    {
        // The lambda captures the fixture, so it must not be called after the fixture is gone. The
        // tests keep their mime data in locals, which end earlier.
        return [this](const QString& id) -> std::optional<QByteArray> {
            // Counted before the id is looked at, so refused and empty answers count as requests
            // too.
            ++store_requests_;
            if (id == QLatin1String("in_store"))
                return png_bytes(QColor(20, 160, 60));
            // An answer that is present but empty, as opposed to nullopt for an unknown id.
            // Neither is enough for an image to take part.
            if (id == QLatin1String("empty_answer"))
                return QByteArray();
            return std::nullopt;
        };
    }

    // Drops the folders, since they lie under a temporary directory whose name changes from run to
    // run.
    QStringList file_names(const QStringList& paths) const
    {
        QStringList names;
        for (const QString& path : paths)
            names << QFileInfo(path).fileName();
        return names;
    }

    QTemporaryDir root_;
    QString images_;
    QString drag_root_;
    // The exact bytes of on_disk.png, kept to prove that a dragged copy is not encoded anew.
    QByteArray stored_;
    std::atomic<int> store_requests_{0};
};

// The name is built from kind, creation time and id. Without a valid time that part disappears
// together with its underscore: clipboard_text_42.txt. A file item is exported as .txt, like a
// text.
TEST_F(ItemDragTest, ExportFileNames)
{
    ClipboardItem undated = text_item(42, QStringLiteral("x"));
    undated.created_at = QDateTime();
    EXPECT_EQ(item_export_file_name(text_item(42, QStringLiteral("x"))), "clipboard_text_20250502_093005_42.txt");
    EXPECT_EQ(item_export_file_name(undated), "clipboard_text_42.txt");
    EXPECT_EQ(item_export_file_name(image_item(7, QStringLiteral("a"))), "clipboard_image_20250502_093005_7.png");
    EXPECT_EQ(item_export_file_name(file_item(3, {"/a"})), "clipboard_file_20250502_093005_3.txt");
}

TEST_F(ItemDragTest, OnlyItemsWithSomethingToHandOutTakePart)
{
    // The content "x" would be enough for a text, so the refusal in the table can come only from
    // the stored type "emoji".
    ClipboardItem other = text_item(9, QStringLiteral("x"));
    set_stored_content_type(other, QStringLiteral("emoji"));
    // An image counts when either the folder or the reader has its bytes. The row "file without
    // paths" really holds one empty path, see file_item, and that must count as none.
    const struct {
        const char* what;
        ClipboardItem item;
        bool expected;
    } cases[] = {
        {"text", text_item(1, QStringLiteral("a")), true},
        {"empty text", text_item(2, QString()), false},
        {"image on disk", image_item(3, QStringLiteral("on_disk")), true},
        {"image only in the store", image_item(4, QStringLiteral("in_store")), true},
        {"image the store answers empty", image_item(5, QStringLiteral("empty_answer")), false},
        {"image nowhere", image_item(6, QStringLiteral("missing")), false},
        {"image without id", image_item(7, QString()), false},
        {"file with paths", file_item(8, {"/tmp/a.txt"}), true},
        {"file without paths", file_item(10, {}), false},
        {"other type", other, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item_can_drag_out(c.item, images_, reader()), c.expected) << c.what;
    // With no folder set the result is empty, not a relative path such as "x.png" that would be
    // looked up in the working directory.
    EXPECT_EQ(item_image_path(image_item(1, "x"), QString()), QString()) << "no folder, no path";
}

TEST_F(ItemDragTest, OneRichTextOffersTextHtmlAndOneFile)
{
    ItemDragMimeData data({text_item(42, QStringLiteral("héllo"), QStringLiteral("<b>héllo</b>"))}, images_, drag_root_,
                          reader());
    EXPECT_TRUE(data.hasFormat("text/plain"));
    EXPECT_EQ(data.text(), "héllo");
    EXPECT_EQ(data.html(), "<b>héllo</b>");
    EXPECT_FALSE(data.hasImage());
    const QStringList files = data.file_paths();
    ASSERT_EQ(file_names(files), QStringList{"clipboard_text_20250502_093005_42.txt"});
    // é is the two bytes C3 A9 in UTF-8. The hex escape ends before "l" because that is not a hex
    // digit.
    EXPECT_EQ(read_file(files[0]), QByteArray("h\xc3\xa9llo")) << "UTF-8 without a byte-order mark";
    // The second call has to return the first call's paths, so a target that asks repeatedly gets
    // the same files.
    EXPECT_EQ(data.file_paths(), files) << "files are produced once";
}

// HTML is offered for a single text only: here the first item has some, yet it is dropped because
// it would not cover the second. The texts are joined by a line break, but each still gets its own
// file.
TEST_F(ItemDragTest, TwoTextsJoinWithoutHtml)
{
    ItemDragMimeData data({text_item(1, QStringLiteral("one"), QStringLiteral("<i>one</i>")), text_item(2, "two")},
                          images_, drag_root_, reader());
    EXPECT_EQ(data.text(), "one\ntwo");
    EXPECT_FALSE(data.hasHtml());
    EXPECT_EQ(data.file_paths().size(), 2);
}

// The image is offered in two forms, decoded pixels for targets that take images and a file for
// those that take paths.
TEST_F(ItemDragTest, OneImageOffersItsPixelsAndACopyOfTheStoredPng)
{
    ItemDragMimeData data({image_item(7, QStringLiteral("on_disk"))}, images_, drag_root_, reader());
    ASSERT_TRUE(data.hasImage());
    const QImage image = qvariant_cast<QImage>(data.imageData());
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(6, 4));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(200, 40, 40));
    const QStringList files = data.file_paths();
    ASSERT_EQ(file_names(files), QStringList{"clipboard_image_20250502_093005_7.png"});
    EXPECT_EQ(read_file(files[0]), stored_) << "byte for byte the stored file";
    // The copy must carry a recent time; the 60 seconds leave room for coarse file times and a
    // slow run.
    EXPECT_GE(QFileInfo(files[0]).lastModified(), QDateTime::currentDateTime().addSecs(-60));
    // Checked last, after both the pixels and the files have been asked for, so neither path went
    // to the store.
    EXPECT_EQ(store_requests_.load(), 0) << "a stored PNG is served without asking the store";
}

TEST_F(ItemDragTest, ImageMissingOnDiskComesFromTheStore)
{
    ItemDragMimeData data({image_item(8, QStringLiteral("in_store"))}, images_, drag_root_, reader());
    const QImage image = qvariant_cast<QImage>(data.imageData());
    EXPECT_EQ(image.pixelColor(1, 1), QColor(20, 160, 60));
    const QStringList files = data.file_paths();
    ASSERT_EQ(files.size(), 1);
    // The reader encodes the picture on each request, so the comparison is with another encoding
    // of the same colour.
    EXPECT_EQ(read_file(files[0]), png_bytes(QColor(20, 160, 60)));
}

// With two images there is no single picture to offer, so only files remain. Both items share one
// creation time; the ids 7 and 8 keep their names apart.
TEST_F(ItemDragTest, TwoImagesOfferNoImageButTwoFiles)
{
    ItemDragMimeData data({image_item(7, QStringLiteral("on_disk")), image_item(8, QStringLiteral("in_store"))},
                          images_, drag_root_, reader());
    EXPECT_FALSE(data.hasImage());
    EXPECT_EQ(file_names(data.file_paths()),
              (QStringList{"clipboard_image_20250502_093005_7.png", "clipboard_image_20250502_093005_8.png"}));
}

// One image among other kinds is still offered as pixels, and the file item adds nothing to the
// text. Existing paths come before produced files, although the text item was first in the list;
// the produced ones keep the items' order.
TEST_F(ItemDragTest, MixOffersTextImageAndFilesInOrder)
{
    const QString existing = QDir(images_).filePath(QStringLiteral("on_disk.png"));
    ItemDragMimeData data(
        {text_item(1, QStringLiteral("note")), file_item(2, {existing}), image_item(3, QStringLiteral("on_disk"))},
        images_, drag_root_, reader());
    EXPECT_EQ(data.text(), "note");
    EXPECT_TRUE(data.hasImage());
    const QStringList files = data.file_paths();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[0], existing) << "the file item's own path first";
    EXPECT_EQ(file_names(files.mid(1)),
              (QStringList{"clipboard_text_20250502_093005_1.txt", "clipboard_image_20250502_093005_3.png"}));
    EXPECT_TRUE(data.hasUrls());
    EXPECT_EQ(data.urls().size(), 3);
}

// A producer that cannot write leaves only its own file out.
TEST_F(ItemDragTest, FailedProducerDropsOnlyItsFile)
{
    // content() only describes the files, as pairs of a name and a function that writes to a given
    // path. The vanished image therefore still has a producer, and its failure shows only when
    // that function runs.
    const velqa::DragOutContent content =
        ItemDragMimeData::content({text_item(1, "kept"), image_item(2, QStringLiteral("vanished"))}, images_, reader());
    ASSERT_EQ(content.file_producers.size(), 2u);
    const QString folder = root_.filePath(QStringLiteral("out"));
    // Made by hand, because a producer does not create the folder it writes into; the path
    // no/such/dir below has to fail.
    QDir().mkpath(folder);
    EXPECT_TRUE(content.file_producers[0].second(QDir(folder).filePath(content.file_producers[0].first)));
    EXPECT_FALSE(content.file_producers[1].second(QDir(folder).filePath(content.file_producers[1].first)))
        << "neither a stored file nor bytes";
    EXPECT_FALSE(content.file_producers[0].second(root_.filePath(QStringLiteral("no/such/dir/x.txt"))));
    // The same two items through the mime data: the failed producer leaves no path behind, so a
    // target is not handed a file that does not exist.
    ItemDragMimeData data({text_item(1, "kept"), image_item(2, QStringLiteral("vanished"))}, images_, drag_root_,
                          reader());
    EXPECT_EQ(file_names(data.file_paths()), QStringList{"clipboard_text_20250502_093005_1.txt"});
}

TEST_F(ItemDragTest, WrittenFilesAreTheOwnersOnlyAndNeverFollowAPlantedLink)
{
    // One item for each way a file comes about: written text, a copy of the stored PNG, and bytes
    // from the store.
    const QList<ClipboardItem> items{text_item(3, QStringLiteral("private")), image_item(4, QStringLiteral("on_disk")),
                                     image_item(5, QStringLiteral("in_store"))};
    ItemDragMimeData data(items, images_, drag_root_, reader());
    const QStringList files = data.file_paths();
    ASSERT_EQ(files.size(), 3);
    for (const QString& path : files) {
        SCOPED_TRACE(path.toStdString());
        // Removes the read and write bits of the owner and the current user from the mask.
        // Whatever is left, a bit for group or others or an execute bit, fails the test.
        EXPECT_EQ(QFileInfo(path).permissions() &
                      ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                  QFileDevice::Permissions{});
    }

    // A name already taken in the folder (a planted link) is left alone and not written.
    const QString victim = root_.filePath(QStringLiteral("victim.txt"));
    // Opening for writing creates the empty file; the temporary QFile closes it at the end of the
    // statement.
    ASSERT_TRUE(QFile(victim).open(QIODevice::WriteOnly));
    const velqa::DragOutContent content =
        ItemDragMimeData::content({text_item(6, QStringLiteral("secret"))}, images_, reader());
    ASSERT_EQ(content.file_producers.size(), 1u);
    const QString planted = root_.filePath(QStringLiteral("planted.txt"));
    // The first argument is the target, the second the name of the link. A producer that wrote
    // through it would put "secret" into victim.txt, which the last check would find.
    ASSERT_TRUE(QFile::link(victim, planted));
    EXPECT_FALSE(content.file_producers.front().second(planted));
    EXPECT_TRUE(read_file(victim).isEmpty());
}

} // namespace item_drag_mime_data_test
