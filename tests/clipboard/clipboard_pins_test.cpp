// Pins from clipboard content on the test desktop: a small image on the system clipboard asks
// first, sixteen images from the command line ask first and fifteen pin at once in list order
// 24 px apart, a long text file is cut with a note, and nothing pinnable says so.
#include "clipboard/clipboard_pins.h"
#include "clipboard/system_clipboard_pin.h"
#include "manager_fixture.h"
#include "pin/content/pin_text_content.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "ui/kit/standard_dialog.h"
#include "ui/kit/toast.h"
#include "wait_until.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTimer>

#include <functional>

using namespace velqa::clipboard;
using velqa::PinManager;
using velqa::PinWindow;
using velqa::StandardDialog;
using velqa::test::wait_until;

namespace {

class ClipboardPins : public velqa::test::ManagerTest {
  protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        PinManager::instance()->close_all();
        world().settings->set_value(QStringLiteral("clipboard_enabled"), false);
        anchor = QGuiApplication::primaryScreen()->geometry().center();
    }

    void TearDown() override
    {
        PinManager::instance()->close_all();
        ManagerTest::TearDown();
    }

    // Answers the next message box with answer and remembers its title and text. A polling
    // timer, not a waiting loop: the box may open later inside whatever the test waits for. The
    // timer ends itself once it answered; a test that expects no box deletes it.
    QPointer<QTimer> answer_next_dialog(bool answer)
    {
        auto* poll = new QTimer(qApp);
        QObject::connect(poll, &QTimer::timeout, poll, [this, poll, answer] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<StandardDialog*>(w); dialog && dialog->isVisible()) {
                    asked << dialog->title_label->text() + " / " + dialog->text_label->text();
                    answer ? dialog->accept() : dialog->reject();
                    poll->deleteLater();
                    poll->stop();
                    return;
                }
        });
        poll->start(10);
        return poll;
    }

    QString image_file(int index, QSize size = {60, 60})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(QColor(10 * index, 80, 120));
        const QString path = folder.filePath(QStringLiteral("image%1.png").arg(index));
        EXPECT_TRUE(image.save(path));
        return path;
    }

    QString write_file(const QString& name, const QByteArray& bytes)
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return path;
    }

    static bool toast_shows(const QString& text)
    {
        return wait_until([&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* toast = qobject_cast<velqa::Toast*>(w); toast && toast->shown_text() == text)
                    return true;
            return false;
        });
    }

    QStringList asked;
    QPoint anchor;
};

TEST_F(ClipboardPins, ASmallImageOnTheClipboardAsksFirst)
{
    const QString path = image_file(1, {20, 20});
    QProcess::execute(QStringLiteral("sh"),
                      {"-c", "timeout 20 xclip -selection clipboard -t image/png -i '" + path + "' >/dev/null 2>&1 &"});
    ASSERT_TRUE(wait_until([] {
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        return mime && mime->hasFormat(QStringLiteral("image/png"));
    }));
    answer_next_dialog(false);
    EXPECT_TRUE(pin_system_clipboard(anchor));
    ASSERT_TRUE(wait_until([&] { return !SystemClipboardPin::running(); }));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.front().startsWith("Pin Too Small / "));
    EXPECT_EQ(PinManager::instance()->count(), 0);
}

TEST_F(ClipboardPins, AnImageThisProcessCopiedAsABitmapPins)
{
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(Qt::darkMagenta);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "BMP"));
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("image/bmp"), bmp);
    QGuiApplication::clipboard()->setMimeData(mime);
    // Qt's X11 clipboard takes the selection with the time of the last event it saw, and the
    // server refuses that when another program took it later (only a warning says so): then the
    // clipboard still holds that program's picture, whose question would wait for an answer.
    ASSERT_TRUE(wait_until([] {
        const QMimeData* held = QGuiApplication::clipboard()->mimeData();
        return held && held->hasFormat(QStringLiteral("image/bmp")) && !held->hasFormat(QStringLiteral("image/png"));
    })) << "the clipboard did not take this process's bitmap";
    // A question would be a fault; answered, it fails the test instead of blocking it.
    const QPointer<QTimer> unexpected = answer_next_dialog(false);
    EXPECT_TRUE(pin_system_clipboard(anchor));
    ASSERT_TRUE(wait_until([&] { return !SystemClipboardPin::running(); }));
    delete unexpected.data();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(", ").toStdString();
    ASSERT_EQ(PinManager::instance()->count(), 1);
    EXPECT_EQ(PinManager::instance()->live_pins().front()->context().current_image().size(), QSize(60, 40));
}

