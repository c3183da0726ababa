// File pins on the test desktop: the card grid and its overflow cell, sizes, names on two lines,
// the page drawn for the shown scale, selecting by Ctrl and Shift clicks and Select All, opening
// (asking first for many), copying as files and paths, the menu's file rows, and files dropped
// on a folder card.
#include "canvas/canvas_view.h"
#include "pin/content/pin_content.h"
#include "pin/content/pin_file_card.h"
#include "pin/content/pin_file_selection.h"
#include "pin/output/pin_drag_out.h"
#include "pin/output/pin_output.h"
#include "pin/pin_indicator.h"
#include "pin/pin_manager.h"
#include "pin/pin_window.h"
#include "pin/recognition/pin_recognised_text.h"
#include "settings/tool_settings_manager.h"
#include "tests/canvas/canvas_test_support.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "ui/kit/standard_dialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLocalServer>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

namespace velqa::test {
namespace {

// The grid rules are read off a cell of 250 by 58 pixels. With 20 paths in 500 by 116 there are
// two columns and two rows, so four cells. As 20 is more than four, the last cell gives way to the
// count and visible_count is 3. Columns and rows never fall below one, even for no paths or a
// maximum narrower than a cell.
TEST(FileCardGrid, ColumnsRowsAndVisibleCardsFollowThePathsAndTheMaximumSize)
{
    struct Case {
        int paths;
        QSize maximum;
        int columns, rows, visible;
    };
    // The 100 by 100 case has a single cell for four paths, and that cell is the overflow cell, so
    // no card remains. In the last case 1000 pixels give four columns; six paths then need only
    // two rows, although 200 pixels would hold three.
    const Case cases[] = {
        {3, {1000, 1000}, 3, 1, 3}, // all fit in one row
        {20, {500, 116}, 2, 2, 3},  // three cards and the overflow cell
        {4, {100, 100}, 1, 1, 0},   // narrower than a cell: still one column, only the count
        {0, {600, 600}, 1, 1, 0},   // nothing to show
        {6, {1000, 200}, 4, 2, 6},  // the last row part filled
    };
    for (const Case& c : cases) {
        QList<QString> paths;
        for (int i = 0; i < c.paths; ++i)
            paths.append(QStringLiteral("/tmp/f%1").arg(i));
        const PinFileCard card(paths, c.maximum);
        EXPECT_EQ(card.columns, c.columns) << c.paths;
        EXPECT_EQ(card.rows, c.rows) << c.paths;
        EXPECT_EQ(card.visible_count, c.visible) << c.paths;
    }
}

// A hit test must answer -1 wherever there is no card, since the result is used as an index into
// the paths. The grid is the two by two one, where cell 3 holds the count and not a path.
TEST(FileCardGrid, PointsHitCardsButNeverTheOverflowCellOrOutside)
{
    QList<QString> paths;
    for (int i = 0; i < 20; ++i)
        paths.append(QStringLiteral("/tmp/f%1").arg(i));
    const PinFileCard card(paths, {500, 116});
    EXPECT_EQ(card.cell_rect(3), QRect(250, 58, 250, 58));
    // Cells are half open: (249.5, 57.5) still belongs to card 0, while x = 500 and y = 116,
    // exactly on the far edges, are outside. The point at x = -1 guards against a division that
    // rounds towards zero and would report card 0. The point (260, 60) lies in the overflow cell.
    const std::pair<QPointF, int> cases[] = {
        {{10, 10}, 0},   {{249.5, 57.5}, 0}, {{260, 10}, 1}, {{10, 60}, 2},
        {{260, 60}, -1}, {{-1, 5}, -1},      {{500, 5}, -1}, {{10, 116}, -1},
    };
    for (const auto& [point, index] : cases)
        EXPECT_EQ(card.index_at(point), index) << point.x() << "," << point.y();
}

TEST(FileCardText, SizesUseOneUnitWithTwoDecimalsAndStopAtTerabytes)
{
    const qint64 tb = 1024LL * 1024 * 1024 * 1024;
    // The unit is chosen from the byte count before rounding. 1048575 is one byte short of a
    // megabyte, so it stays in KB and its 1023.999 is rounded to 1024.00. Bytes are written
    // without decimals, and 2048 TB shows that no larger unit follows.
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 B"},           {1023, "1023 B"},
        {1024, "1.00 KB"},    {1048575, "1024.00 KB"},
        {1048576, "1.00 MB"}, {1536LL * 1024 * 1024, "1.50 GB"},
        {5 * tb, "5.00 TB"},  {2048 * tb, "2048.00 TB"},
    };
    for (const auto& [bytes, text] : cases)
        EXPECT_EQ(PinFileCard::format_file_size(bytes), QString::fromLatin1(text)) << bytes;
}

TEST(FileCardText, NamesWrapOnTwoLinesAndTheSecondIsElidedWhenMoreRemains)
{
    const QFont font = card_font(13, false);
    const QFontMetrics metrics(font);
    EXPECT_EQ(wrap_two_lines(QStringLiteral("notes.txt"), font, 182), QList<QString>{"notes.txt"});

    // The name needs more than two lines at 182 pixels. The first line has to be an unchanged
    // start of the name; only the second may end in the ellipsis, and the ellipsis has to fit
    // within the 182 pixels as well.
    const QString long_name = QStringLiteral("quarterly report of the northern region with every appendix and "
                                             "all the figures of the year.pdf");
    const QList<QString> lines = wrap_two_lines(long_name, font, 182);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(long_name.startsWith(lines[0]));
    EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
    EXPECT_LE(metrics.horizontalAdvance(lines[1]), 182);

    // One long word breaks anywhere instead of running out of the card.
    const QList<QString> word = wrap_two_lines(QString(40, u'x'), font, 182);
    // Joining both lines must give back all 40 letters: a break inside a word adds no hyphen and
    // drops nothing, and as the rest fits on the second line there is no ellipsis.
    ASSERT_EQ(word.size(), 2);
    EXPECT_EQ(word[0] + word[1], QString(40, u'x'));
    EXPECT_LE(metrics.horizontalAdvance(word[0]), 182);
}

// Receives what the pin opens through the desktop's default programs.
class FileOpener : public QObject {
    Q_OBJECT
  public slots:
    // The desktop services call this by its name, "open", through the meta object. It therefore
    // has to remain a slot of a Q_OBJECT class, and renaming it means changing the string in SetUp
    // too.
    void open(const QUrl& url) { opened.append(url.toLocalFile()); }

