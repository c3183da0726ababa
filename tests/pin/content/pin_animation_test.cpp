// Animated pins on the test desktop: probing and the private copy (with a planted link in its
// place), playback by the file's delays and loop count, stepping both ways and the labels of the
// menu, and what leaves the pin as a file (clipboard link, quick save, atomic replacement).
#include "canvas/canvas_view.h"
#include "pin/content/animation_pin_content.h"
#include "pin/content/animation_source.h"
#include "pin/content/pin_animation.h"
#include "pin/content/pin_content.h"
#include "pin/output/animation_file_output.h"
#include "pin/output/pin_drag_out.h"
#include "pin/output/pin_output.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/toolbar/pin_context_menu.h"
#include "pin/toolbar/pin_toolbar_holder.h"
#include "platform/base/user_folders.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/pin/content/gif_fixture.h"
#include "tests/pin/content/mng_fixture.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/log_capture.h"
#include "tests/support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace velqa::test {
namespace {

// A path that cannot be opened gives an empty array, so comparing it with the bytes of a written
// GIF fails the check and does not stop the test.
QByteArray file_bytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the rows from the pin's state at the moment of the call without showing a menu, so a test
// calls it again after each change. Separators are left out because they carry no label, and the
// strings outlive the local menu and its actions.
QStringList menu_texts(PinWindow* pin)
{
    QMenu menu;
    PinContextMenu(&pin->parts()).add_menu_items(&menu, pin_menu_state(pin->parts()));
    QStringList texts;
    for (const QAction* action : menu.actions())
        if (!action->isSeparator())
            texts << action->text();
    return texts;
}

// Gives each test a temporary folder with one GIF in it. TearDown runs before the members are
// destroyed, so the pins are closed while the folder and the file they were made from still exist.
class AnimatedPins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        ASSERT_TRUE(folder.isValid());
        gif = folder.filePath(QStringLiteral("ten frames.gif"));
        // The default spec sets the numbers used below: 80x48 pixels, ten frames (indexes 0 to 9),
        // a declared delay of 0 and no looping extension.
        ASSERT_TRUE(write_gif(gif, {}));
    }

    void TearDown() override
    {
        PinManager::instance()->close_all();
        settings->set_save_path_override(QString());
        // Put back after every test, whether or not it changed them, so that a value set by one
        // test is not read by the next.
        for (const char* key : {"pin_hover_buttons", "pin_auto_toolbar"})
            settings->set_value(QString::fromLatin1(key), settings->key_default(QString::fromLatin1(key)));
    }

    // Returns once the window is visible. A failure is recorded but the pointer is still handed
    // back, possibly null, so callers assert it before use.
    PinWindow* pin_file(const QString& path)
    {
        PinWindow* pin = PinManager::instance()->create_file_image_pin(path, settings);
        EXPECT_TRUE(pin && wait_until([&] { return pin->isVisible(); }));
        return pin;
    }

    // Names of the entries in the folder of private copies. Tests compare a list taken before with
    // one taken after, which does not depend on the folder being empty at the start. The System
    // filter also brings in special entries such as dangling links.
    static QStringList copies()
    {
        return QDir(animation_copies_dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }

    ToolSettingsManager* settings = nullptr;
    QTemporaryDir folder;
    QString gif;
};

