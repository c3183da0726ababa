// The text recognition window over a scripted recognition service: its states, re-formatting
// with undo, the outlines of a selection on the image through edits, undo and redo, the table
// page, copying and closing, the footer and where the window opens, on the test desktop.
#include "recognition/original_image_view.h"
#include "recognition/recognition_controls.h"
#include "recognition/recognize_thread.h"
#include "recognition/recognized_table_view.h"
#include "recognition/result_zoom.h"
#include "recognition/text_recognition_window.h"
#include "settings/tool_settings_manager.h"
#include "tests/recognition/ocr_grid.h"
#include "tests/recognition/scripted_recognition.h"
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"
#include "ui/kit/buttons.h"
#include "ui/kit/labels.h"
#include "ui/kit/segmented_widget.h"
#include "ui/kit/switch_button.h"
#include "ui/kit/text_edit.h"
#include "ui/ui_scale_manager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>

using namespace velqa;
using velqa::test::wait_until;

namespace {

using test::answering;
using test::failing;

// A blank page is enough, because the scripted service ignores the image; only its size matters,
// and it has to hold the lines placed at y = 20 and y = 60.
QImage page(int w = 640, int h = 240)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// With every line kept, the text is 11 characters, a line break at index 11 and 11 more, 23 in
// all. The selections in the tests below are offsets into that string.
const OcrResult kTwoLines = OcrResult::success(
    {test::cell_line(QStringLiteral("Hello world"), 20, 20), test::cell_line(QStringLiteral("second line"), 20, 60)},
    0.1);

const OcrResult kTable = OcrResult::success(
    test::grid_of({{"Name", "Count", "Price"}, {"apple", "12", "3.50"}, {"pear", "7", "2.10"}}), 0.1);

// Searches breadth first: entries of submenus are appended to the list being walked, so the loop
// goes by index, as iterators would not survive the growth. If a label occurs twice, the one in
// the outer menu wins. A label that isn't found fails the test without ending it.
void trigger(QMenu* menu, const QString& label)
{
    QList<QAction*> actions = menu->actions();
    for (qsizetype i = 0; i < actions.size(); ++i) {
        if (actions[i]->menu())
            actions << actions[i]->menu()->actions();
        else if (actions[i]->text() == label)
            return actions[i]->trigger();
    }
    ADD_FAILURE() << "no menu entry " << label.toStdString();
}

// The window's rectangle as the X server has it (xwininfo), which is where the user sees it;
// empty when xwininfo does not answer.
QRect server_geometry(const QWidget& window)
{
    QProcess xwininfo;
    xwininfo.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    if (!xwininfo.waitForStarted(5000) || !xwininfo.waitForFinished(10000))
        return {};
    const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
    // Picks one number out of the xwininfo text, keeping a minus sign for positions left of or
    // above the origin. A field that isn't there gives 0, because an empty capture converts to 0.
    const auto field = [&](const char* name) {
        const QRegularExpression re(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name)));
        return re.match(out).captured(1).toInt();
    };
    return QRect(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
}

class TextRecognitionWindowTest : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        // Both are static because the settings manager keeps using the store after this function
        // returns. The store is declared second and so destroyed first, while its folder still
        // exists to be written to.
        static QTemporaryDir dir;
        static QSettings store(dir.path() + QStringLiteral("/settings.ini"), QSettings::IniFormat);
        ToolSettingsManager::instance(&store);
    }
    void TearDown() override
    {
        // The service and the settings outlive a single test, so both are put back here. Windows
        // left open, for instance after a failed assertion, are deleted before the store is
        // cleared, so nothing they write on the way out reaches the next test.
        RecognizeThread::set_service({});
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<TextRecognitionWindow*>(w))
                delete w;
        store()->clear();
    }
    static ToolSettingsManager* settings() { return ToolSettingsManager::instance(); }
    static QSettings* store() { return settings()->store_for_path(QStringLiteral("app/ocr_result_view")); }

    // Opens the window over the service and waits for its result.
    QPointer<TextRecognitionWindow> open(const RecognizeThread::Service& service, const QImage& image = page(),
                                         std::optional<QRect> region = std::nullopt)
    {
        // Must come before the window opens, as the window begins recognising at once with the
        // service in place.
        RecognizeThread::set_service(service);
        QPointer<TextRecognitionWindow> window = open_text_recognition_window(image, region);
        // The opening state is checked before the test waits for anything. These are EXPECT checks
        // because the function returns a value, and ASSERT works only in functions returning void.
        EXPECT_EQ(window->status_label()->text(), QLatin1String("Recognizing..."));
        EXPECT_FALSE(window->copy_button()->isEnabled());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        EXPECT_TRUE(wait_until([&] { return window->status_icon()->state() != RecognitionStatusIcon::Running; }));
        return window;
    }

    // Selects the characters from index from up to, but not including, index to: 0 and 5 give
    // "Hello". Setting the cursor on the editor is what makes the window notice the selection.
    static void select(TextEdit* editor, int from, int to)
    {
        QTextCursor cursor(editor->document());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }
};