  public:
    QList<QString> opened;
};

// Anything but opaque white counts as ink. The area is in image pixels, so page coordinates can be
// passed only for a page rendered at scale 1.0. QRect's bottom and right are the last row and
// column inside it, hence the inclusive loops.
bool has_ink(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                return true;
    return false;
}

class FilePins : public ::testing::Test {
  protected:
    void SetUp() override
    {
        settings = settings_store();
        settings->set_value(QStringLiteral("pin_point_out_repeats"), true);
        ASSERT_TRUE(dir.isValid());
        // From here on file URLs opened by a pin land in opener instead of starting a real program
        // on the desktop. The handler holds a plain pointer to the fixture's member, so TearDown
        // has to unset it before the fixture is destroyed.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &opener, "open");
    }
    void TearDown() override
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        PinManager::instance()->close_all();
        // The pins are waited for after close_all, so that a pin of one test is not still listed
        // when the next one searches the manager, and none outlives the temporary folder its paths
        // lead to.
        wait_until([] { return PinManager::instance()->live_pins().isEmpty(); });
    }

    QString make_file(const QString& name, const QByteArray& bytes = "data")
    {
        return make_test_file(dir.path(), name, bytes);
    }
    QString make_folder(const QString& name)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QDir().mkpath(path);
        return path;
    }
    // Numbers are padded to two digits, file00.txt to file19.txt for n = 20, and the list is in
    // that order. Tests compare selections against this list directly, so its order is part of
    // what they check.
    QList<QString> files(int n)
    {
        QList<QString> paths;
        for (int i = 0; i < n; ++i)
            paths.append(make_file(QStringLiteral("file%1.txt").arg(i, 2, 10, QLatin1Char('0'))));
        return paths;
    }
    // The default maximum gives the two by two grid with 250 by 58 cells. Waiting until the window
    // is visible matters because the helpers below map card positions through the view to the
    // screen.
    PinWindow* pin(const QList<QString>& paths, QSize maximum = {500, 116})
    {
        PinWindow* made = PinManager::instance()->create_file_pin(PinFileCard(paths, maximum), {300, 300}, settings);
        EXPECT_TRUE(wait_until([&] { return made->isVisible(); }));
        return made;
    }
    // The global point of a card's centre.
    static QPoint card_centre(PinWindow* p, int index)
    {
        // The cell is in scene coordinates and goes through the view's own transform, so the point
        // stays right if the view is scaled or scrolled. The overflow cell's index works here too,
        // as cell_rect does not depend on a card being there.
        const QPointF scene = QRectF(p->context().content->file_card()->cell_rect(index)).center();
        return p->context().view->viewport()->mapToGlobal(p->context().view->mapFromScene(scene));
    }
    static void click(PinWindow* p, int index, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* viewport = p->context().view->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, modifiers, viewport->mapFromGlobal(card_centre(p, index)));
    }
    // The event goes straight to the view, so these tests do not depend on the window manager
    // giving the pin keyboard focus. Only the press is sent, without a release.
    static void key(PinWindow* p, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(p->context().view, &event);
    }

    FileOpener opener;
    QTemporaryDir dir;
    ToolSettingsManager* settings = nullptr;
};

