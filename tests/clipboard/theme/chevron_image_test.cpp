// The cached chevron images: names, the two resolutions, the drawing and the once-only writing.
#include "clipboard/theme/chevron_image.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

using namespace velqa::clipboard;

namespace {

// A file that can't be opened reads as empty, which still fails a comparison with expected bytes.
QByteArray read_all(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(ChevronImage, WritesBothResolutionsOnceUnderTheColourName)
{
    QTemporaryDir dir;
    // One call writes both files but returns only the path of the 1x image; the double one is
    // found by its @2x name.
    const QString path = chevron_image_path(QStringLiteral("#6F8FAB"), 9, 6, dir.path());
    EXPECT_EQ(path, dir.filePath(QStringLiteral("chevron_6F8FAB_9x6.png")));
    const QString double_path = dir.filePath(QStringLiteral("chevron_6F8FAB_9x6@2x.png"));
    EXPECT_EQ(QImage(path).size(), QSize(9, 6));
    EXPECT_EQ(QImage(double_path).size(), QSize(18, 12));

    // A second request, with the number sign or without, uses the files as they are.
    QFile::remove(double_path);
    {
        // Bytes that are no image replace the 1x file, so any redrawing would show. The block
        // closes the file, which puts them on disk before the next request.
        QFile marker(path);
        ASSERT_TRUE(marker.open(QIODevice::WriteOnly | QIODevice::Truncate));
        marker.write("kept");
    }
    EXPECT_EQ(chevron_image_path(QStringLiteral("#6F8FAB"), 9, 6, dir.path()), path);
    EXPECT_EQ(chevron_image_path(QStringLiteral("6F8FAB"), 9, 6, dir.path()), path);
    EXPECT_EQ(read_all(path), QByteArray("kept"));
    EXPECT_FALSE(QFile::exists(double_path)) << "nothing is redrawn while the 1x file exists";
}

// Just one leading number sign is dropped, so "##1" keeps its second. Case is kept too: the same
// colour written in upper and lower case gets two names. The @2x name still carries the 1x size.
TEST(ChevronImage, NamesKeepTheColourTextAsGiven)
{
    EXPECT_EQ(chevron_file_name(QStringLiteral("#FFFFFF"), 9, 6), QStringLiteral("chevron_FFFFFF_9x6.png"));
    EXPECT_EQ(chevron_file_name(QStringLiteral("FFFFFF"), 9, 6), QStringLiteral("chevron_FFFFFF_9x6.png"));
    EXPECT_EQ(chevron_file_name(QStringLiteral("#ffffff"), 12, 8, true), QStringLiteral("chevron_ffffff_12x8@2x.png"));
    EXPECT_EQ(chevron_file_name(QStringLiteral("##1"), 1, 2), QStringLiteral("chevron_#1_1x2.png"));
}

TEST(ChevronImage, AFolderThatCannotBeMadeGivesNoPathAndNoFile)
{
    QTemporaryDir dir;
    // A plain file stands where the parent folder would have to be, so "ui" can't be created below
    // it.
    const QString blocker = dir.filePath(QStringLiteral("file"));
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(chevron_image_path(QStringLiteral("#6F8FAB"), 9, 6, blocker + QStringLiteral("/ui")).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{QStringLiteral("file")});
}

TEST(ChevronImage, DoubleSizeLinePassesThroughItsThreePoints)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("c.png"));
    ASSERT_TRUE(write_chevron_png(path, QStringLiteral("#6F8FAB"), 9, 6, 2));
    const QImage image = QImage(path).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(18, 12));
    // In pixels of the doubled image: the left end, the tip and the right end of the V, then the
    // middle of each arm, as (6,6) lies halfway between (3,3) and (9,9).
    for (const QPoint point : {QPoint(3, 3), QPoint(9, 9), QPoint(15, 3), QPoint(6, 6), QPoint(12, 6)}) {
        SCOPED_TRACE(testing::Message() << point.x() << "," << point.y());
        const QColor pixel = image.pixelColor(point);
        EXPECT_EQ(pixel.alpha(), 255);
        // The mask removes the alpha byte, which is checked on its own above.
        EXPECT_EQ(pixel.rgb() & 0xFFFFFF, QColor(QStringLiteral("#6F8FAB")).rgb() & 0xFFFFFF);
    }
    // Above the V's point and beside its arms the image stays clear.
    for (const QPoint point : {QPoint(9, 2), QPoint(0, 11), QPoint(17, 11), QPoint(9, 0)})
        EXPECT_EQ(image.pixelColor(point).alpha(), 0) << point.x() << "," << point.y();
}

TEST(ChevronImage, TheCacheFolderIsTheProgramsUiCache)
{
    // Only the end of the path is compared, since what comes before it depends on the machine.
    EXPECT_TRUE(chevron_cache_dir().endsWith(QStringLiteral("/Cache/ui")));
}

} // namespace
