// The table editor: filling from a table, the statistics line, pasting, deleting and editing as
// undo steps, merged areas in selections, manual column widths under zoom and the menu's
// enabled entries, on the test desktop.
#include "recognition/recognized_table_view.h"
#include "tests/support/clipboard_reader.h"
#include "tests/support/print_qstring.h"
#include "tests/support/wait_until.h"

#include <gtest/gtest.h>

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <map>
#include <memory>

using namespace velqa;
using text_table::Cell;
using text_table::Table;
using velqa::test::wait_until;

namespace {

// Exercises RecognizedTableView on a real window, mostly comparing the text_table::Table it holds
// with the table expected. The helpers build small tables, show them in a view, select a range,
// and open the context menu to read or choose its entries. A typical test fills a view, selects,
// acts through keys, the menu or an item, then checks the table, the items and the undo stack. The
// clipboard is shared by the whole application, so each test that pastes sets its text first.
Table table_of(const QList<QStringList>& rows)
{
    Table t;
    t.rows = int(rows.size());
    for (int r = 0; r < t.rows; ++r) {
        // The longest row sets the column count, and shorter rows simply get no cells at their
        // end. {"Name", "Qty"} over {"Merged"} gives 2 by 2 with three cells and a hole at (1, 1).
        // Each cell has one box of 8 by 8 on a raster of 10.
        t.cols = std::max(t.cols, int(rows[r].size()));
        for (int c = 0; c < rows[r].size(); ++c)
            t.cells.append(Cell{r, c, 1, 1, rows[r][c], {QRectF(10 * c, 10 * r, 8, 8)}});
    }
    return t;
}

// Every text names its place, a letter for the row and a digit for the column, so (4, 4) holds
// "e4" and a misplaced cell shows at once.
Table square(int n)
{
    QList<QStringList> rows;
    for (int r = 0; r < n; ++r) {
        QStringList row;
        for (int c = 0; c < n; ++c)
            row << QStringLiteral("%1%2").arg(QChar('a' + r)).arg(c);
        rows << row;
    }
    return table_of(rows);
}

std::unique_ptr<RecognizedTableView> shown(const Table& table, QSize size = {600, 400})
{
    auto view = std::make_unique<RecognizedTableView>();
    view->resize(size);
    // The false keeps this first fill out of the undo history, which is why one paste afterwards
    // gives a count of 1. The size is set beforehand and the window is exposed before returning,
    // so tests can compare column widths with the viewport.
    view->set_table(table, false);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    return view;
}

void select(RecognizedTableView& view, int top, int left, int bottom, int right)
{
    // setRangeSelected adds to what is selected, so the old selection has to go first.
    view.clearSelection();
    view.setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

// A merged area is found only by its top left cell. A hole and a cell without text both give an
// empty string, so this cannot tell them apart.
QString cell_text(const Table& t, int row, int col)
{
    for (const Cell& c : t.cells)
        if (c.row == row && c.col == col)
            return c.text;
    return {};
}

// The menu's entries by label, enabled or not, read while it is open; the entry named by
// choose is chosen, then the menu closes.
std::map<QString, bool> menu_entries(RecognizedTableView& view, const QString& choose = {})
{
    std::map<QString, bool> entries;
    QTimer poll;
    // show_menu does not hand control back while the menu is open, so the entries are read from a
    // timer that fires inside the menu's own event loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Until the menu has appeared there is no popup, and the next tick tries again.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction* a : menu->actions())
            if (!a->isSeparator())
                entries[a->text()] = a->isEnabled();
        // A second loop, run after all states are recorded, because triggering an entry can change
        // the table and with it what is enabled.
        for (QAction* a : menu->actions())
            if (a->text() == choose)
                a->trigger();
        menu->close();
    });
    poll.start(10);
    view.show_menu(view.mapToGlobal(QPoint(20, 20)));
    return entries;
}

} // namespace

TEST(RecognizedTableView, FillsItemsSpansAndHeadersFromTheTable)
{
    Table t = table_of({{QStringLiteral("Name"), QStringLiteral("Qty")}, {QStringLiteral("Merged")}});
    // cells[2] is "Merged" at (1, 0), the third cell appended. Spanning two columns, it covers the
    // hole that the short second row left.
    t.cells[2].col_span = 2;
    auto view = shown(t);
    EXPECT_EQ(view->rowCount(), 2);
    EXPECT_EQ(view->columnCount(), 2);
    EXPECT_EQ(view->horizontalHeaderItem(1)->text(), QLatin1String("B"));
    EXPECT_EQ(view->verticalHeaderItem(1)->text(), QLatin1String("2"));
    EXPECT_EQ(view->columnSpan(1, 0), 2);
    // The spanning cell is centred, while plain ones are left-aligned.
    EXPECT_EQ(view->item(1, 0)->textAlignment(), int(Qt::AlignCenter));
    EXPECT_EQ(view->item(0, 0)->textAlignment(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Columns fill the width they are given.
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1), view->viewport()->width());
}