TEST_F(FilePins, TwentyFilesShowThreeCardsAndTheCountAndThePageIsDrawnForTheShownScale)
{
    const QList<QString> paths = files(20);
    PinWindow* p = pin(paths);
    EXPECT_EQ(p->context().base_size, QSize(500, 116));
    EXPECT_EQ(p->context().content->file_card()->visible_count, 3);

    PinFileCard card = *p->context().content->file_card();
    const QImage page = card.render({500, 116}, 1.0);
    // 250, 58 is the fourth cell. The other area is the name's first line in card 0: the text
    // column starts at x = 62 and is 182 wide, the width the wrapping test uses.
    EXPECT_TRUE(has_ink(page, QRect(250, 58, 250, 58))) << "the overflow cell says how many";
    EXPECT_TRUE(has_ink(page, QRect(62, 4, 182, 20))) << "a card shows its name";
    const QImage large = card.render({500, 116}, 1.5);
    // The size asked for is logical; the image holds it in device pixels, 500 * 1.5 = 750 by 116 *
    // 1.5 = 174, and carries the ratio so that it is painted at 500 by 116 again.
    EXPECT_EQ(large.size(), QSize(750, 174));
    EXPECT_DOUBLE_EQ(large.devicePixelRatio(), 1.5);

    // A missing file keeps its card, with its name and without a size.
    PinFileCard gone({QDir(dir.path()).filePath("gone.txt"), paths[0]}, {500, 58});
    const QImage missing = gone.render(gone.page_size(), 1.0);
    const QRect detail_row(62, 24, 182, 30);
    EXPECT_FALSE(has_ink(missing, detail_row));
    // The same area one cell to the right belongs to a file that exists and must have ink. Without
    // this check the one before it would also pass if the area simply missed the place where sizes
    // are drawn.
    EXPECT_TRUE(has_ink(missing, detail_row.translated(250, 0)));
}

// The four cards stand in one row. The anchor is the card of the last Ctrl click, whether that
// click selected or deselected it. Selected paths come back in card order, not in the order of the
// clicks.
TEST_F(FilePins, CtrlTogglesShiftExtendsFromTheLastCtrlCardAndAPlainClickClears)
{
    const QList<QString> paths = files(4);
    PinWindow* p = pin(paths, {1000, 58});
    PinFileSelection* selection = p->context().content->file_selection();
    click(p, 1, Qt::ControlModifier);
    EXPECT_EQ(selection->selected_paths(), (QList<QString>{paths[1]}));
    // The anchor is card 1, so Shift on card 3 selects 1, 2 and 3.
    click(p, 3, Qt::ShiftModifier);
    EXPECT_EQ(selection->selected_paths(), (QList<QString>{paths[1], paths[2], paths[3]}));
    click(p, 2, Qt::ControlModifier); // toggles off, and becomes the anchor
    EXPECT_EQ(selection->selected_paths(), (QList<QString>{paths[1], paths[3]}));
    // The anchor is now card 2 and the range runs backwards over 2, 1 and 0. Card 3 is outside it
    // and stays selected only because Ctrl adds to the selection instead of replacing it.
    click(p, 0, Qt::ControlModifier | Qt::ShiftModifier); // adds the range 2..0 to what is there
    EXPECT_EQ(selection->selected_paths(), paths);
    EXPECT_EQ(selection->selection_rect(), QRectF(0, 0, 1000, 58));

    EXPECT_EQ(selection->drag_paths(1), paths) << "a drag from a selected card carries the selection";
    click(p, 1);
    EXPECT_TRUE(selection->selected_paths().isEmpty());
    // With nothing selected a drag carries just the pressed card; pressing it for a drag needs no
    // click first.
    EXPECT_EQ(selection->drag_paths(1), QList<QString>{paths[1]});
}

