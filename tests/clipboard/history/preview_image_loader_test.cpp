// The hover preview's image loader: only the newest of quick requests answers, EXIF-rotated
// photos decode at the reduced size and come out upright, small images are never enlarged but
// thumbnails are, the cache keeps twenty previews and notices a touched file, and network paths
// are refused without opening the file.
#include "clipboard/history/path_kind.h"
#include "clipboard/history/preview_image_loader.h"
#include "platform/base/volume_kind.h"
#include "wait_until.h"

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace velqa::clipboard;
using velqa::test::wait_until;

namespace {

// Returns the path so that a call can stand directly inside a request. The picture is one flat
// colour, as the tests look at sizes only.
QString write_image(const QString& path, QSize size, const char* format = "PNG")
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    EXPECT_TRUE(image.save(path, format));
    return path;
}

// A JPEG whose EXIF says "rotate 90° clockwise" (orientation 6).
QString write_rotated_jpeg(const QString& path, QSize size)
{
    // Stored lying down and plain white; the wanted turn exists only in the EXIF block added
    // below.
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, "JPEG", 80));
    // APP1 "Exif\0\0", little-endian TIFF, one IFD entry: Orientation (0x0112) SHORT 1 = 6.
    const QByteArray tiff = QByteArray("II*\0\x08\0\0\0", 8) + QByteArray("\x01\0", 2) +
                            QByteArray("\x12\x01\x03\0\x01\0\0\0\x06\0\0\0", 12) + QByteArray(4, '\0');
    // The lengths are passed explicitly because these strings contain zero bytes, at which the
    // constructor would otherwise stop.
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    // The segment length counts its own two bytes but not the marker, high byte first: 6 + 26 + 2
    // = 34, written as 00 22.
    const int length = payload.size() + 2;
    app1.append(char(length >> 8)).append(char(length & 0xFF)).append(payload);
    // Goes in after the two-byte start marker, which has to remain the first thing in a JPEG.
    jpeg.insert(2, app1);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(jpeg);
    return path;
}

PreviewImageRequest file_request(const QString& path, QSize box = {400, 300})
{
    PreviewImageRequest request;
    request.file_path = path;
    request.bounds = box;
    return request;
}

// Collects each answer in the order it arrives. The list is declared before the loader and so
// outlives it, which matters because the loader's signal writes into it.
class Loader : public ::testing::Test {
  protected:
    // The images each signal carried, by serial.
    QList<std::pair<quint64, QImage>> answers;
    PreviewImageLoader loader{nullptr};
    QTemporaryDir folder;

    void SetUp() override
    {
        // Connected before the first request, so no answer can be missed.
        QObject::connect(&loader, &PreviewImageSource::loaded, [this](quint64 serial, const QImage& image) {
            answers.append({serial, image});
        });
    }

    // Waits until the newest answer carries this request's serial. A null image is a proper
    // answer, meaning there is nothing to show; a timeout is reported as a failure as well.
    QImage load(const PreviewImageRequest& request)
    {
        const quint64 serial = loader.request(request);
        EXPECT_TRUE(wait_until([&] { return !answers.isEmpty() && answers.back().first == serial; }));
        return answers.isEmpty() ? QImage() : answers.back().second;
    }
};