TEST_F(TextRecognitionWindowTest, ASuccessFillsTheTextAndAFailureOnlySaysWhy)
{
    QPointer<TextRecognitionWindow> done = open(answering(kTwoLines));
    EXPECT_EQ(done->status_icon()->state(), RecognitionStatusIcon::Done);
    EXPECT_FALSE(done->status_icon()->spinning());
    EXPECT_TRUE(done->editor()->toPlainText().startsWith(QLatin1String("Hello world")));
    // The expected count is taken from the editor itself, so the check holds whichever way the
    // default layout joins the two lines.
    EXPECT_EQ(done->status_label()->text(),
              QStringLiteral("Recognized %1 characters").arg(done->editor()->toPlainText().size()));
    EXPECT_TRUE(done->copy_button()->isEnabled());
    EXPECT_TRUE(done->layout_button()->isEnabled());
    EXPECT_FALSE(done->editor()->isReadOnly());
    EXPECT_FALSE(done->page_switch()->isVisible());
    done->close();

    // The service gives only a reason code; the window turns it into the sentence expected below.
    // The editor stays empty and read-only, so an error can't be mistaken for recognised text or
    // copied.
    QPointer<TextRecognitionWindow> failed = open(failing(QStringLiteral("missing_models")));
    EXPECT_EQ(failed->status_icon()->state(), RecognitionStatusIcon::Failed);
    // This build names no download hosts: the window does not send the user to a download.
    EXPECT_EQ(failed->status_label()->text(),
              QString::fromUtf8("No PP-OCR model is installed. Add one from local files in Settings > Screenshot > "
                                "Text Recognition > Manage Models > “Add Local Model...”."));
    EXPECT_TRUE(failed->editor()->toPlainText().isEmpty());
    EXPECT_TRUE(failed->editor()->isReadOnly());
    EXPECT_FALSE(failed->copy_button()->isEnabled());
    EXPECT_FALSE(failed->layout_button()->isEnabled());
    EXPECT_FALSE(failed->page_switch()->isVisible());
}

TEST_F(TextRecognitionWindowTest, LayoutModesReformatAsOneUndoStep)
{
    QPointer<TextRecognitionWindow> window = open(answering(kTwoLines));
    TextEdit* editor = window->editor();
    // The caller owns the menu that build_layout_menu() returns, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(window->build_layout_menu());
    trigger(menu.get(), QStringLiteral("Keep every line"));
    EXPECT_EQ(settings()->ocr_layout_mode(), QLatin1String("multiline"));
    EXPECT_EQ(editor->toPlainText(), QLatin1String("Hello world\nsecond line"));
    // Kept to show that undo restores the source map along with the text. The map has one entry
    // for each character of the text.
    const QList<OcrCharSource> multiline_map = window->source_map();

    menu.reset(window->build_layout_menu());
    trigger(menu.get(), QStringLiteral("Remove line breaks"));
    // The line break became a space, so the length is still 23 and a length check alone could not
    // tell the two layouts apart; the text is compared as well.
    EXPECT_EQ(editor->toPlainText(), QLatin1String("Hello world second line"));
    EXPECT_EQ(window->source_map().size(), editor->toPlainText().size());

    // A single undo has to bring back the whole earlier layout and its map, not just part of the
    // replacement.
    editor->undo();
    EXPECT_EQ(editor->toPlainText(), QLatin1String("Hello world\nsecond line"));
    EXPECT_EQ(window->source_map(), multiline_map);
    editor->redo();
    EXPECT_EQ(editor->toPlainText(), QLatin1String("Hello world second line"));
}