// Three cards are shown for 20 paths. A selection kept by visible cards alone would lose the other
// 17, so the checks look at the last path, which has no card.
TEST_F(FilePins, SelectAllTakesHiddenPathsTooAndCopyPutsThemOnTheClipboard)
{
    const QList<QString> paths = files(20);
    PinWindow* p = pin(paths);
    key(p, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(p->context().content->file_selection()->selected_paths(), paths);
    EXPECT_EQ(p->context().content->file_selection()->selection_rect(), QRectF(0, 0, 500, 116))
        << "the overflow cell is selected";

    p->parts().output->copy_content();
    // The clipboard owns this object and replaces it at the next copy. All checks on it must
    // therefore come before copy_all_text below.
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->urls().size(), 20);
    EXPECT_EQ(copied->urls().last().toLocalFile(), paths.last());
    // The form most file managers here paste files from: "copy", then a URL a line.
    const QList<QByteArray> lines = copied->data(QStringLiteral("x-special/gnome-copied-files")).split('\n');
    // One line for "copy" and one for each of the 20 URLs. A line break after the last URL would
    // make it 22.
    ASSERT_EQ(lines.size(), 21);
    EXPECT_EQ(lines.first(), "copy");
    EXPECT_EQ(lines.last(), QUrl::fromLocalFile(paths.last()).toEncoded());

    p->parts().recognition->copy_all_text();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringList(paths).join(u'\n'));
}

// The 16 cards fill a four by four grid, so each of them can be clicked. The double click must
// leave card 2 unselected: otherwise the Ctrl click on it in the loop would switch it off and only
// 14 files would open.
TEST_F(FilePins, DoubleClickAndReturnOpenAndSixteenFilesAskFirst)
{
    const QList<QString> paths = files(16);
    PinWindow* p = pin(paths, {1000, 1000});
    QWidget* viewport = p->context().view->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, Qt::NoModifier, viewport->mapFromGlobal(card_centre(p, 2)));
    EXPECT_EQ(opener.opened, QList<QString>{paths[2]});

    opener.opened.clear();
    for (int i = 0; i < 15; ++i)
        click(p, i, Qt::ControlModifier);
    key(p, Qt::Key_Return);
    EXPECT_EQ(opener.opened, paths.mid(0, 15)) << "fifteen open without a question";

    opener.opened.clear();
    click(p, 15, Qt::ControlModifier);
    bool asked = false;
    // Queued before the key press, because the question is answered while that key event is still
    // being handled: the callback runs in the dialog's own event loop. Started after the key press
    // it would come too late to answer.
    QTimer::singleShot(0, [&asked] {
        wait_until([&asked] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dialog = qobject_cast<StandardDialog*>(w); dialog && dialog->isVisible()) {
                    asked = dialog->text_label->text() == QLatin1String("Open 16 files at once?");
                    // The dialog is rejected whatever its text says. A changed wording then fails
                    // the check on asked instead of leaving the test waiting for an answer.
                    dialog->reject();
                    return true;
                }
            return false;
        });
    });
    key(p, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(opener.opened.isEmpty()) << "declining opens nothing";
}

// Asking for the rows also acts on the pin: a point away from the cards clears its selection, as
// the menu test checks. Separators are skipped because they have no text, and only strings leave
// the function, so the menu may go.
QStringList menu_rows(PinWindow* p, QPoint global)
{
    QMenu menu;
    p->context().content->add_menu_rows(&menu, global);
    QStringList rows;
    for (QAction* action : menu.actions())
        if (!action->isSeparator())
            rows.append(action->text());
    return rows;
}

