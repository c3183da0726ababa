// A copied GIF on the desktop's clipboard: another client sees both targets and the same bytes.
#include "gif/clipboard_copy.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/wait_until.h"

#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace velqa {
namespace {

TEST(ClipboardCopy, OffersTheFileAsUrlAndBytes)
{
    // The folder and the file in it are removed when this goes out of scope, so every clipboard
    // read has to happen inside the test.
    QTemporaryDir dir;
    const QString path = dir.filePath("velqa_gif_20260101_120000.gif");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray bytes = QByteArray("GIF89a") + QByteArray(300, '\x07');
    file.write(bytes);
    // Closing flushes the buffered write; without it a copy that opens the path could find fewer
    // than the 306 bytes (6 of header, 300 of filler).
    file.close();

    ASSERT_TRUE(copy_file_to_clipboard(path, QStringLiteral("image/gif")));
    const QByteArray targets = test::read_clipboard(QStringLiteral("TARGETS"));
    EXPECT_TRUE(targets.contains("image/gif")) << targets.toStdString();
    EXPECT_TRUE(targets.contains("text/uri-list")) << targets.toStdString();
    EXPECT_EQ(test::read_clipboard(QStringLiteral("image/gif")), bytes);
    EXPECT_TRUE(test::read_clipboard(QStringLiteral("text/uri-list")).contains(QUrl::fromLocalFile(path).toEncoded()));

    // A path with no file behind it, in a folder that does exist, is answered with false.
    EXPECT_FALSE(copy_file_to_clipboard(dir.filePath("missing.gif"), QStringLiteral("image/gif")));
}

} // namespace
} // namespace velqa
