// Handing a finished image over without the editor: the clipboard bytes, the delivery queue
// with its saving by kind, a save that fails under a copy naming its file, and the quick save
// where nothing can be written.
#include "save/clipboard_payload.h"
#include "save/image_delivery.h"
#include "save/quick_save.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/save/save_test_support.h"
#include "tests/screenshot/position_picture.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>
#include <QtEndian>

#include <gtest/gtest.h>

#include <stdexcept>

namespace velqa::test {
namespace {

// Follows a finished image to the clipboard and to disk. The payload tests compare the exact bytes
// made for each clipboard format. The delivery tests hand images to the queue, wait for the save
// and for the clipboard writes, and then read back the clipboard, the folder and the log. Those
// tests share one settings store and one clipboard, so switches and overrides are put back after
// use, and pending writes are waited for before the clipboard is read. The quick save is tested on
// its own, where it has to write nothing.
TEST(ClipboardPayload, DibV5HeaderAndBottomUpRows)
{
    // The twelve channel values all differ, so a swapped channel, pixel or row shows up in the
    // bytes below.
    QImage image(2, 2, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(1, 2, 3));
    image.setPixel(1, 0, qRgb(4, 5, 6));
    image.setPixel(0, 1, qRgb(7, 8, 9));
    image.setPixel(1, 1, qRgb(10, 11, 12));
    const QByteArray dib = dibv5_bytes(image);
    // A 124-byte header, then 2 x 2 pixels of 4 bytes each. Rows of 32-bit pixels need no padding.
    ASSERT_EQ(dib.size(), 124 + 16);
    // Reads a header field at its byte offset as little-endian, whatever the byte order of the
    // machine running the test.
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(dib.constData() + at); };
    EXPECT_EQ(u32(0), 124u);
    EXPECT_EQ(u32(4), 2u);
    // The height is positive, which in a DIB means that the rows are stored from the bottom up.
    EXPECT_EQ(u32(8), 2u);
    EXPECT_EQ(qFromLittleEndian<quint16>(dib.constData() + 12), 1);
    EXPECT_EQ(qFromLittleEndian<quint16>(dib.constData() + 14), 32);
    // Compression 3 means bit fields: the masks further on in the header, red at 40 and alpha at
    // 52, tell a reader where each channel lies in the 32-bit word.
    EXPECT_EQ(u32(16), 3u);
    EXPECT_EQ(u32(20), 16u);
    EXPECT_EQ(u32(40), 0x00FF0000u);
    EXPECT_EQ(u32(52), 0xFF000000u);
    EXPECT_EQ(u32(56), 0x73524742u);
    EXPECT_EQ(u32(108), 4u);
    // The last row first, each pixel B, G, R, A.
    EXPECT_EQ(dib.mid(124, 8), QByteArray("\x09\x08\x07\xff\x0c\x0b\x0a\xff", 8));
    // The image's first row starts at 124 + 8 = 132, after the one stored row below it. Pixel (0,
    // 0) is 1, 2, 3 in RGB and so reads 3, 2, 1 here, with an opaque alpha.
    EXPECT_EQ(dib.mid(132, 4), QByteArray("\x03\x02\x01\xff", 4));