TEST_F(Loader, OfFourQuickRequestsOnlyTheFourthAnswers)
{
    QStringList paths;
    for (int i = 0; i < 4; ++i)
        paths << write_image(folder.filePath(QStringLiteral("%1.png").arg(i)), {800, 600});
    QList<quint64> serials;
    // Requested without waiting in between, so each one replaces the one before it.
    for (const QString& path : paths)
        serials << loader.request(file_request(path));
    ASSERT_TRUE(wait_until([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.front().first, serials[3]);
    EXPECT_EQ(answers.front().second.size(), QSize(400, 300));
    // Any late answer of the first two would come before a fifth request's.
    const QImage fifth = load(file_request(paths[0]));
    // Exactly two: the fourth and the fifth. A late answer would make it three.
    ASSERT_EQ(answers.size(), 2);
    EXPECT_FALSE(fifth.isNull());
    // The keys contain the file path, so a decoded third image would be found here by its name.
    const QStringList keys = loader.cache().keys();
    EXPECT_FALSE(std::any_of(keys.cbegin(), keys.cend(), [&](const QString& key) { return key.contains(paths[2]); }))
        << "the third request never ran";
}

TEST_F(Loader, ACancelledRequestIsNeverAnswered)
{
    const QString path = write_image(folder.filePath("a.png"), {100, 100});
    loader.request(file_request(path));
    loader.cancel();
    const QString other = write_image(folder.filePath("b.png"), {100, 100});
    // The second request marks the end of the wait: once it has answered, an answer to the
    // cancelled one would already be in the list.
    const quint64 after = loader.request(file_request(other));
    ASSERT_TRUE(wait_until([&] { return !answers.isEmpty(); }));
    EXPECT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.front().first, after);
}

// Fitting the unturned 4000 × 3000 would give 400 × 300, so the size shows whether the rotation
// was taken into account before scaling.
TEST_F(Loader, ARotatedPhotoDecodesReducedAndUpright)
{
    const QString path = write_rotated_jpeg(folder.filePath("photo.jpg"), {4000, 3000});
    const QImage image = load(file_request(path));
    // Upright the photo is 3000 × 4000: it fits 400 × 300 as 225 × 300.
    EXPECT_EQ(image.size(), QSize(225, 300));
}

TEST_F(Loader, SmallFilesStaySmallButThumbnailsAreEnlarged)
{
    EXPECT_EQ(load(file_request(write_image(folder.filePath("s.png"), {50, 50}))).size(), QSize(50, 50));

    QImage small(50, 50, QImage::Format_RGB32);
    small.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    PreviewImageRequest stored;
    // An id for which there are no bytes, so the loader has to fall back on the thumbnail.
    stored.image_id = "missing";
    stored.thumbnail = "data:image/png;base64," + QString::fromLatin1(png.toBase64());
    stored.bounds = {400, 300};
    // Enlarged by the smaller of 400 / 50 = 8 and 300 / 50 = 6, which gives 300 × 300 and keeps
    // the square.
    EXPECT_EQ(load(stored).size(), QSize(300, 300));
    // A data URL of another type is not taken for an image and gives a null answer, not a missing
    // one.
    stored.thumbnail = "data:text/plain;base64,AAAA";
    EXPECT_TRUE(load(stored).isNull());
    stored.thumbnail.clear();
    EXPECT_TRUE(load(stored).isNull()) << "no bytes and no thumbnail";
}

// One file more than the cache holds. Each is loaded to the end before the next, or the later
// requests would replace the earlier ones.
TEST_F(Loader, TheCacheKeepsTwentyAndATouchedFileDecodesAgain)
{
    QStringList paths;
    for (int i = 0; i < 21; ++i) {
        paths << write_image(folder.filePath(QStringLiteral("%1.png").arg(i)), {60, 40});
        ASSERT_FALSE(load(file_request(paths.back())).isNull());
    }
    // A copy taken before the file is touched, newest first; its front is the old key of the last
    // file and is compared at the end.
    const QStringList keys = loader.cache().keys();
    ASSERT_EQ(keys.size(), 20);
    EXPECT_FALSE(std::any_of(keys.cbegin(), keys.cend(), [&](const QString& key) {
        return key.startsWith("file:" + paths[0] + "|");
    })) << "the oldest went first";

    QFile touched(paths[20]);
    // Setting the time needs an open file, and ReadWrite keeps its content, where WriteOnly would
    // empty it.
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A minute ahead, so the new time differs even on a file system with coarse times.
    touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    touched.close();
    load(file_request(paths[20]));
    // The new key takes a place and pushes out the oldest entry, so the number stays at twenty.
    EXPECT_EQ(loader.cache().keys().size(), 20);
    EXPECT_EQ(loader.cache().keys().front().count(paths[20]), 1);
    EXPECT_NE(loader.cache().keys().front(), keys.front()) << "a new modification time is a new key";
}

// Covers the plain share form and the long-path form, the latter in both letter cases. The request
// is still answered, with a null image, or load would run into its timeout.
TEST_F(Loader, NetworkPathsGiveNothingWithoutOpeningTheFile)
{
    for (const char* path :
         {"\\\\server\\share\\photo.png", "\\\\?\\UNC\\server\\share\\photo.png", "\\\\?\\unc\\server\\photo.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(classify_path(QString::fromLatin1(path)), PathKind::Network);
        EXPECT_TRUE(load(file_request(QString::fromLatin1(path))).isNull());
    }
    EXPECT_EQ(classify_path(folder.path()), PathKind::Local);
    EXPECT_EQ(classify_path("\\\\?\\" + folder.filePath("x.png")), PathKind::Local)
        << "a drive path behind the long-path prefix is the plain path";
}

TEST(VolumeKind, NetworkFileSystemTypes)
{
    using velqa::platform::base::volume_kind_of_type;
    using velqa::platform::base::VolumeKind;
    // The whole type name counts, not its beginning: fuse.sshfs is a network volume, while
    // fuse.portal below is a local one.
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "9p", "fuse.sshfs"})
        EXPECT_EQ(volume_kind_of_type(type), VolumeKind::network) << type;
    for (const char* type : {"ext4", "tmpfs", "fuse.portal", "overlay", "btrfs"})
        EXPECT_EQ(volume_kind_of_type(type), VolumeKind::local) << type;
}

} // namespace