TEST(RecognizedTableView, SelectionSummaryCountsSumsAndAverages)
{
    struct Case {
        QStringList texts;
        const char* summary;
    };
    // Count takes every filled cell, Sum and Average only the numbers: "a", "b", "5" give a count
    // of 3 but an average of 5 / 1 = 5. Thousands separators are read and written, so 1,200.5 + 3
    // = 1,203.5, and half of that is 601.75. Percentages keep their sign. Without numbers only the
    // count remains, and fewer than two filled cells give no summary.
    const Case cases[] = {
        {{QStringLiteral("1,200.5"), QStringLiteral("3")}, "Average: 601.75   Count: 2   Sum: 1,203.5"},
        {{QStringLiteral("10%"), QStringLiteral("20%")}, "Average: 15%   Count: 2   Sum: 30%"},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("5")}, "Average: 5   Count: 3   Sum: 5"},
        {{QStringLiteral("a"), QStringLiteral("b")}, "Count: 2"},
        {{QStringLiteral("7"), QString()}, ""},
        {{QStringLiteral("7")}, ""},
    };
    for (const Case& c : cases) {
        auto view = shown(table_of({c.texts}));
        select(*view, 0, 0, 0, int(c.texts.size()) - 1);
        EXPECT_EQ(view->selection_summary(), QLatin1String(c.summary)) << c.texts.join(QLatin1Char('|')).toStdString();
    }
}

TEST(RecognizedTableView, PastingFillsOrGrowsAsOneUndoStep)
{
    auto view = shown(square(5));
    QApplication::clipboard()->setText(QStringLiteral("x"));
    // A single pasted value is repeated over the whole selection, here five cells, yet undone at
    // once.
    select(*view, 0, 0, 0, 4);
    QTest::keySequence(view.get(), QKeySequence::Paste);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(cell_text(view->table(), 0, c), QLatin1String("x")) << c;
    EXPECT_EQ(view->undo_stack()->count(), 1);
    view->undo_stack()->undo();
    EXPECT_EQ(view->table(), square(5));

    QApplication::clipboard()->setText(QStringLiteral("p\tq\tr\ns\tt\tu"));
    // The block of two rows and three columns starts at (4, 4), the last cell of a 5 by 5 table.
    // It reaches row 5 and column 6, so the table grows to 6 rows and 7 columns instead of cutting
    // the block off.
    select(*view, 4, 4, 4, 4);
    QTest::keySequence(view.get(), QKeySequence::Paste);
    EXPECT_EQ(view->table().rows, 6);
    EXPECT_EQ(view->table().cols, 7);
    EXPECT_EQ(cell_text(view->table(), 5, 6), QLatin1String("u"));
    EXPECT_EQ(view->rowCount(), 6);
    EXPECT_EQ(view->item(5, 6)->text(), QLatin1String("u"));
}

TEST(RecognizedTableView, DeletingAndEditingAreSingleUndoSteps)
{
    auto view = shown(square(5));
    // The selection covers only two columns of rows 1 to 3, but deleting takes the rows whole,
    // leaving 5 - 3 = 2.
    select(*view, 1, 0, 3, 1);
    const std::map<QString, bool> entries = menu_entries(*view, QStringLiteral("Delete row"));
    EXPECT_TRUE(entries.at(QStringLiteral("Delete row")));
    EXPECT_EQ(view->rowCount(), 2);
    // The expected table is built from the bottom up, so that removing one row does not shift the
    // numbers of those still to go.
    EXPECT_EQ(view->table(), square(5).remove_row(3).remove_row(2).remove_row(1));
    EXPECT_EQ(view->undo_stack()->count(), 1);
    view->undo_stack()->undo();
    EXPECT_EQ(view->table(), square(5));

    // Backspace clears the selected cells as one step.
    select(*view, 0, 0, 1, 1);
    QTest::keyClick(view.get(), Qt::Key_Backspace);
    EXPECT_TRUE(cell_text(view->table(), 1, 1).isEmpty());
    EXPECT_EQ(view->undo_stack()->count(), 1); // the undone deletion is gone from the history

    // An edit in place is one step, an edit to the same text none.
    const int steps = view->undo_stack()->count();
    view->set_table(view->table().set_cell_text(4, 4, QStringLiteral("e4")), true); // "e4" already
    EXPECT_EQ(view->undo_stack()->count(), steps);
    // This changes the item, not the table; the wait below gives the view time to carry the text
    // over as one step.
    view->item(4, 4)->setText(QStringLiteral("edited"));
    EXPECT_TRUE(wait_until([&] { return cell_text(view->table(), 4, 4) == QLatin1String("edited"); }));
    EXPECT_EQ(view->undo_stack()->count(), steps + 1);
}