TEST(AnimationLabels, IntervalsSpeedsAndFramesReadAsTheMenuShowsThem)
{
    // The interval is the corrected delay divided by the speed at that index; index 3 is normal
    // speed. A delay of 0 at index 0 becomes 100 ms, and 100 / 0.25 gives 400. A delay of 11 stays
    // 11, and at index 8 (4x) 11 / 4 = 2.75 rounds to 3.
    struct Interval {
        int delay;
        int speed_index;
        int expected;
    };
    // Declared delays of 10 ms or less mean 100 ms; a speed divides, rounding half away from zero.
    for (const Interval& row : {Interval{0, 3, 100}, Interval{10, 3, 100}, Interval{11, 3, 11}, Interval{100, 8, 25},
                                Interval{0, 0, 400}, Interval{30, 2, 40}, Interval{11, 8, 3}, Interval{70, 6, 35}})
        EXPECT_EQ(animation_frame_interval(row.delay, row.speed_index), row.expected)
            << row.delay << " ms at index " << row.speed_index;
    // Whole speeds keep one decimal and quarter steps keep two, so neither "1x" nor "0.250x" may
    // appear.
    EXPECT_EQ(animation_speed_text(1.0), "1.0x");
    EXPECT_EQ(animation_speed_text(0.25), "0.25x");
    EXPECT_EQ(animation_speed_text(0.75), "0.75x");
    EXPECT_EQ(animation_speed_text(2.0), "2.0x");
    EXPECT_EQ(animation_speed_text(4.0), "4.0x");
    EXPECT_EQ(animation_frame_text(3, 12), "3/12");
    // With a total of 0 the slash and the total are dropped, and the frame number stands alone.
    EXPECT_EQ(animation_frame_text(3, 0), "3");
}

TEST_F(AnimatedPins, AGifIsCopiedPrivatelyAndTheCopyGoesWithItsLastHolder)
{
    AnimationSource source = load_animation_source(gif);
    ASSERT_TRUE(source.animated);
    EXPECT_EQ(source.format, "gif");
    EXPECT_EQ(source.path, gif);
    EXPECT_EQ(source.frame_count, 10);
    EXPECT_EQ(source.loop_count, 0);
    EXPECT_EQ(source.first_frame.size(), QSize(80, 48));
    const QString copy = source.file->path();
    EXPECT_EQ(QFileInfo(copy).fileName(), "ten frames.gif");
    // Two levels up from the file is the common folder: each copy sits in a subfolder of its own,
    // which lets it keep the source's file name.
    EXPECT_EQ(QFileInfo(QFileInfo(copy).absolutePath()).absolutePath(), animation_copies_dir());
    EXPECT_EQ(file_bytes(copy), file_bytes(gif));

    AnimationSource held = source; // a second holder keeps the copy
    // Ownership is shared through the source objects: clearing this one leaves the file in place
    // because the other still refers to it.
    source = {};
    EXPECT_TRUE(QFile::exists(copy));
    held = {};
    EXPECT_FALSE(QFile::exists(copy));
    // The copy's own subfolder has to go along with the file, or empty folders would pile up. The
    // path was kept as a string, so it can still be checked after the last holder is gone.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));

    // A still image is never copied.
    const QString still = folder.filePath(QStringLiteral("still.png"));
    ASSERT_TRUE(QImage(QSize(20, 20), QImage::Format_RGB32).save(still));
    const QStringList before = copies();
    EXPECT_FALSE(load_animation_source(still).animated);
    const QString one_frame = folder.filePath(QStringLiteral("one frame.gif"));
    GifSpec single;
    // One frame makes the file a still image although its format could animate, so the decision
    // rests on the frame count and not on the format.
    single.frames = 1;
    ASSERT_TRUE(write_gif(one_frame, single));
    EXPECT_FALSE(load_animation_source(one_frame).animated);
    EXPECT_EQ(copies(), before);
}

