// What a one-shot start hands to the process that keeps the clipboard: the targets other
// programs ask for, with the bytes the start put there.
#include "app/clipboard_hand_over.h"

#include <QBuffer>
#include <QImage>
#include <QMimeData>

#include <gtest/gtest.h>

#include <map>

using namespace velqa;

namespace {

// Indexes the targets so a test can look them up by name. A repeated name is reported through
// EXPECT, so the loop goes on and the later bytes replace the earlier ones.
std::map<std::string, QByteArray> by_name(const std::vector<platform::ClipboardTarget>& targets)
{
    std::map<std::string, QByteArray> named;
    for (const platform::ClipboardTarget& target : targets) {
        EXPECT_FALSE(named.count(target.name)) << target.name << " is offered twice";
        // The constructor with a length copies the bytes, zeros included, so the map stays valid
        // after the temporary vector passed in is gone.
        named[target.name] =
            QByteArray(reinterpret_cast<const char*>(target.bytes.data()), qsizetype(target.bytes.size()));
    }
    return named;
}

} // namespace

TEST(ClipboardHandOver, TextIsOfferedUnderEveryTextTargetAsUtf8)
{
    QMimeData data;
    data.setText(QStringLiteral("velqa-123 ünïcode"));
    const auto named = by_name(clipboard_targets_of(data));
    for (const char* target : {"UTF8_STRING", "text/plain;charset=utf-8", "text/plain", "STRING", "TEXT"}) {
        // ASSERT stops the test here, since at() on a missing name would throw.
        ASSERT_TRUE(named.count(target)) << target;
        EXPECT_EQ(QString::fromUtf8(named.at(target)), QStringLiteral("velqa-123 ünïcode")) << target;
    }
    // With the five names above found, a size of 5 rules out a sixth.
    EXPECT_EQ(named.size(), 5u);
}

TEST(ClipboardHandOver, OwnFormatsKeepTheirBytesAndQtsPrivateOnesStayBehind)
{
    QMimeData data;
    data.setData(QStringLiteral("image/png"), "png bytes");
    data.setData(QStringLiteral("image/bmp"), "bmp bytes");
    data.setData(QStringLiteral("text/html"), "<b>bold</b>");
    data.setData(QStringLiteral("application/x-qt-windows-mime;value=\"x\""), "private");
    const auto named = by_name(clipboard_targets_of(data));
    // Four formats went in and three are looked up below, so this count shows the private one was
    // left out.
    EXPECT_EQ(named.size(), 3u);
    EXPECT_EQ(named.at("image/png"), "png bytes");
    EXPECT_EQ(named.at("image/bmp"), "bmp bytes");
    EXPECT_EQ(named.at("text/html"), "<b>bold</b>");
}

TEST(ClipboardHandOver, AnImageSetAsSuchTravelsAsPng)
{
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    QMimeData data;
    data.setImageData(image);
    const auto named = by_name(clipboard_targets_of(data));
    ASSERT_TRUE(named.count("image/png"));
    // QImage's comparison also looks at the format, so the decoded picture is converted to RGB32
    // first; PNG is lossless, so the pixels must match exactly.
    EXPECT_EQ(QImage::fromData(named.at("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), image);
    EXPECT_EQ(named.size(), 1u);
}