    const QByteArray one = dibv5_bytes(position_picture({1, 1}));
    EXPECT_EQ(one.size(), 128);
    // The file form puts a 14-byte file header before the DIB and leaves the DIB unchanged, so
    // everything from offset 14 on must equal it. Reading it back with Qt's BMP reader shows that
    // the header leads to the right pixel.
    const QByteArray bmp = bmp_file_bytes(one);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(bmp.mid(14), one);
    EXPECT_EQ(QImage::fromData(bmp, "BMP").pixel(0, 0), qRgb(0, 0, 77));
}

// The clipboard's PNG is byte for byte what Qt's writer makes at quality 50, and the DIB what
// the ARGB32 conversion gives, whatever way each image takes to them: a capture's 32-bit words
// (also one whose unused byte is not 0xff), a picture with transparency, one with a resolution.
TEST(ClipboardPayload, EveryImageGivesTheBytesOfQtsWriterAndOfTheConversion)
{
    // Pseudo-random pixels from a fixed seed: the same picture on each run. The multiplication
    // overflows on purpose, as unsigned arithmetic wraps at 32 bits.
    QImage noise(97, 61, QImage::Format_RGB32);
    quint32 seed = 20240131;
    for (int y = 0; y < noise.height(); ++y) {
        auto* row = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Format_RGB32 expects 0xff in its top byte, so the ordinary capture has it set
            // throughout.
            row[x] = seed | 0xff000000u;
        }
    }
    QImage stray_alpha = noise.copy();
    // Clears the top byte of one pixel, at x 5 and y 3. The format does not use that byte, so the
    // pixel must still come out opaque; code that copied the words as they are would let the zero
    // through as alpha.
    reinterpret_cast<quint32*>(stray_alpha.scanLine(3))[5] &= 0x00ffffffu;
    QImage translucent = noise.convertToFormat(QImage::Format_ARGB32);
    // One half-transparent pixel at x 11 and y 7. In the premultiplied case below its colour
    // channels are stored scaled by alpha, so that image has to be converted back before its bytes
    // are right.
    reinterpret_cast<quint32*>(translucent.scanLine(7))[11] = 0x80402010u;
    QImage with_resolution = noise.copy();
    // The two directions differ, so mixing them up would change the PNG.
    with_resolution.setDotsPerMeterX(5669);
    with_resolution.setDotsPerMeterY(2835);
    const std::pair<const char*, QImage> cases[] = {
        {"capture", noise},
        {"capture with a stray unused byte", stray_alpha},
        {"translucent", translucent},
        {"premultiplied", translucent.convertToFormat(QImage::Format_ARGB32_Premultiplied)},
        {"with a resolution", with_resolution},
        {"one pixel", position_picture({1, 1})},
    };
    for (const auto& [name, image] : cases) {
        SCOPED_TRACE(name);
        QByteArray by_qt;
        QBuffer buffer(&by_qt);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "PNG", 50));
        EXPECT_EQ(png_bytes(image), by_qt);
        const QImage converted = image.convertToFormat(QImage::Format_ARGB32);
        EXPECT_EQ(dibv5_bytes(image), dibv5_bytes(converted));
        // Skips the header and all rows but the last one stored. For the 97 x 61 picture that is
        // 124 + 4 x 60 x 97 = 23404 of 23792 bytes, which leaves 388, exactly one row of 97
        // pixels.
        EXPECT_EQ(dibv5_bytes(converted).mid(124 + 4 * ((image.height() - 1) * image.width())),
                  QByteArray(reinterpret_cast<const char*>(converted.constScanLine(0)), 4 * image.width()))
            << "the last row of the DIB is the image's first row";
    }
}

TEST(ClipboardPayload, FormatsWithAndWithoutAFile)
{
    const QImage image = position_picture({3, 2});
    auto types = [](const QList<ClipboardPayload>& list) {
        QStringList out;
        for (const auto& p : list)
            out << p.mime_type;
        return out;
    };
    // An empty path means no file to name, so only the two picture formats are offered.
    EXPECT_EQ(types(clipboard_payloads(image, {})), QStringList({"image/png", "image/bmp"}));
    const auto with_file = clipboard_payloads(image, QStringLiteral("/tmp/a b.png"));
    EXPECT_EQ(types(with_file),
              QStringList({"image/png", "image/bmp", "text/uri-list", "x-special/gnome-copied-files"}));
    // The two file formats differ in layout: the URI list ends its line with CR LF, while the
    // GNOME form starts with a "copy" line and has no line end after the address. Both write the
    // space in the path as %20.
    EXPECT_EQ(with_file[2].data, QByteArray("file:///tmp/a%20b.png\r\n"));
    EXPECT_EQ(with_file[3].data, QByteArray("copy\nfile:///tmp/a%20b.png"));
    // QImage's comparison also looks at the pixel format, so the decoded picture is brought to
    // RGB32 first. The later tests do the same.
    EXPECT_EQ(QImage::fromData(with_file[0].data, "PNG").convertToFormat(QImage::Format_RGB32), image);
}