TEST_F(FilePins, TheMenuOffersTheCardUnderThePointerOrAllFiles)
{
    const QList<QString> paths = files(3);
    PinWindow* p = pin(paths, {1000, 58});
    EXPECT_EQ(menu_rows(p, card_centre(p, 1)),
              (QStringList{"Open", "Copy this file", "Copy this file's path", "Show in Explorer"}));
    click(p, 0, Qt::ControlModifier);
    click(p, 1, Qt::ControlModifier);
    const QStringList on_selection = menu_rows(p, card_centre(p, 1));
    ASSERT_EQ(on_selection.size(), 4);
    EXPECT_TRUE(on_selection[1].startsWith("Copy selected files"));
    EXPECT_TRUE(on_selection[2].startsWith("Copy selected file paths"));

    // The point lies 20 pixels under the pin but still in the column of card 0, so the row alone
    // decides that no card is hit.
    const QPoint below = p->context().view->viewport()->mapToGlobal(QPoint(5, p->height() + 20));
    EXPECT_TRUE(menu_rows(p, below).first() == QLatin1String("Copy all files"));
    EXPECT_TRUE(p->context().content->file_selection()->selected_paths().isEmpty())
        << "empty space clears the selection";
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::gray);
    PinWindow* image_pin = PinManager::instance()->create_pin(image, {300, 600}, settings);
    ASSERT_NE(image_pin, nullptr);
    EXPECT_TRUE(menu_rows(image_pin, image_pin->geometry().center()).isEmpty()) << "an image pin has no file rows";
}

TEST_F(FilePins, TheSamePathsPointOutTheirPinAndAFilePinIsNoImagePin)
{
    const QList<QString> paths = files(2);
    PinWindow* p = pin(paths);
    EXPECT_EQ(PinManager::instance()->find_file_pin(paths), p);
    // The paths are compared as an ordered list: the same two files the other way round are
    // another pin.
    EXPECT_EQ(PinManager::instance()->find_file_pin({paths[1], paths[0]}), nullptr);
    // Even the exact picture the pin shows does not find it, so pinning an image that equals a
    // file page cannot be answered with the file pin.
    EXPECT_EQ(PinManager::instance()->find_image_pin(p->context().content->pixmap().toImage()), nullptr);
}

// Sends a drag of paths to the pin's view at a card and returns whether it would be taken.
class Drags {
  public:
    explicit Drags(PinWindow* pin) : pin_(pin) {}
    // A drag is sent as Qt delivers one, enter first and then move, and the answer is that of the
    // move, which depends on the card under the pointer. Both actions are offered, so copy or move
    // is left to the pin and the modifiers.
    bool hover(const QList<QString>& paths, QPoint global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        set_paths(paths);
        QWidget* viewport = pin_->context().view->viewport();
        const QPointF local = viewport->mapFromGlobal(global);
        QDragEnterEvent enter(local.toPoint(), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(local.toPoint(), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton, modifiers);
        QApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    }
    bool drop(const QList<QString>& paths, QPoint global, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The drop is sent even if the hover was refused, which lets a test check that the drop
        // handler itself refuses a bad target and does not rely on the hover having done so.
        hover(paths, global, modifiers);
        QWidget* viewport = pin_->context().view->viewport();
        QDropEvent drop(viewport->mapFromGlobal(global), Qt::CopyAction | Qt::MoveAction, &data_, Qt::LeftButton,
                        modifiers);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }
    void leave()
    {
        QDragLeaveEvent leave;
        QApplication::sendEvent(pin_->context().view->viewport(), &leave);
    }

  private:
    void set_paths(const QList<QString>& paths)
    {
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls.append(QUrl::fromLocalFile(path));
        data_.setUrls(urls);
    }
    PinWindow* pin_;
    // The events keep only a pointer to this data, so it lives as long as the helper and is
    // refilled for each hover.
    QMimeData data_;
};

TEST_F(FilePins, OnlyAFolderCardTakesADropAndNeverOneOfTheDraggedFolders)
{
    const QString folder = make_folder("album");
    const QString inner = make_folder("album/inner");
    const QString file = make_file("notes.txt");
    PinWindow* p = pin({folder, inner, file}, {1000, 58});
    Drags drags(p);
    const QString outside = make_file("elsewhere/shot.png");

    EXPECT_TRUE(drags.hover({outside}, card_centre(p, 0)));
    EXPECT_EQ(p->context().content->file_selection()->drop_hover(), 0);
    EXPECT_FALSE(drags.hover({outside}, card_centre(p, 2))) << "a file card takes nothing";
    // The frame has to leave card 0 by the move onto card 2 alone; no leave event has been sent
    // yet.
    EXPECT_EQ(p->context().content->file_selection()->drop_hover(), -1);
    drags.leave();

    EXPECT_FALSE(drags.hover({folder}, card_centre(p, 0))) << "a folder onto itself";
    EXPECT_FALSE(drags.hover({folder}, card_centre(p, 1))) << "a folder into its own subfolder";
    EXPECT_EQ(p->context().content->file_selection()->drop_hover(), -1);
    // Copying album into album/inner would make the copy part of its own source, so the drop is
    // refused before anything is written.
    EXPECT_FALSE(drags.drop({folder}, card_centre(p, 1)));
    EXPECT_FALSE(QFileInfo::exists(QDir(inner).filePath("album")));
}

TEST_F(FilePins, ADropCopiesIntoTheFolderAndShiftMovesWithTakenNamesKept)
{
    const QString folder = make_folder("target");
    PinWindow* p = pin({folder}, {500, 58});
    Drags drags(p);
    const QString shot = make_file("from/shot.png", "first");
    make_file("target/shot.png", "already there");
    const QString album = make_file("from/album/one.png", "one");

    ASSERT_TRUE(drags.drop({shot}, card_centre(p, 0)));
    // The drop only says that it was taken, so the result is waited for. The name shot.png is in
    // use in the target, so the new file gets " (2)" before its extension and the old one is kept.
    EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(QDir(folder).filePath("shot (2).png")); }));
    EXPECT_TRUE(QFileInfo::exists(shot)) << "a copy keeps the original";
    EXPECT_EQ(p->context().content->file_selection()->drop_hover(), -1) << "the frame goes with the drop";

    // The path of album is the file one.png, so its parent, the whole folder from/album, is what
    // is dropped. The copy's arrival and the source's removal are waited for separately.
    ASSERT_TRUE(drags.drop({QFileInfo(album).path()}, card_centre(p, 0), Qt::ShiftModifier));
    EXPECT_TRUE(wait_until([&] { return QFileInfo::exists(QDir(folder).filePath("album/one.png")); }));
    EXPECT_TRUE(wait_until([&] { return !QFileInfo::exists(QFileInfo(album).path()); }));
}