TEST(RecognizedTableView, TextTypedIntoAHoleSurvivesCopy)
{
    Table t = table_of({{QStringLiteral("a"), QStringLiteral("b")}, {QStringLiteral("c")}});
    t.cols = 2; // (1, 1) has no cell
    auto view = shown(t);
    view->setCurrentCell(1, 1);
    view->editItem(nullptr);
    view->setFocus();
    // F2 opens the editor on the current cell, which is the hole. The line edit found next exists
    // only while editing is under way.
    QTest::keyClick(view.get(), Qt::Key_F2);
    auto* editor = view->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("typed"));
    // Return commits the text; until then it lives in the editor alone.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(wait_until([&] { return cell_text(view->table(), 1, 1) == QLatin1String("typed"); }));
    view->selectAll();
    view->copy_selection();
    // The typed text has to arrive both as plain text and, checked next, as HTML.
    EXPECT_TRUE(wait_until([&] { return QApplication::clipboard()->text().contains(QLatin1String("typed")); }));
    EXPECT_TRUE(QApplication::clipboard()->mimeData()->html().contains(QLatin1String("typed")));
}

TEST(RecognizedTableView, SelectionsGrowToWholeMergedAreas)
{
    // Cells (0, 0) to (1, 1) become one area. Selecting from (1, 1) to (2, 2) touches its lower
    // right corner, so the bounds must grow back to row 0 and column 0.
    Table t = square(3).merged(0, 0, 1, 1);
    auto view = shown(t);
    select(*view, 1, 1, 2, 2);
    const RecognizedTableView::Bounds b = view->selection_bounds();
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.bottom, 2);
    EXPECT_EQ(b.right, 2);
    // The boxes of every cell starting inside the grown bounds.
    EXPECT_FALSE(view->selected_cell_boxes().isEmpty());
    view->clearSelection();
    EXPECT_TRUE(view->selected_cell_boxes().isEmpty());

    // The comma operator runs the selection first and then yields the menu's entries for it.
    // Splitting is offered on the merged area only, and merging is not offered for a single plain
    // cell.
    const std::map<QString, bool> merged_entries = (select(*view, 0, 0, 0, 0), menu_entries(*view));
    EXPECT_TRUE(merged_entries.at(QStringLiteral("Split cells")));
    const std::map<QString, bool> plain_entries = (select(*view, 2, 2, 2, 2), menu_entries(*view));
    EXPECT_FALSE(plain_entries.at(QStringLiteral("Split cells")));
    EXPECT_FALSE(plain_entries.at(QStringLiteral("Merge cells")));
}

TEST(RecognizedTableView, MenuKeepsTheLastColumnAndRow)
{
    auto view = shown(table_of({{QStringLiteral("a")}, {QStringLiteral("b")}}));
    // With everything selected, deleting rows or columns would leave no table, so both entries
    // must be disabled.
    view->selectAll();
    const std::map<QString, bool> entries = menu_entries(*view);
    EXPECT_FALSE(entries.at(QStringLiteral("Delete column")));
    EXPECT_FALSE(entries.at(QStringLiteral("Delete row")));
    EXPECT_TRUE(entries.at(QStringLiteral("Copy selected cells")));
    // Filling the view is not an undo step, so there is nothing to take back yet.
    EXPECT_FALSE(entries.at(QStringLiteral("Undo")));
}

TEST(RecognizedTableView, ADraggedWidthIsKeptAtEveryZoom)
{
    auto view = shown(square(3), {700, 300});
    // Each Ctrl+= adds ten points, so five take the zoom from 100 to 150.
    for (int i = 0; i < 5; ++i) // 150 %
        QTest::keyClick(view.get(), Qt::Key_Equal, Qt::ControlModifier);
    ASSERT_EQ(view->zoom_percent(), 150);
    view->horizontalHeader()->resizeSection(1, 200);
    // A dragged width is stored as it would be at 100 %: 200 / 1.5 = 133.33. Storing the 200
    // pixels themselves would make the column too wide once the zoom is reset.
    EXPECT_NEAR(view->manual_widths()[1], 133.33, 0.01);
    QTest::keyClick(view.get(), Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(view->columnWidth(1), 133);
    // The dragged column keeps its 133 pixels, and the other two share what is left of the
    // viewport.
    EXPECT_EQ(view->columnWidth(0) + view->columnWidth(1) + view->columnWidth(2), view->viewport()->width());
}

TEST(RecognizedTableView, WideTablesScrollInsteadOfSqueezing)
{
    QStringList wide;
    // Eight columns of forty wide letters cannot fit a view 400 pixels wide.
    for (int c = 0; c < 8; ++c)
        wide << QString(40, QLatin1Char('w'));
    auto view = shown(table_of({wide}), {400, 200});
    EXPECT_GT(view->natural_width(), view->viewport()->width());
    int total = 0;
    for (int c = 0; c < 8; ++c)
        total += view->columnWidth(c);
    // The columns keep their natural widths, so the sum exceeds the viewport, unlike in narrow
    // tables, whose columns are stretched to fill it.
    EXPECT_EQ(total, view->natural_width());
}