TEST(ImageDelivery, QueueIdleAfterEveryWriteAndTheClipboardHoldsTheLast)
{
    EXPECT_TRUE(wait_for_clipboard_writes(0.0)); // nothing ever queued
    // The two pictures differ in size, so the one that ends up on the clipboard can be told from
    // the other.
    const QImage first = position_picture({4, 3});
    const QImage second = position_picture({5, 6});
    auto a = deliver_image_async(first, true);
    auto b = deliver_image_async(second, true);
    ASSERT_TRUE(a && b);
    // Covers both deliveries at once, and after it neither may have a part left to do. The second
    // was queued last, so it is the one that must remain.
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
    EXPECT_EQ(a->pending_parts(), 0);
    EXPECT_EQ(b->pending_parts(), 0);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), second);
    EXPECT_EQ(QImage::fromData(data->data("image/bmp"), "BMP").convertToFormat(QImage::Format_RGB32), second);
}

TEST(ImageDelivery, NothingToDeliverAndUnknownKinds)
{
    // A null image gives no delivery even when a copy is asked for, and a good image gives none
    // when nothing is asked for. Callers have to expect a null pointer.
    EXPECT_EQ(deliver_image_async(QImage(), true), nullptr);
    EXPECT_EQ(deliver_image_async(position_picture({2, 2}), false), nullptr);
    EXPECT_THROW(deliver_capture(position_picture({2, 2}), settings_store(), true, QStringLiteral("recording")),
                 std::invalid_argument);
    QTemporaryDir folder;
    // With an override set, the kind is no longer refused: the same call that threw just above now
    // saves.
    settings_store()->set_save_path_override(folder.path());
    std::shared_ptr<Delivery> saved;
    EXPECT_NO_THROW(saved =
                        deliver_capture(position_picture({2, 2}), settings_store(), true, QStringLiteral("recording")));
    // The override is taken away before the save has been waited for, yet the file must still land
    // in the folder, so the target has to be settled during the call.
    settings_store()->set_save_path_override({});
    ASSERT_TRUE(saved);
    EXPECT_TRUE(wait_until([&] { return saved->wait(0); }, 5000));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1) << "the command line's folder always saves";
    // The copy was asked for too; waiting here keeps it from reaching the clipboard in the middle
    // of a later test.
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
}

// A pin whose settings neither copy nor save it is the ordinary quick-capture pin: nothing to
// deliver and nothing to warn about. A delivery asked for nothing at all still warns.
TEST(ImageDelivery, APinTheSettingsNeitherCopyNorSaveWarnsOfNothing)
{
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), false);
    // Logging is captured from before the call, so a warning given while the pin is being handed
    // over cannot be missed. The second log further down serves the bare delivery.
    const LogCapture pin_log;
    EXPECT_EQ(deliver_capture(position_picture({2, 2}), settings, false, QStringLiteral("pin")), nullptr);
    EXPECT_FALSE(pin_log.text().contains(QLatin1String("[WARNING]"))) << pin_log.text().toStdString();
    const LogCapture bare_log;
    EXPECT_EQ(deliver_image_async(position_picture({2, 2}), false), nullptr);
    EXPECT_TRUE(bare_log.text().contains(QLatin1String("[WARNING]"))) << bare_log.text().toStdString();
}

TEST(ImageDelivery, SavingFollowsTheKindsSwitchAndPinsGoIntoTheirSubfolder)
{
    QTemporaryDir folder;
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("screenshot_save_path"), folder.path());
    // In each row the two switches are opposite, so a kind that followed the other one's switch
    // would fail. An empty saved_into means the save folder itself.
    const struct {
        const char* kind;
        bool capture_switch;
        bool pin_switch;
        bool copy;
        const char* saved_into; // null: nothing saved
    } cases[] = {
        {"capture", true, false, true, ""},   {"capture", false, true, true, nullptr},
        {"pin", false, true, true, "pinned"}, {"pin", true, false, true, nullptr},
        {"capture", true, false, false, ""}, // save only, as the upload does
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // The folder is emptied and made again for each case, as files left from the one before
        // would spoil the count below.
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path());
        settings->set_value(QStringLiteral("screenshot_save_enabled"), c.capture_switch);
        settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), c.pin_switch);
        const QImage image = position_picture({6, 4});
        std::shared_ptr<Delivery> delivery = deliver_capture(image, settings, c.copy, QString::fromLatin1(c.kind));
        if (!c.saved_into && !c.copy) {
            EXPECT_FALSE(delivery);
            continue;
        }
        ASSERT_TRUE(delivery);
        EXPECT_TRUE(wait_until([&] { return delivery->wait(0); }, 5000));
        // A pin is looked for in the "pinned" subfolder and a capture in the folder itself. The
        // null of a case that saves nothing is turned into an empty name first.
        const QDir target(QDir(folder.path()).filePath(QString::fromLatin1(c.saved_into ? c.saved_into : "")));
        const QStringList files = target.entryList({QStringLiteral("*.png")}, QDir::Files);
        if (!c.saved_into) {
            EXPECT_TRUE(files.isEmpty());
            continue;
        }
        ASSERT_EQ(files.size(), 1);
        // PNG loses nothing, so the file must hold exactly the delivered pixels.
        EXPECT_EQ(QImage(target.filePath(files[0])).convertToFormat(QImage::Format_RGB32), image);
    }
    settings->set_value(QStringLiteral("screenshot_save_enabled"), false);
    settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), false);
    EXPECT_TRUE(wait_for_clipboard_writes(5.0));
}

