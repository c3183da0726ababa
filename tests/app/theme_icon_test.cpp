// The icon set in the user's theme: a first start writes every size, a later start with the same
// drawing writes nothing, and a changed or incomplete set is written again.
#include "app/theme_icon.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velqa {
namespace {

// Two one-coloured drawings are installed in turn from a temporary folder, and the resulting files
// are read back. The return value of install_theme_icon is checked together with the files: true
// for a run that wrote icons, false for one that left things as they were. Each test has a folder
// of its own, so it starts with neither a drawing nor icons, and the folder goes with the fixture.
constexpr const char* RED_SQUARE = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
<rect width="16" height="16" fill="#ff0000"/></svg>)";
constexpr const char* BLUE_SQUARE = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16">
<rect width="16" height="16" fill="#0000ff"/></svg>)";

class ThemeIconTest : public ::testing::Test {
  protected:
    void write_drawing(const char* svg)
    {
        // The destructor closes the file on return, so the drawing is complete on disk before
        // install_theme_icon reads it.
        QFile file(drawing());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(svg);
    }
    QString drawing() const { return dir.filePath(QStringLiteral("drawing.svg")); }
    QString icons() const { return dir.filePath(QStringLiteral("hicolor")); }
    QString png(int size) const { return icons() + QStringLiteral("/%1x%1/apps/velqa.png").arg(size); }

    QTemporaryDir dir;
};

TEST_F(ThemeIconTest, WritesEverySizeOnceAndAgainWhenTheDrawingChanges)
{
    write_drawing(RED_SQUARE);
    ASSERT_TRUE(install_theme_icon(icons(), drawing()));
    for (const int size : {16, 32, 48, 64, 128, 256}) {
        const QImage image(png(size));
        ASSERT_EQ(image.size(), QSize(size, size)) << size;
        // The square fills the drawing, so the middle pixel is pure red at any scale, for example
        // pixel (8, 8) of the 16 pixel image.
        EXPECT_EQ(image.pixelColor(size / 2, size / 2), QColor(Qt::red)) << size;
    }
    EXPECT_TRUE(QFileInfo::exists(icons() + QStringLiteral("/scalable/apps/velqa.svg")));

    EXPECT_FALSE(install_theme_icon(icons(), drawing())) << "a current set is left alone";

    write_drawing(BLUE_SQUARE);
    ASSERT_TRUE(install_theme_icon(icons(), drawing()));
    EXPECT_EQ(QImage(png(64)).pixelColor(32, 32), QColor(Qt::blue));
}

TEST_F(ThemeIconTest, AMissingSizeOrDrawingIsHandled)
{
    EXPECT_FALSE(install_theme_icon(icons(), drawing())) << "no drawing: nothing written";
    EXPECT_FALSE(QFileInfo::exists(png(16)));

    write_drawing(RED_SQUARE);
    ASSERT_TRUE(install_theme_icon(icons(), drawing()));
    // The drawing stays the same, so only the missing file can be the reason for the second write.
    ASSERT_TRUE(QFile::remove(png(48)));
    EXPECT_TRUE(install_theme_icon(icons(), drawing())) << "an incomplete set is completed";
    EXPECT_EQ(QImage(png(48)).size(), QSize(48, 48));
}

} // namespace
} // namespace velqa