TEST_F(TextRecognitionWindowTest, ASelectionIsOutlinedOnTheImageThroughEditsAndUndo)
{
    // Fixes the layout before the window opens, so that the offsets used below are known: "world"
    // starts at 6 and "second" at 12.
    settings()->set_ocr_layout_mode(QStringLiteral("multiline"));
    QPointer<TextRecognitionWindow> window = open(answering(kTwoLines));
    TextEdit* editor = window->editor();
    OriginalImageView* image = window->original_view();
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->isVisible());

    select(editor, 0, 5); // "Hello"
    ASSERT_EQ(image->highlights().size(), 1);
    const QRectF hello = image->highlights()[0].boundingRect();
    // The line was placed at x = 20, and five characters of 9 px each make an outline about 45 px
    // wide.
    EXPECT_NEAR(hello.left(), 20, 1);
    EXPECT_NEAR(hello.width(), 45, 2);

    select(editor, 6, 18); // "world\nsecond": two lines, two outlines
    EXPECT_EQ(image->highlights().size(), 2);

    // A typed character has no source; the word around it stays one outline.
    QTextCursor cursor(editor->document());
    cursor.setPosition(2);
    editor->setTextCursor(cursor);
    QTest::keyClicks(editor, QStringLiteral("X"));
    ASSERT_EQ(editor->toPlainText().left(6), QLatin1String("HeXllo"));
    // The pair -1, -1 marks a character that came from no place on the image. The map must gain an
    // entry at the typed position, or every later character would point to its neighbour's source.
    EXPECT_EQ(window->source_map()[2], (OcrCharSource{-1, -1}));
    EXPECT_EQ(window->source_map().size(), editor->toPlainText().size());
    select(editor, 0, 6);
    ASSERT_EQ(image->highlights().size(), 1);
    // The selection "HeXllo" is six characters long but covers the same five on the image, so the
    // outline is as wide as the one for "Hello".
    EXPECT_NEAR(image->highlights()[0].boundingRect().width(), hello.width(), 1);
    select(editor, 2, 3); // only the typed character: nothing to outline
    EXPECT_TRUE(image->highlights().isEmpty());

    // Deleting three and typing two leaves two sourceless entries.
    select(editor, 7, 10);
    QTest::keyClicks(editor, QStringLiteral("ab"));
    EXPECT_EQ(window->source_map().size(), editor->toPlainText().size());
    EXPECT_EQ(window->source_map()[7], (OcrCharSource{-1, -1}));
    EXPECT_EQ(window->source_map()[8], (OcrCharSource{-1, -1}));

    // How many undo steps the typing makes is left open, so the loop runs until none remains.
    // Ending at the recognised text also shows that filling the editor can't itself be undone.
    while (editor->document()->isUndoAvailable())
        editor->undo();
    EXPECT_EQ(editor->toPlainText(), QLatin1String("Hello world\nsecond line"));
    // The deleted characters come back with their sources, from the snapshot of that state.
    for (int i : {2, 7, 8, 9})
        EXPECT_NE(window->source_map()[i], (OcrCharSource{-1, -1})) << i;
    // One redo brings back the typed X, and its sourceless entry at index 2 with it.
    editor->redo();
    EXPECT_EQ(window->source_map()[2], (OcrCharSource{-1, -1}));

    // Selecting on the image clears the editor's selection, and the other way round.
    select(editor, 0, 5);
    // The shortcut has to reach the image's inner graphics view, since Ctrl+A in the editor would
    // select the editor's text instead. The two selections exclude each other, and the status line
    // follows the one in force.
    image->graphics_view()->setFocus();
    QTest::keyClick(image->graphics_view(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(image->selected_text().isEmpty());
    EXPECT_FALSE(editor->textCursor().hasSelection());
    EXPECT_TRUE(window->status_label()->text().startsWith(QLatin1String("Selected ")));
    select(editor, 0, 5);
    EXPECT_TRUE(image->selected_text().isEmpty());
}

TEST_F(TextRecognitionWindowTest, ATableOpensItsPageWhenTablesArePreferred)
{
    // Set before opening, because the window picks its page when the result arrives.
    settings()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("table"));
    QPointer<TextRecognitionWindow> window = open(answering(kTable));
    EXPECT_TRUE(window->page_switch()->isVisible());
    ASSERT_TRUE(window->table_page_current());
    EXPECT_EQ(window->status_label()->text(), QString::fromUtf8("3 rows × 3 columns"));
    EXPECT_LE(window->width(), int(0.8 * window->screen()->availableGeometry().width()));

    // Cells selected in the table are outlined on the image, one rectangle each.
    RecognizedTableView* table = window->table_view();
    // Rows 1 to 2 and columns 0 to 1 make 2 x 2 = 4 cells, so four outlines. The selection
    // contains the numbers 12 and 7, which lets the status line show an average.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 2, 1), true);
    EXPECT_EQ(window->original_view()->highlights().size(), 4);
    EXPECT_TRUE(window->status_label()->text().startsWith(QLatin1String("Average: ")));

    // One selected cell: Copy takes the whole table.
    table->clearSelection();
    // Making a cell current also selects it, so a lone selected cell is no sign that the user
    // wants just that one. The copy carries both HTML and tab-separated text.
    table->setCurrentCell(0, 0);
    window->copy_result();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasHtml());
    EXPECT_TRUE(data->text().startsWith(QLatin1String("Name\tCount\tPrice"))) << data->text().toStdString();

    // Two cells: only they are copied.
    table->clearSelection();
    // Row 1, columns 0 and 1. The text is trimmed before comparing, so a line break at its end
    // makes no difference.
    table->setRangeSelected(QTableWidgetSelectionRange(1, 0, 1, 1), true);
    window->copy_result();
    EXPECT_EQ(QApplication::clipboard()->mimeData()->text().trimmed(), QLatin1String("apple\t12"));

    // Switching pages is also saved as the preferred view, so the next window with a table would
    // open on the text page.
    window->page_switch()->setCurrentItem(QStringLiteral("text"));
    EXPECT_FALSE(window->table_page_current());
    EXPECT_EQ(settings()->ocr_result_view(), QLatin1String("text"));
}