TEST(ImageDelivery, TheFileReferenceNamesTheFileTheSaveWritesOrNothingWhenNoneCanBeReserved)
{
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("screenshot_save_enabled"), true);
    settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), true);
    const struct {
        const char* name;
        bool reference;
        const char* kind;
        const char* saved_into; // null: the save folder cannot be made
    } cases[] = {
        {"capture with the switch on", true, "capture", ""},
        {"pin with the switch on", true, "pin", "pinned"},
        {"switch off", false, "capture", ""},
        {"folder that cannot be made", true, "capture", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        QString save_folder = root.path();
        if (!c.saved_into) {
            // A plain file where the save folder's parent should be.
            QFile in_the_way(root.filePath(QStringLiteral("a file")));
            // The file is left empty, since its presence is enough: no folder can be made below "a
            // file", so the path "a file/shots" stays impossible.
            ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
            save_folder = QDir(in_the_way.fileName()).filePath(QStringLiteral("shots"));
        }
        settings->set_value(QStringLiteral("clipboard_file_reference_enabled"), c.reference);
        settings->set_value(QStringLiteral("screenshot_save_path"), save_folder);
        const QImage image = position_picture({7, 5});
        const LogCapture log;
        std::shared_ptr<Delivery> delivery = deliver_capture(image, settings, true, QString::fromLatin1(c.kind));
        ASSERT_TRUE(delivery);
        EXPECT_TRUE(wait_until([&] { return delivery->wait(0); }, 5000));
        // The save and the clipboard write finish independently, so both are waited for before
        // either result is read.
        ASSERT_TRUE(wait_for_clipboard_writes(5.0));
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        // Checked ahead of the branches below, because the picture has to arrive in all four
        // cases, also when its file could not be saved.
        EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), image);
        const QList<QUrl> named = data->urls();
        if (!c.saved_into) {
            EXPECT_TRUE(named.isEmpty());
            EXPECT_TRUE(log.text().contains(QStringLiteral("could not reserve the save path")))
                << log.text().toStdString();
            continue;
        }
        const QDir target(QDir(save_folder).filePath(QString::fromLatin1(c.saved_into)));
        const QStringList files = target.entryList({QStringLiteral("*.png")}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        if (!c.reference) {
            EXPECT_TRUE(named.isEmpty()) << "the switch off writes no file path";
            continue;
        }
        ASSERT_EQ(named.size(), 1);
        // The name is chosen before the file is complete, so what the clipboard says is compared
        // with what the folder really holds, and the file named is then opened to see that it has
        // the picture.
        EXPECT_EQ(named[0].toLocalFile(), target.filePath(files[0])) << "the clipboard names the saved file";
        EXPECT_EQ(QImage(named[0].toLocalFile()).convertToFormat(QImage::Format_RGB32), image);
    }
    settings->set_value(QStringLiteral("clipboard_file_reference_enabled"), false);
    settings->set_value(QStringLiteral("screenshot_save_enabled"), false);
    settings->set_value(QStringLiteral("screenshot_pin_save_enabled"), false);
}