// MNG's decoder overflows its row buffer on a hostile frame width, so an MNG file is never handed
// to it: neither a sound one nor the hostile one plays or pins, under any name, and nothing is
// copied.
TEST_F(AnimatedPins, AnMngFileIsRefusedUnreadUnderAnyName)
{
    const QStringList before = copies();
    // Name and bytes are set apart so that the same data can go under a .gif name, which shows
    // that the refusal does not depend on the extension. The explicit length leaves out the
    // literal's closing zero and keeps zero bytes inside the data.
    const struct {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"three frames.mng", QByteArray(kMngThreeFrames, sizeof kMngThreeFrames - 1)},
        {"three frames.gif", QByteArray(kMngThreeFrames, sizeof kMngThreeFrames - 1)},
        {"wide frame.mng", QByteArray(kMngRowSizeWraps, sizeof kMngRowSizeWraps - 1)},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const QString path = folder.filePath(QString::fromUtf8(file.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_EQ(out.write(file.bytes), file.bytes.size());
        // Closing flushes the buffered bytes, so the loader below finds the complete file on disk.
        out.close();
        EXPECT_FALSE(load_animation_source(path).animated);
        EXPECT_EQ(PinManager::instance()->create_file_image_pin(path, settings), nullptr);
    }
    EXPECT_EQ(copies(), before);
}

TEST_F(AnimatedPins, ALinkPlantedInPlaceOfTheCopiesFolderIsRefusedAndNothingIsWrittenThrough)
{
    const QString copies_dir = QDir(platform::runtime_dir()).filePath(QStringLiteral("velqa_pins"));
    // Whatever stands at this path has to go first, because QFile::link does not replace an
    // existing entry.
    QDir(copies_dir).removeRecursively();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.path(), copies_dir));

    const AnimationSource source = load_animation_source(gif);
    EXPECT_FALSE(source.animated);
    EXPECT_FALSE(source.file);
    // The link's target is still empty, so nothing was written through it, not even a subfolder.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    // The pin falls back to the still first frame.
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin);
    EXPECT_EQ(pin->context().content->animation(), nullptr);
    // The refusal leaves the link where it is; it is neither followed nor replaced by a real
    // folder.
    EXPECT_TRUE(QFileInfo(copies_dir).isSymLink());

    // Removing the path deletes the link itself and not its target. The next load then succeeds,
    // so a refusal is not remembered, and later tests find a usable place again.
    ASSERT_TRUE(QFile::remove(copies_dir));
    EXPECT_TRUE(load_animation_source(gif).animated);
}

TEST_F(AnimatedPins, TenFramesWithoutDelaysOrLoopsPlayAtATenthOfASecondAndStopOnTheLast)
{
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin && pin->context().content->animation());
    PinAnimation* animation = pin->context().content->animation();
    EXPECT_EQ(animation->current_interval(), 100);
    QList<int> shown;
    QList<int> intervals;
    // The first frame is already on show when this is connected, so the list starts at 1 and holds
    // nine entries for ten frames.
    QObject::connect(animation, &PinAnimation::frame_shown, animation, [&](int index) {
        shown << index;
        intervals << animation->current_interval();
    });
    // Nothing here pauses the animation: without a loop count it plays through once and pauses
    // itself. Nine intervals of 100 ms take about a second, so the limit is just slack for a slow
    // machine.
    ASSERT_TRUE(wait_until([&] { return animation->paused(); }, 30000));
    EXPECT_TRUE(animation->finished());
    EXPECT_EQ(shown, (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(intervals, QList<int>(9, 100));
    EXPECT_EQ(animation->current_index(), 9);
    // QImage compares images of different formats as unequal, so both sides are brought to one
    // format and the pixels alone decide.
    EXPECT_EQ(pin->context().content->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              animation->current_frame().convertToFormat(QImage::Format_RGB32));

    const QStringList texts = menu_texts(pin);
    // The menu counts from one: index 9 of ten frames reads 10/10.
    EXPECT_TRUE(texts.contains("Frame: 10/10")) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("Speed: 1.0x"));
    EXPECT_TRUE(texts.contains("Play"));
    EXPECT_FALSE(texts.contains("Toolbar"));

    // Play after the end starts again from the first frame.
    shown.clear();
    animation->set_paused(false);
    ASSERT_TRUE(wait_until([&] { return !shown.isEmpty(); }));
    // Resuming has to show index 0 first. Going on from index 9 would either stop again at once or
    // ask for a frame past the end.
    EXPECT_EQ(shown.first(), 0);
}