TEST_F(ClipboardPins, AnEmptyClipboardWithoutHistoryPinsNothing)
{
    QGuiApplication::clipboard()->setText(QStringLiteral("  \n"));
    ASSERT_TRUE(wait_until([] { return QGuiApplication::clipboard()->text() == QLatin1String("  \n"); }));
    EXPECT_TRUE(pin_system_clipboard(anchor));
    EXPECT_TRUE(toast_shows(QStringLiteral("Nothing on the clipboard to pin")));
    EXPECT_FALSE(SystemClipboardPin::running());
    EXPECT_EQ(PinManager::instance()->count(), 0);
}

// Where the X server has a window, to tell a window really elsewhere from Qt's stale belief.
QString server_geometry(const QWidget* window)
{
    QProcess query;
    query.start(QStringLiteral("xdotool"), {QStringLiteral("getwindowgeometry"), QString::number(window->winId())});
    if (!query.waitForFinished(5000))
        return QStringLiteral("(no answer)");
    return QString::fromLocal8Bit(query.readAllStandardOutput()).simplified();
}

// The window's top left on the root window as the X server has it; (-1, -1) without an answer.
QPoint server_position(const QWidget* window)
{
    static const QRegularExpression position(QStringLiteral("Position: (-?\\d+),(-?\\d+)"));
    const QRegularExpressionMatch match = position.match(server_geometry(window));
    return match.hasMatch() ? QPoint(match.captured(1).toInt(), match.captured(2).toInt()) : QPoint(-1, -1);
}

TEST_F(ClipboardPins, SixteenImagesAskAndFifteenPinInListOrderTwentyFourApart)
{
    QStringList paths;
    // The first one is the slowest to decode, so the later ones are ready first.
    paths << image_file(0, {2400, 1800});
    for (int i = 1; i < 16; ++i)
        paths << image_file(i);
    answer_next_dialog(false);
    EXPECT_TRUE(pin_explorer_files(paths, anchor, kExplorerTextBytes));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked.front(), "Pin Many Images / Pin 16 images at once? So many windows may slow the computer down.");

    QFile::remove(paths.takeFirst());
    paths.prepend(image_file(0, {1200, 900}));
    paths.removeLast();
    EXPECT_TRUE(pin_explorer_files(paths, anchor, kExplorerTextBytes));
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->count() == 15; }, 30000));
    EXPECT_EQ(asked.size(), 1) << "fifteen pin without a question";
    const QList<PinWindow*> pins = PinManager::instance()->live_pins();
    for (int i = 1; i < pins.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(QColor(pins[i]->context().current_image().pixel(0, 0)).red(), 10 * i) << "list order";
        if (i > 1) {
            // Where the pins stand on the screen, as the X server has them: on a busy machine Qt's
            // own belief of a new window's place can stay at (0, 0) while the server has the
            // window exactly where it was asked to stand.
            EXPECT_TRUE(wait_until(
                [&] { return server_position(pins[i]) - server_position(pins[i - 1]) == QPoint(24, 24); }, 5000))
                << server_geometry(pins[i]).toStdString() << " after " << server_geometry(pins[i - 1]).toStdString()
                << "; Qt has " << pins[i]->geometry().x() << "," << pins[i]->geometry().y();
        }
    }
}

TEST_F(ClipboardPins, ALongTextFileShowsItsFirst64KiloBytesAndANote)
{
    QByteArray text;
    while (text.size() < 100 * 1024)
        text += "line of text in the long file, ";
    const QString path = write_file(QStringLiteral("long.txt"), text);
    EXPECT_TRUE(pin_explorer_files({path}, anchor, kExplorerTextBytes));
    const QString expected = QString::fromUtf8(text.left(65536)) + "\n\n[Only the first 64 KB of the file is shown]";
    EXPECT_TRUE(wait_until([&] { return PinManager::instance()->find_text_pin(expected) != nullptr; }, 30000));
}