// A save that wrote nothing takes its file off the clipboard, whether the copy was offered before
// the save ended or after, and is told once, with the path it could not write (none when no name
// could be had); the picture stays on the clipboard.
TEST(ImageDelivery, AFailedSaveLeavesThePictureOnTheClipboardNamingNoFileAndIsTold)
{
    QTemporaryDir root;
    // Declared after root, so it is taken down before the folder it lies in is removed.
    SmallDisk disk(root.filePath(QStringLiteral("disk")), 256);
    if (!disk.available())
        GTEST_SKIP() << "no right to mount a small file system here";
    disk.fill(QStringLiteral("filler"));
    QFile in_the_way(root.filePath(QStringLiteral("a file")));
    ASSERT_TRUE(in_the_way.open(QIODevice::WriteOnly));
    in_the_way.close();
    ToolSettingsManager* settings = settings_store();
    settings->set_value(QStringLiteral("clipboard_file_reference_enabled"), true);
    QStringList told;
    // The listener writes into a local list, which is why it is replaced by an empty one before
    // the test ends.
    set_failed_save_listener([&](const QString& path, const QString&) { told << path; });
    const struct {
        const char* name;
        QString folder;
        bool offered_first; // the copy surely reaches the clipboard before the save's outcome; else either comes first
    } cases[] = {
        {"full disk", disk.folder(), false},
        {"full disk, the copy offered first", disk.folder(), true},
        {"folder that cannot be made", in_the_way.fileName() + QStringLiteral("/shots"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        settings->set_save_path_override(c.folder);
        const QImage image = noise_image(64, 48);
        std::shared_ptr<Delivery> delivery = deliver_capture(image, settings, true, QStringLiteral("capture"));
        ASSERT_TRUE(delivery);
        if (c.offered_first) {
            // Publishing here turns no event: the save's outcome waits for the loop.
            ASSERT_TRUE(wait_for_clipboard_writes(5.0));
            // The save's failure has not been handled yet, so the file is still named. This proves
            // that the later check sees a name being taken away and not one that was never there.
            ASSERT_EQ(QGuiApplication::clipboard()->mimeData()->urls().size(), 1) << "named while being written";
        }
        ASSERT_TRUE(wait_until([&] { return delivery->wait(0); }, 10000));
        // Waited for again, so that the clipboard is read as it stands after the save's outcome.
        ASSERT_TRUE(wait_for_clipboard_writes(5.0));
        ASSERT_EQ(told.size(), 1);
        // On the full disk a name had been chosen before the writing failed, so the listener gets
        // a path inside that folder, and no file may remain there. Where the folder cannot be made
        // there was never a name, and the path is empty.
        if (c.folder == disk.folder()) {
            EXPECT_TRUE(told[0].startsWith(disk.folder() + QLatin1Char('/'))) << told[0].toStdString();
            EXPECT_FALSE(QFileInfo::exists(told[0]));
        } else {
            EXPECT_TRUE(told[0].isEmpty()) << told[0].toStdString();
        }
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_TRUE(data);
        EXPECT_EQ(QImage::fromData(data->data("image/png"), "PNG").convertToFormat(QImage::Format_RGB32), image);
        EXPECT_FALSE(data->hasUrls()) << data->urls().value(0).toString().toStdString();
        // Both ways of naming a file have to go; one left behind would still let a paste point to
        // a file that does not exist.
        EXPECT_FALSE(data->hasFormat(QStringLiteral("x-special/gnome-copied-files")));
    }
    // Hidden files are listed as well, so a leftover with a leading dot would also be noticed.
    EXPECT_EQ(QDir(disk.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"})
        << "no file and no reservation left";
    set_failed_save_listener({});
    settings->set_save_path_override({});
    settings->set_value(QStringLiteral("clipboard_file_reference_enabled"), false);
}

TEST(QuickSave, NothingWrittenWhereNoFolderCanBeMadeAndForANullImage)
{
    QTemporaryDir sandbox;
    QFile blocker(sandbox.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ToolSettingsManager* settings = settings_store();
    settings->set_save_path_override(blocker.fileName() + QStringLiteral("/inside"));
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QuickSaveResult blocked = quick_save_image(image, *settings);
    EXPECT_FALSE(blocked.written);
    EXPECT_TRUE(blocked.path.isEmpty());
    // The folder can be written to now, so the second refusal comes from the null image alone.
    settings->set_save_path_override(sandbox.path());
    EXPECT_FALSE(quick_save_image(QImage(), *settings).written);
    settings->set_save_path_override(QString());
}

} // namespace
} // namespace velqa::test