TEST_F(AnimatedPins, SteppingWrapsBackwardsAndSkipsForwardAsFramesArrive)
{
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin && pin->context().content->animation());
    PinAnimation* animation = pin->context().content->animation();
    ASSERT_EQ(animation->current_index(), 0);

    // One step back from index 0 goes to the last one, 9, and stepping also pauses the playback.
    animation->step_frames(-1);
    EXPECT_TRUE(animation->paused());
    // A step may finish after the call has returned, so the index is read once the seek is over.
    ASSERT_TRUE(wait_until([&] { return !animation->seeking(); }));
    EXPECT_EQ(animation->current_index(), 9);
    EXPECT_TRUE(menu_texts(pin).contains("Frame: 10/10"));

    // Past the end wraps to the first frame; then five steps in a row, faster than decoding.
    animation->step_frames(1);
    ASSERT_TRUE(wait_until([&] { return !animation->seeking() && animation->current_index() == 0; }));
    // No events are processed between these calls, so each step has to count from the place the
    // previous one asked for and not from the frame on show: 0 + 5 gives index 5. Counting from
    // the shown frame would end at 1.
    for (int i = 0; i < 5; ++i)
        animation->step_frames(1);
    ASSERT_TRUE(wait_until([&] { return animation->current_index() == 5; }));
    EXPECT_TRUE(animation->paused());
    EXPECT_TRUE(menu_texts(pin).contains("Frame: 6/10"));

    // Speed changes while paused are shown, and played once resumed.
    animation->change_speed(1);
    animation->change_speed(1);
    EXPECT_TRUE(menu_texts(pin).contains("Speed: 1.5x"));
    // Eleven steps up from index 3 would reach 14, but the speed stays at the fastest entry, index
    // 8, which is 4.0x. Steps past the end are dropped and do not wrap round.
    for (int i = 0; i < 9; ++i)
        animation->change_speed(1);
    EXPECT_EQ(animation->speed(), 4.0);
    // Zero is not a step of no size: it sets the speed back to 1.0x.
    animation->change_speed(0);
    EXPECT_EQ(animation->speed(), 1.0);
}

TEST_F(AnimatedPins, TheSameFilePinnedTwiceIsPointedOutAndIsNoImageDuplicate)
{
    PinWindow* first = pin_file(gif);
    ASSERT_TRUE(first && first->context().content->animation());
    EXPECT_EQ(PinManager::instance()->find_animation_pin(gif), first);
    // Pinning the same path again hands back the window that is already there, so the count below
    // stays at one.
    EXPECT_EQ(pin_file(gif), first);
    EXPECT_EQ(PinManager::instance()->count(), 1);
    // The search by picture passes over animated pins, even when it is given the very frame this
    // pin started from.
    EXPECT_EQ(PinManager::instance()->find_image_pin(first->context().content->animation()->source().first_frame),
              nullptr);
}

TEST_F(AnimatedPins, UnderThePointerOnlyTheCloseButtonShowsAndNoKeyBringsAToolbar)
{
    settings->set_value(QStringLiteral("pin_hover_buttons"), true);
    // With the automatic toolbar off, a toolbar seen below could come just from the hover button
    // or the key press.
    settings->set_value(QStringLiteral("pin_auto_toolbar"), false);
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin && pin->context().content->animation());
    const QPoint inside = pin->mapToGlobal(QPoint(pin->width() / 2, pin->height() / 2));
    QCursor::setPos(inside);
    // Moving the pointer takes effect through events, so the close button is waited for. Once it
    // shows, the hover buttons have been updated and the toolbar button can be checked without a
    // wait.
    EXPECT_TRUE(wait_until([&] { return pin->parts().toolbar->close_button()->isVisible(); }));
    EXPECT_FALSE(pin->parts().toolbar->toolbar_button()->isVisible()) << "an animated pin takes no toolbar";
    // The key goes to the canvas view inside the pin, not to the window.
    QTest::keyClick(pin->context().view, Qt::Key_Space);
    EXPECT_FALSE(pin->parts().toolbar->toolbar_visible());
    QCursor::setPos(3000, 900);
    EXPECT_TRUE(wait_until([&] { return !pin->parts().toolbar->close_button()->isVisible(); }));
}