TEST_F(ClipboardPins, NothingPinnableFromTheCommandLineSaysSo)
{
    const QString blank = write_file(QStringLiteral("blank.txt"), "   \n");
    EXPECT_FALSE(pin_explorer_files({blank, folder.filePath("gone.png"), folder.filePath("sheet.ods")}, anchor,
                                    kExplorerTextBytes));
    EXPECT_TRUE(toast_shows("None of the selected files could be pinned"));
}

TEST_F(ClipboardPins, ThreeSmallImagesOfOneBatchAskOnceAndANoPinsNothingQuietly)
{
    answer_next_dialog(false);
    EXPECT_TRUE(pin_explorer_files({image_file(1, {20, 20}), image_file(2, {10, 25}), image_file(3, {24, 24})}, anchor,
                                   kExplorerTextBytes));
    ASSERT_TRUE(wait_until([&] { return !asked.isEmpty(); }));
    // The batch is done once a later batch's pin appears: batches share the event loop in turn.
    EXPECT_TRUE(pin_explorer_files({image_file(4)}, anchor, kExplorerTextBytes));
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->count() == 1; }));
    EXPECT_EQ(asked.size(), 1);
}

// From the history a file that still exists but no longer decodes is not lost: it follows the
// other windows as a file card at the next cascade place. Pinning the same items again points
// the open pins out and adds none.
TEST_F(ClipboardPins, AHistoryImageFileThatNoLongerDecodesFollowsAsAFileCard)
{
    const QString broken = write_file(QStringLiteral("broken.png"), "no picture in here");
    const QStringList paths = {image_file(1), broken, image_file(2)};
    QStringList quoted;
    for (const QString& path : paths)
        quoted << '"' + path + '"';
    ClipboardItem files;
    files.id = 7;
    files.content_type = ContentKind::File;
    files.content = QStringLiteral("{\"files\": [%1]}").arg(quoted.join(QStringLiteral(", ")));

    EXPECT_TRUE(pin_items({files}, nullptr, anchor));
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->count() == 3; }, 30000));
    const QList<PinWindow*> pins = PinManager::instance()->live_pins();
    EXPECT_EQ(QColor(pins[0]->context().current_image().pixel(0, 0)).red(), 10);
    EXPECT_EQ(QColor(pins[1]->context().current_image().pixel(0, 0)).red(), 20);
    PinWindow* card = PinManager::instance()->find_file_pin({broken});
    ASSERT_NE(card, nullptr) << "the broken file is pinned as a card";
    EXPECT_EQ(card, pins[2]) << "after the images";
    const QPoint step = card->geometry().center() - pins[0]->geometry().center();
    EXPECT_LE((step - QPoint(48, 48)).manhattanLength(), 2) << step.x() << "," << step.y();

    // Again: every piece is on screen already. A later batch's pin shows when both are done.
    EXPECT_TRUE(pin_items({files}, nullptr, anchor));
    EXPECT_TRUE(pin_explorer_files({image_file(3)}, anchor, kExplorerTextBytes));
    ASSERT_TRUE(wait_until([] { return PinManager::instance()->count() >= 4; }, 30000));
    EXPECT_EQ(PinManager::instance()->count(), 4) << "the repeated items were pointed out, not pinned again";
}

TEST(PinPlacement, AWindowLargerThanTheScreenSitsAtItsTopLeft)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect g = screen->geometry();
    EXPECT_EQ(pin_top_left(g.size() * 2, nullptr, g.center()), g.topLeft());
    EXPECT_EQ(pin_top_left({100, 50}, nullptr, g.center()), g.center() - QPoint(50, 25));
}

TEST(ClipboardPinSuffixes, ImageFilesByTheirLastSuffix)
{
    for (const char* name : {"a.PNG", "b.jpeg", "c.svgz", "d.tar.xpm", "e.cur"})
        EXPECT_TRUE(is_image_file(QString::fromLatin1(name))) << name;
    for (const char* name : {"a.png.txt", "b", "c.heic", "d.raw"})
        EXPECT_FALSE(is_image_file(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(is_pin_image_suffix("svgz"));
    EXPECT_TRUE(is_pin_text_suffix("markdown"));
}

} // namespace