TEST_F(TextRecognitionWindowTest, OnTheTablePageTheMenuRestylesTheTableAsOneUndoStep)
{
    settings()->set_value(QStringLiteral("ocr_result_view"), QStringLiteral("table"));
    QPointer<TextRecognitionWindow> window = open(answering(kTable));
    ASSERT_TRUE(window->table_page_current());
    RecognizedTableView* table = window->table_view();
    // The table as recognised, before any edit, is what the re-styled table is compared with
    // further down.
    const text_table::Table recognised = table->table();
    // Changes row 1, column 0. Cells are stored row by row, so in this three-column table it is
    // cells[1 * 3 + 0], the cells[3] read at the end.
    table->set_table(recognised.set_cell_text(1, 0, QStringLiteral("edited, by hand")), true);

    std::unique_ptr<QMenu> menu(window->build_layout_menu());
    for (QAction* a : menu->actions()) {
        // These two entries arrange lines of text, which a table doesn't have, so they are
        // disabled on this page while the style entries still work.
        if (a->text() == QLatin1String("Auto") || a->text() == QLatin1String("Keep every line")) {
            EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
        }
    }
    // Re-styling starts from the recognised table and not from the edited one, so the hand edit
    // disappears. It is one step on the table's undo stack, and a single undo brings the edit
    // back.
    trigger(menu.get(), QStringLiteral("Full-width"));
    EXPECT_EQ(table->table(), recognised) << "the user's edit gives way to the re-styled table";
    table->undo_stack()->undo();
    EXPECT_EQ(table->table().cells[3].text, QLatin1String("edited, by hand"));
}

TEST_F(TextRecognitionWindowTest, CopyingAndClosingFollowTheSwitches)
{
    // Copying on close is on for the whole test, so each close below also checks when it must hold
    // back.
    settings()->set_value(QStringLiteral("ocr_copy_on_close"), true);
    QPointer<TextRecognitionWindow> window = open(answering(kTwoLines));
    select(window->editor(), 0, 5);
    window->copy_result();
    EXPECT_EQ(QApplication::clipboard()->text(), QLatin1String("Hello"));
    EXPECT_EQ(window->copy_button()->text(), QLatin1String("Copied"));
    // The button goes back to "Copy" by itself after a while, so the test waits instead of
    // checking at once.
    EXPECT_TRUE(wait_until([&] { return window->copy_button()->text() == QLatin1String("Copy"); }));

    // Close after copying: one copy, none more on the way out.
    window->close_after_copy_switch()->setChecked(true);
    EXPECT_TRUE(settings()->ocr_close_after_copy());
    window->copy_result();
    // The QPointer becomes null when the window is destroyed, which shows that it was deleted and
    // not merely hidden.
    EXPECT_TRUE(wait_until([&] { return window.isNull(); }));
    EXPECT_EQ(QApplication::clipboard()->text(), QLatin1String("Hello"));

    // Closed while recognising: the editor is empty and nothing is copied.
    settings()->set_value(QStringLiteral("ocr_close_after_copy"), false);
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // This service finishes only when told to cancel, so the window is certain to be closed in
    // mid-recognition. It then returns text all the same, which must not reach the clipboard.
    RecognizeThread::set_service({[] { return true; },
                                  [](const QImage&, const std::atomic<bool>* cancelled) {
                                      while (!cancelled->load())
                                          QThread::yieldCurrentThread();
                                      return kTwoLines;
                                  },
                                  nullptr});
    // The fixture's open() would wait for a result that never comes before the close, so the
    // window is opened directly.
    QPointer<TextRecognitionWindow> busy = open_text_recognition_window(page(), std::nullopt);
    busy->close();
    EXPECT_TRUE(wait_until([&] { return busy.isNull(); }));
    EXPECT_EQ(QApplication::clipboard()->text(), QLatin1String("kept"));
}