TEST_F(AnimatedPins, CopyingTheAnimationPutsAFreshLinkAndTheBytesOnTheClipboard)
{
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin && pin->context().content->animation());
    // The animation is copied twice, first by its own action and then by the general copy action,
    // which for this pin has to put the same data on the clipboard.
    pin->context().content->animation_content()->copy_animation();
    pin->parts().output->copy_content();
    const QStringList folders = QDir(clipboard_link_dir()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Two copies leave one folder: the second clears away the first one's link. The folder's name
    // is not known beforehand, so it is read from the directory.
    ASSERT_EQ(folders.size(), 1);
    const QString link = QDir(clipboard_link_dir()).filePath(folders.first() + QStringLiteral("/ten frames.gif"));
    EXPECT_EQ(file_bytes(link), file_bytes(gif));
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->urls(), QList<QUrl>{QUrl::fromLocalFile(link)});
    // The bytes are offered beside the link, for programs that take image data but no files.
    EXPECT_EQ(read_clipboard(QStringLiteral("image/gif")), file_bytes(gif));
}

TEST_F(AnimatedPins, AQuickSaveWritesByteIdenticalCopiesUnderThePinRule)
{
    QTemporaryDir saves;
    settings->set_save_path_override(saves.path());
    PinWindow* pin = pin_file(gif);
    ASSERT_TRUE(pin && pin->context().content->animation());
    pin->parts().output->quick_save();
    // The second by the pin's key, as the user presses it.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    QApplication::sendEvent(pin, &key);
    QStringList names = QDir(saves.path()).entryList(QDir::Files, QDir::Name);
    // Two saves in quick succession have to get different names; one file here would mean that the
    // second overwrote the first.
    ASSERT_EQ(names.size(), 2) << names.join(", ").toStdString();
    for (const QString& name : names) {
        EXPECT_TRUE(name.startsWith("pinned_")) << name.toStdString();
        EXPECT_TRUE(name.endsWith(".gif")) << name.toStdString();
        EXPECT_EQ(file_bytes(QDir(saves.path()).filePath(name)), file_bytes(gif));
    }
}

TEST_F(AnimatedPins, AZoomedStillPinIsCopiedAndQuickSavedAtItsBaseSize)
{
    QTemporaryDir saves;
    settings->set_save_path_override(saves.path());
    QImage image(QSize(120, 80), QImage::Format_RGB32);
    image.fill(QColor(0x2f, 0x6f, 0xd0));
    PinWindow* pin = PinManager::instance()->create_pin(image, {300, 300}, settings);
    pin->zoom_to(2.0, 0, 0);
    ASSERT_EQ(pin->size(), QSize(240, 160));
    // The base size is taken in device pixels: 120x80 at ratio 1, 180x120 at ratio 1.5. The zoomed
    // 240x160 must not reach the output.
    const QSize expected = image.size() * pin->devicePixelRatioF();

    // Cleared first, so that a picture left by an earlier copy cannot pass for this one.
    QGuiApplication::clipboard()->clear();
    pin->parts().output->copy_content();
    QImage copied;
    // Polls until the clipboard yields a readable PNG, and the condition keeps that picture in
    // copied for the checks below.
    ASSERT_TRUE(wait_until([&] { return !(copied = read_clipboard_png()).isNull(); }));
    EXPECT_EQ(copied.size(), expected);
    EXPECT_EQ(copied.pixel(10, 10), image.pixel(10, 10));

    pin->parts().output->quick_save();
    const QStringList names = QDir(saves.path()).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 1);
    EXPECT_TRUE(names.first().startsWith("pinned_")) << names.first().toStdString();
    EXPECT_EQ(QImage(QDir(saves.path()).filePath(names.first())).size(), expected);
}