TEST_F(FilePins, ADropThatCannotBeCopiedIsReportedOnThePinAndKeepsTheSource)
{
    const QString folder = make_folder("target");
    PinWindow* p = pin({folder}, {500, 58});
    // A socket cannot be copied as a file, not even by root.
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(QDir(dir.path()).filePath("socket")));
    Drags drags(p);
    // The target is a folder, so the drop itself is accepted. The failure shows only while
    // copying, and the pin's indicator is then the place where the user learns of it.
    ASSERT_TRUE(drags.drop({socket.fullServerName()}, card_centre(p, 0)));
    EXPECT_TRUE(wait_until([&] {
        return p->context().indicator->visible() &&
               p->context().indicator->text() == QLatin1String("Some items could not be copied");
    }));
    EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath("socket")));
    EXPECT_TRUE(QFileInfo::exists(socket.fullServerName()));
}

TEST_F(FilePins, DraggingOutOffersThePressedCardWithItsSelectionOrAllFilesBesideTheCards)
{
    const QList<QString> paths = files(4);
    // Card 2 is pressed with nothing selected and goes alone. Once 0 and 1 are selected, pressing
    // 1 takes both. Beside the cards all four files go, not just the two selected ones.
    PinWindow* p = pin(paths, {1000, 58});
    EXPECT_EQ(prepare_pin_drag_out(p->context(), card_centre(p, 2)).content.files, QStringList{paths[2]});
    click(p, 0, Qt::ControlModifier);
    click(p, 1, Qt::ControlModifier);
    const PinDragOut selected = prepare_pin_drag_out(p->context(), card_centre(p, 1));
    EXPECT_EQ(selected.content.files, (QStringList{paths[0], paths[1]}));
    EXPECT_FALSE(selected.content.image.valid()) << "files, not the page's picture";
    const QPoint beside = p->context().view->viewport()->mapToGlobal(QPoint(5, p->height() + 20));
    EXPECT_EQ(prepare_pin_drag_out(p->context(), beside).content.files, QStringList(paths.begin(), paths.end()));
}

} // namespace
} // namespace velqa::test

#include "pin_file_test.moc"