TEST_F(TextRecognitionWindowTest, ALongRecognitionShowsHowFarItHasComeAndCancelStopsIt)
{
    // The service tells how far it has come and then works on until it is cancelled, giving a
    // result all the same: the window never shows it.
    std::atomic<bool> cancel_seen{false};
    RecognizeThread::Service service;
    service.engine_available = [] { return true; };
    service.recognize_reporting = [&](const QImage&, const std::atomic<bool>* cancel, const OcrProgress& progress) {
        progress(OcrStage::finding_text, 1, 4);
        progress(OcrStage::finding_text, 4, 4);
        progress(OcrStage::reading_lines, 3, 10);
        // If Cancel did not work, the worker would stop by itself after 20 s, and the test would
        // fail instead of hanging. cancel_seen records which of the two ended the loop.
        const QDeadlineTimer limit(20000);
        while (!cancel->load() && !limit.hasExpired())
            QThread::yieldCurrentThread();
        cancel_seen = cancel->load();
        return kTwoLines;
    };
    RecognizeThread::set_service(service);
    QPointer<TextRecognitionWindow> window = open_text_recognition_window(page(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
    EXPECT_TRUE(window->cancel_button()->isVisible());
    // Three is the last of the values reported, so once it shows, the earlier stage has been
    // passed and the maximum must be 10. The wait is needed because the reports come from another
    // thread.
    ASSERT_TRUE(wait_until([&] { return window->progress_bar()->value() == 3; }));
    EXPECT_TRUE(window->progress_bar()->isVisible());
    EXPECT_EQ(window->progress_bar()->maximum(), 10);
    EXPECT_EQ(window->status_label()->text(), QString::fromUtf8("Reading lines: 3 of 10…"));
    EXPECT_EQ(window->status_icon()->state(), RecognitionStatusIcon::Running);

    QTest::mouseClick(window->cancel_button(), Qt::LeftButton);
    // Checked right after the click, without waiting: the window must not depend on the worker
    // stopping first.
    EXPECT_EQ(window->status_label()->text(), QLatin1String("Recognition cancelled"));
    EXPECT_FALSE(window->status_icon()->spinning());
    EXPECT_FALSE(window->cancel_button()->isVisible());
    EXPECT_FALSE(window->progress_bar()->isVisible());
    // The work stops: the service sees the cancel and the thread ends, its result unshown.
    EXPECT_TRUE(wait_until([] { return RecognizeThread::live_threads().isEmpty(); }));
    EXPECT_TRUE(cancel_seen.load());
    // A late result may still be queued for the window when its thread ends. Handling the pending
    // events first gives it the chance to appear, so the empty editor below proves that it was
    // dropped.
    QCoreApplication::processEvents();
    EXPECT_EQ(window->editor()->toPlainText(), QString());
    EXPECT_EQ(window->status_label()->text(), QLatin1String("Recognition cancelled"));
    EXPECT_FALSE(window->copy_button()->isEnabled());
    // The window stays open and its page takes the user's text.
    ASSERT_FALSE(window.isNull());
    // Unlike after a failure, where the editor is read-only, the user can go on typing here.
    EXPECT_FALSE(window->editor()->isReadOnly());
    QTest::keyClicks(window->editor(), QStringLiteral("typed"));
    EXPECT_EQ(window->editor()->toPlainText(), QLatin1String("typed"));
    window->close();
    EXPECT_TRUE(wait_until([&] { return window.isNull(); }));
}

TEST_F(TextRecognitionWindowTest, TheFooterNamesTheEditorsZoom)
{
    QPointer<TextRecognitionWindow> window = open(answering(kTwoLines));
    // The status text at 100 % is the base for the checks below; any other zoom adds a suffix to
    // it.
    const QString count = window->status_label()->text();
    window->editor_zoom()->request(120);
    EXPECT_EQ(window->status_label()->text(), count + QString::fromUtf8(" · 120%"));
    // The zoom multiplies a size that already follows the dialog scale. With a base of 15 px, 120
    // % gives 18 px, and 50 % gives 7.5, which lround takes up to 8.
    EXPECT_EQ(window->editor()->font().pixelSize(), int(std::lround(dialog_px(15) * 1.2)));
    window->editor_zoom()->request(50);
    EXPECT_EQ(window->editor()->font().pixelSize(), std::max(1, int(std::lround(dialog_px(15) * 0.5))));
    window->editor_zoom()->request(100);
    EXPECT_EQ(window->status_label()->text(), count) << "no suffix at 100 %";
}

TEST_F(TextRecognitionWindowTest, OpensWhereThePositionSettingSays)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // Ends the test here if there is just one monitor, since screens[1] is read next.
    ASSERT_GE(screens.size(), 2) << "the test desktop has two monitors";
    const QRect second = screens[1]->availableGeometry();

    settings()->set_value(QStringLiteral("ocr_result_position"), QStringLiteral("region_screen"));
    QPointer<TextRecognitionWindow> centred =
        open(answering(kTwoLines), page(), QRect(second.left() + 100, second.top() + 100, 300, 200));
    // The window manager may place the window some time after it is shown, so the position is
    // waited for. It is checked twice, first as Qt has it and then as the X server does, because
    // the two can differ.
    EXPECT_TRUE(wait_until([&] { return second.contains(centred->geometry().center()); }));
    EXPECT_NEAR(centred->geometry().center().x(), second.center().x(), 2);
    QRect on_server;
    // The condition stores each rectangle it reads, so the failure message and the two checks
    // below use the last one without running xwininfo again.
    EXPECT_TRUE(wait_until([&] { return second.contains((on_server = server_geometry(*centred)).center()); }))
        << "the X server has it at " << on_server.x() << "," << on_server.y();
    EXPECT_NEAR(on_server.center().x(), second.center().x(), 2);
    EXPECT_NEAR(on_server.center().y(), second.center().y(), 2);
    centred->close();

    settings()->set_value(QStringLiteral("ocr_result_position"), QStringLiteral("beside_region"));
    // The region is 40 px wide at the left edge of the first screen, so there is room only on its
    // right. Its right() is left + 39, and adding 13 leaves a gap of 12 px.
    const QRect narrow(screens[0]->availableGeometry().left(), 100, 40, 300);
    QPointer<TextRecognitionWindow> beside = open(answering(kTwoLines), page(), narrow);
    EXPECT_TRUE(wait_until([&] { return beside->geometry().left() == narrow.right() + 13; }))
        << beside->geometry().left();
    EXPECT_TRUE(wait_until([&] { return server_geometry(*beside).left() == narrow.right() + 13; }))
        << server_geometry(*beside).left();

    settings()->set_value(QStringLiteral("ocr_result_position"), QStringLiteral("last_position"));
    beside->move(300, 200);
    EXPECT_TRUE(wait_until([&] { return beside->pos() == QPoint(300, 200); }));
    // Read before closing, while the window still exists. It is the centre of geometry(), which
    // leaves out the window frame, whereas pos() includes it.
    const QPoint centre = beside->geometry().center();
    beside->close();
    // Nothing is waited for here, so the centre must already be stored when close() returns.
    EXPECT_EQ(settings()->ocr_result_last_center(), centre);
}

TEST_F(TextRecognitionWindowTest, ANullImageHasNoImagePane)
{
    QPointer<TextRecognitionWindow> window = open(answering(kTwoLines), QImage());
    // Without an image neither the view nor its switch is created, so callers must expect null
    // from both getters. Recognition still runs and fills the editor.
    EXPECT_EQ(window->original_view(), nullptr);
    EXPECT_EQ(window->original_switch(), nullptr);
    // The window must be no wider than the scaled 718 px, as there is no image pane to make room
    // for.
    EXPECT_LE(window->width(), dialog_px(718));
    EXPECT_TRUE(window->editor()->toPlainText().startsWith(QLatin1String("Hello")));
}

} // namespace