// A start may name anything as a file to pin. A FIFO without a writer would hold the GUI thread
// in open() for ever, so it, a folder and a device are refused at once as unreadable images. Were
// the GUI thread held, a writer opens the FIFO after a while to let it go, and the test fails.
TEST_F(AnimatedPins, AFifoAFolderOrADeviceIsRefusedAtOnceAsAnUnreadableImage)
{
    const QString fifo = folder.filePath(QStringLiteral("pipe.gif"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("mkfifo"), {fifo}), 0);
    for (const QString& path : {fifo, folder.path(), QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        LogCapture log;
        std::mutex mutex;
        std::condition_variable returned;
        bool done = false;
        bool held = false;
        // Nothing between here and the join may leave the loop body early, so there is no ASSERT
        // in that stretch: destroying a thread that was not joined ends the whole program.
        std::thread watchdog([&] {
            std::unique_lock lock(mutex);
            // The predicate is checked before waiting too, so a call that returned before this
            // thread got here is not missed.
            if (returned.wait_for(lock, std::chrono::seconds(3), [&] { return done; }))
                return;
            held = true;
            // Every open() of the FIFO that waits is let go in turn, until the call returns.
            while (!done) {
                // The lock is released while the command runs; otherwise the main thread could not
                // set done until it ended.
                lock.unlock();
                // Opening the FIFO for writing lets a blocked reader go and then gives it end of
                // file. With no reader this open would block as well, so it is cut off after a
                // second and done is looked at again. The path is passed as $0 and needs no
                // quoting.
                QProcess::execute(QStringLiteral("timeout"), {"1", "sh", "-c", ": > \"$0\"", fifo});
                lock.lock();
            }
        });
        PinWindow* pin = PinManager::instance()->create_file_image_pin(path, settings);
        {
            std::lock_guard lock(mutex);
            done = true;
        }
        returned.notify_all();
        // After the join the other thread has ended, so held can be read without the lock.
        watchdog.join();
        EXPECT_FALSE(held) << "the GUI thread waited on the file";
        EXPECT_EQ(pin, nullptr);
        EXPECT_TRUE(log.text().contains("Cannot read the image")) << log.text().toStdString();
    }
    EXPECT_EQ(PinManager::instance()->count(), 0);
}

TEST(AnimationFileOutput, AFailedCopyLeavesTheEarlierFileAsItWas)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("saved.gif"));
    QFile old(target);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("earlier file");
    old.close();

    // A folder opens but cannot be read: the copy fails part way, after the target was opened.
    const QString unreadable = dir.filePath(QStringLiteral("not a file"));
    ASSERT_TRUE(QDir().mkpath(unreadable));
    EXPECT_FALSE(copy_file_replacing(unreadable, target));
    // A missing source fails at the start, unlike the folder above, and must spare the target just
    // the same.
    EXPECT_FALSE(copy_file_replacing(dir.filePath(QStringLiteral("missing.gif")), target));
    EXPECT_EQ(file_bytes(target), "earlier file");
    // The listing also shows that no half-written file was left beside the target.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"saved.gif"});

    const QString source = dir.filePath(QStringLiteral("source.gif"));
    ASSERT_TRUE(write_gif(source, {}));
    EXPECT_TRUE(copy_file_replacing(source, target));
    EXPECT_EQ(file_bytes(target), file_bytes(source));
}

TEST_F(AnimatedPins, DraggingOutOffersTheFileUnderItsOwnNameAndItsBytes)
{
    PinWindow* pin = PinManager::instance()->create_animation_pin(load_animation_source(gif), {300, 300}, settings);
    ASSERT_NE(pin->context().content->animation(), nullptr);
    PinDragOut drag = prepare_pin_drag_out(pin->context(), pin->geometry().center());
    // No still image is offered, as a receiver might take it in place of the animation.
    EXPECT_FALSE(drag.content.image.valid());
    ASSERT_EQ(drag.content.file_producers.size(), 1u);
    EXPECT_EQ(drag.content.file_producers.front().first, QStringLiteral("ten frames.gif"));
    QTemporaryDir target;
    const QString path = target.filePath(QStringLiteral("ten frames.gif"));
    // The file is written when the producer is called with the receiver's path, not while the drag
    // is being prepared.
    ASSERT_TRUE(drag.content.file_producers.front().second(path));
    EXPECT_EQ(file_bytes(path), file_bytes(gif));
    ASSERT_EQ(drag.content.extra_formats.size(), 1u);
    EXPECT_EQ(drag.content.extra_formats.front().first, QStringLiteral("image/gif"));
    EXPECT_EQ(drag.content.extra_formats.front().second.get(), file_bytes(gif));
}

} // namespace
} // namespace velqa::test
