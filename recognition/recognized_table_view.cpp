/*
 * Shows a text_table::Table in a QTableWidget and turns edits into whole-table changes that can be
 * undone. table_ is the source of truth and apply_table() brings the widget's items in line with
 * it. Typing, pasting, clearing and the menu compute a new Table and give it to push_change(),
 * whose undo command calls apply_table(). populating_ keeps that filling from being taken for
 * typing, and fitting_ keeps column sizing from being taken for a drag. Column widths are measured
 * from the texts, overridden by dragged widths and set by fit_columns().
 */
#include "recognition/recognized_table_view.h"

#include "recognition/result_zoom.h"
#include "recognition/text_table/table_export.h"
#include "ui/color_text.h"
#include "ui/i18n.h"
#include "ui/kit/kit_style.h"
#include "ui/kit/menus.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

using text_table::Cell;
using text_table::Table;

const char* const kRecognizedTableContext = "TextRecognitionWindow";

QString tr_table(const char* text)
{
    return tr(text, kRecognizedTableContext);
}

// Compares positions and spans but not texts. The cells are compared in list order, so equal cells
// listed differently count as a change, which costs no more than a refill.
bool same_structure(const Table& a, const Table& b)
{
    if (a.rows != b.rows || a.cols != b.cols || a.cells.size() != b.cells.size())
        return false;
    for (qsizetype i = 0; i < a.cells.size(); ++i) {
        const Cell& x = a.cells[i];
        const Cell& y = b.cells[i];
        if (x.row != y.row || x.col != y.col || x.row_span != y.row_span || x.col_span != y.col_span)
            return false;
    }
    return true;
}

// Bounds include their last row and column. A cell at row 1 with a row_span of 2 covers rows 1 and
// 2, so it meets bounds that begin at row 2.
bool intersects(const Cell& cell, const RecognizedTableView::Bounds& b)
{
    return cell.row <= b.bottom && cell.row + cell.row_span - 1 >= b.top && cell.col <= b.right &&
           cell.col + cell.col_span - 1 >= b.left;
}

QString header_background(const UIThemeTokens& t)
{
    if (t.mode == 2)
        return t.window_background;
    // HexRgb carries no alpha, so the divider colour is mixed with the window background before it
    // is named.
    const QColor c = blend_colors(parse_color(t.divider), parse_color(t.window_background));
    return c.name(QColor::HexRgb).toUpper();
}

// The average with at least two decimals and at most ten, trailing zeros beyond the column's own
// decimals dropped.
QString average_text(double average, int decimals)
{
    // An average of 2.5 in a column without decimals comes as 2.50 and is cut to 2.5; 3.00 loses
    // both zeros and then the point. With two decimals in the column 2.50 stays.
    QString text = text_table::format_number(average, std::min(std::max(decimals, 2), 10));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        while (text.size() - point - 1 > decimals && text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace

// Keeps the full table before and after the edit, so no kind of edit needs an inverse of its own.
// The view is not owned and has to outlive the command.
TableChange::TableChange(RecognizedTableView* view, Table before, Table after)
    : view_(view), before_(std::move(before)), after_(std::move(after))
{
}

void TableChange::redo()
{
    // QUndoStack::push() calls redo() at once, so this also applies a change the first time.
    view_->apply_table(after_);
}

void TableChange::undo()
{
    view_->apply_table(before_);
}

RecognizedTableView::RecognizedTableView(QWidget* parent) : QTableWidget(parent)
{
    // Comes first because apply_style() below measures through zoomed_px(), which reads the zoom.
    zoom_ = new ResultZoom(this);
    connect(zoom_, &ResultZoom::changed, this, [this] {
        apply_style();
        emit zoom_changed();
    });
    setFrameShape(QFrame::NoFrame);
    // paintEvent() draws the grid itself.
    setShowGrid(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &RecognizedTableView::record_manual_width);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(header, &QWidget::customContextMenuRequested, this,
                [this, header](const QPoint& pos) { show_header_menu(header, pos); });
    }
    setWordWrap(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(this, &QTableWidget::itemChanged, this, &RecognizedTableView::on_item_changed);
    apply_style();
}

RecognizedTableView::~RecognizedTableView()
{
    // The commands point at this view; they go before the widget does.
    undo_stack_.clear();
}

int RecognizedTableView::zoomed_px(double length) const
{
    // At a dialog scale of 1 and a zoom of 150 percent a length of 14 becomes 21. The minimum of 1
    // keeps small lengths from rounding away.
    return std::max(1, static_cast<int>(std::lround(dialog_px(length) * zoom_->percent() / 100.0)));
}

int RecognizedTableView::zoom_percent() const
{
    return zoom_->percent();
}

void RecognizedTableView::apply_style()
{
    const UIThemeTokens& t = theme_tokens();
    grid_color_ = parse_color(t.divider);
    const auto px = [this](double n) { return QString::number(zoomed_px(n)); };
    const QString header_sheet =
        QStringLiteral("QHeaderView { background: transparent; border: none; }QHeaderView::section { background: %1; "
                       "color: %2; border: none; border-right: 1px solid %3; border-bottom: 1px solid %3; padding: 0 "
                       "%4px; font: %5px %6; }QHeaderView::section:checked { background: %7; color: %8; "
                       "}QTableCornerButton::section { background: %1; border: none; border-right: 1px solid %3; "
                       "border-bottom: 1px solid %3; }")
            .arg(header_background(t), t.text_secondary, t.divider, px(6), px(12), ui_font_family_css, t.accent_fill,
                 t.text_on_accent);
    // %10 is replaced before %1, which would otherwise match its first two characters and leave a
    // stray 0 behind.
    const QString table_sheet =
        QStringLiteral("QTableWidget { background: transparent; color: %1; font: %3px %4; border: none; outline: 0; "
                       "selection-background-color: %5; selection-color: %1; }QTableWidget::item { padding: 0 %6px; "
                       "border: none; }QTableWidget::item:selected { background: %5; color: %1; }QTableWidget "
                       "QLineEdit { background: %7; color: %1; border: 1px solid %8; padding: 0 %9px; "
                       "selection-background-color: %8; selection-color: %10; }")
            .replace(QLatin1String("%10"), t.text_on_accent)
            .replace(QLatin1String("%1"), t.text_primary)
            .replace(QLatin1String("%3"), px(14))
            .replace(QLatin1String("%4"), ui_font_family_css)
            .replace(QLatin1String("%5"), t.accent_subtle)
            .replace(QLatin1String("%6"), px(8))
            .replace(QLatin1String("%7"), t.control_fill)
            .replace(QLatin1String("%8"), t.accent)
            .replace(QLatin1String("%9"), px(6));
    setStyleSheet(table_sheet + header_sheet + scroll_bar_style_sheet());
    horizontalHeader()->setMinimumHeight(zoomed_px(26));
    verticalHeader()->setMinimumWidth(zoomed_px(36));
    if (!table_.cells.isEmpty()) {
        // text_width() measures with font(), which takes on the font of the new sheet only once
        // the widget is polished.
        ensurePolished();
        compute_natural_widths();
    }
}

void RecognizedTableView::set_table(const Table& table, bool undoable)
{
    if (undoable) {
        // Keeps the history, so the replacement becomes one more step that can be undone.
        push_change(table);
        return;
    }
    // History and dragged widths belong to the previous table. They go before apply_table(), so
    // that a refill does not fit the columns to old widths.
    undo_stack_.clear();
    manual_widths_.clear();
    apply_table(table);
}

void RecognizedTableView::apply_table(const Table& table)
{
    // setText() and setItem() emit itemChanged, which on_item_changed() would otherwise record as
    // typing.
    populating_ = true;
    // Must be worked out before table_ is overwritten. With the same structure only the texts
    // change, which keeps the items, the selection and the column widths; anything else rebuilds
    // the widget.
    const bool unchanged = same_structure(table_, table) && rowCount() == table.rows && columnCount() == table.cols;
    table_ = table;
    if (unchanged) {
        for (const Cell& cell : table_.cells) {
            QTableWidgetItem* it = item(cell.row, cell.col);
            if (it && it->text() != cell.text)
                it->setText(cell.text);
        }
    } else {
        fill_from_table();
    }
    populating_ = false;
    emit table_changed();
}

void RecognizedTableView::fill_from_table()
{
    // clear() removes items and header labels but leaves the spans, which would then lie over the
    // new cells.
    clearSpans();
    clear();
    setRowCount(table_.rows);
    setColumnCount(table_.cols);
    QStringList letters, numbers;
    for (int c = 0; c < table_.cols; ++c)
        letters << text_table::column_letters(c);
    for (int r = 0; r < table_.rows; ++r)
        numbers << QString::number(r + 1);
    setHorizontalHeaderLabels(letters);
    setVerticalHeaderLabels(numbers);
    for (const Cell& cell : table_.cells) {
        auto* it = new QTableWidgetItem(cell.text);
        const bool spanned = cell.row_span > 1 || cell.col_span > 1;
        it->setTextAlignment(spanned ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        // The widget takes ownership of the item. One is made only at a cell's top left position,
        // so item() can return null for the other positions under a span.
        setItem(cell.row, cell.col, it);
        if (spanned)
            setSpan(cell.row, cell.col, cell.row_span, cell.col_span);
    }
    ensurePolished();
    compute_natural_widths();
}

int RecognizedTableView::text_width(const QString& text) const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // A cell may hold several lines; the widest one decides.
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

void RecognizedTableView::compute_natural_widths()
{
    // First pass: a cell in a single column asks for its text plus padding, held between the
    // minimum and the cap. Longer text wraps.
    const int pad = zoomed_px(28), cap = zoomed_px(320), minimum = zoomed_px(48);
    QList<int> widths(table_.cols, minimum);
    for (const Cell& cell : table_.cells)
        if (cell.col_span == 1 && cell.col < widths.size())
            widths[cell.col] = std::max(widths[cell.col], std::min(text_width(cell.text) + pad, cap));
    // Second pass: a merged cell widens its columns only when together they are too narrow.
    for (const Cell& cell : table_.cells) {
        if (cell.col_span <= 1)
            continue;
        const int need = std::min(text_width(cell.text) + pad, cell.col_span * cap);
        int sum = 0;
        for (int c = cell.col; c < cell.col + cell.col_span && c < widths.size(); ++c)
            sum += widths[c];
        if (sum >= need)
            continue;
        // Rounded up so that the columns are never short. At scale 1, a 150 px text over two
        // columns of 48 needs 178 and lacks 82, so each gets (82 + 1) / 2 = 41 and ends at 89.
        const int add = (need - sum + cell.col_span - 1) / cell.col_span;
        for (int c = cell.col; c < cell.col + cell.col_span && c < widths.size(); ++c)
            widths[c] += add;
    }
    natural_widths_ = widths;
    // A different column count makes the stored indices meaningless, so dragged widths start over;
    // 0 stands for an automatic column.
    if (manual_widths_.size() != widths.size())
        manual_widths_ = QList<double>(widths.size(), 0.0);
    fit_columns();
}

int RecognizedTableView::sizeHintForColumn(int column) const
{
    // Qt asks for this when a header border is double-clicked. The cap is left out here, so that
    // gesture can show the full text; merged cells are skipped because their text belongs to no
    // single column.
    int hint = zoomed_px(48);
    for (const Cell& cell : table_.cells)
        if (cell.col_span == 1 && cell.col == column)
            hint = std::max(hint, text_width(cell.text) + zoomed_px(28));
    return hint;
}

int RecognizedTableView::natural_width() const
{
    // Dragged widths and the spare room shared out by fit_columns() are not part of this sum.
    int sum = 0;
    for (int w : natural_widths_)
        sum += w;
    return sum;
}

void RecognizedTableView::fit_columns()
{
    // Setting widths and heights can signal a resize or change the viewport and lead back here,
    // which fitting_ cuts off. The counts differ while fill_from_table() has set the new columns
    // but not yet measured them.
    if (fitting_ || columnCount() != natural_widths_.size())
        return;
    fitting_ = true;
    const double f = zoom_->percent() / 100.0;
    QList<int> widths(natural_widths_.size());
    int total = 0, automatic_sum = 0, last_automatic = -1;
    for (int i = 0; i < widths.size(); ++i) {
        const bool manual = i < manual_widths_.size() && manual_widths_[i] > 0;
        // Dragged widths are stored for 100 percent and scaled here; natural widths were already
        // measured at the current zoom.
        widths[i] = manual ? static_cast<int>(std::lround(f * manual_widths_[i])) : natural_widths_[i];
        total += widths[i];
        if (!manual) {
            automatic_sum += natural_widths_[i];
            last_automatic = i;
        }
    }
    // Spare room goes to automatic columns only. When all are dragged the sum is 0, which leaves
    // extra at 0 and skips the division below.
    const int extra = automatic_sum > 0 ? std::max(0, viewport()->width() - total) : 0;
    int left = extra;
    for (int i = 0; i < widths.size() && extra > 0; ++i) {
        const bool manual = i < manual_widths_.size() && manual_widths_[i] > 0;
        if (manual)
            continue;
        // Shares follow the natural widths, and the last automatic column takes the rounding
        // remainder. Columns of 100 and 200 in a viewport of 400 have 100 to share: the first gets
        // 33, the second 67. The product is formed in 64 bits so that it cannot overflow.
        const int share =
            i == last_automatic ? left : static_cast<int>(qint64(extra) * natural_widths_[i] / automatic_sum);
        widths[i] += share;
        left -= share;
    }
    for (int i = 0; i < widths.size(); ++i)
        setColumnWidth(i, widths[i]);
    // Comes after the widths, because wrapped text takes its height from the column width.
    resizeRowsToContents();
    const int min_height = zoomed_px(30);
    for (int r = 0; r < rowCount(); ++r)
        if (rowHeight(r) < min_height)
            setRowHeight(r, min_height);
    fitting_ = false;
}

void RecognizedTableView::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fit_columns();
}

void RecognizedTableView::record_manual_width(int section, int, int new_size)
{
    // Setting widths in code raises the same signal as a drag; the two flags let only the latter
    // through.
    if (populating_ || fitting_ || section < 0 || section >= manual_widths_.size())
        return;
    // Stored as if at 100 percent: 150 px dragged at a zoom of 150 becomes 100, so the column
    // follows later zoom changes.
    manual_widths_[section] = new_size / (zoom_->percent() / 100.0);
    fit_columns();
}

void RecognizedTableView::paintEvent(QPaintEvent* event)
{
    // The cells are painted first so that their backgrounds do not cover the grid lines.
    QTableWidget::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(grid_color_, 1));
    const int last_x = viewport()->width() - 1;
    const int last_y = viewport()->height() - 1;
    for (const Cell& cell : table_.cells) {
        // For a merged cell this is the rectangle of the whole span, so no line runs through it.
        const QRect r = visualRect(model()->index(cell.row, cell.col));
        if (!r.isValid() || !r.intersects(event->rect()))
            continue;
        // The last column's right line is left out where it would fall on the viewport's edge, as
        // is a bottom line on the lower edge. The right line stops one pixel short because the
        // bottom line covers the corner.
        const bool last_column = cell.col + cell.col_span >= table_.cols;
        if (!(last_column && r.right() == last_x))
            painter.drawLine(r.right(), r.top(), r.right(), r.bottom() - 1);
        if (r.bottom() != last_y)
            painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
}

RecognizedTableView::Bounds RecognizedTableView::selection_bounds() const
{
    Bounds b;
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    if (!ranges.isEmpty()) {
        // Separate ranges are joined into one enclosing box: cells at row 0, column 0 and row 2,
        // column 2 give three rows by three columns.
        b = {ranges[0].topRow(), ranges[0].leftColumn(), ranges[0].bottomRow(), ranges[0].rightColumn()};
        for (const QTableWidgetSelectionRange& r : ranges) {
            b.top = std::min(b.top, r.topRow());
            b.left = std::min(b.left, r.leftColumn());
            b.bottom = std::max(b.bottom, r.bottomRow());
            b.right = std::max(b.right, r.rightColumn());
        }
    } else if (currentRow() >= 0 && currentColumn() >= 0) {
        // Without a selection the current cell counts as one, so copy and paste still have a
        // target.
        b = {currentRow(), currentColumn(), currentRow(), currentColumn()};
    } else {
        return b;
    }
    // The box grows until it cuts through no merged cell, and taking one in may touch the next.
    // With rows 0 to 1 of column 0 selected, a cell over columns 0 to 1 in row 0 adds column 1,
    // and a cell there over rows 1 to 2 then adds row 2. Bounds only ever widen, so the loop ends.
    for (bool grew = true; grew;) {
        grew = false;
        for (const Cell& cell : table_.cells) {
            if (!intersects(cell, b))
                continue;
            const Bounds wider{std::min(b.top, cell.row), std::min(b.left, cell.col),
                               std::max(b.bottom, cell.row + cell.row_span - 1),
                               std::max(b.right, cell.col + cell.col_span - 1)};
            if (wider.top != b.top || wider.left != b.left || wider.bottom != b.bottom || wider.right != b.right) {
                b = wider;
                grew = true;
            }
        }
    }
    return b;
}

void RecognizedTableView::copy_selection()
{
    const Bounds b = selection_bounds();
    if (b.empty())
        return;
    const Table part = table_.sub_table(b.top, b.left, b.bottom, b.right);
    if (!part.cells.isEmpty())
        text_table::copy_table_to_clipboard(part);
}

void RecognizedTableView::push_change(const Table& after)
{
    // An edit that changes nothing leaves no step in the history.
    if (after == table_)
        return;
    // The stack owns the command and runs it at once, so table_ and the widget already show the
    // new state when this returns.
    undo_stack_.push(new TableChange(this, table_, after));
}

void RecognizedTableView::clear_selected_cells()
{
    // All cells are emptied in one copy, which makes a single undo step.
    Table next = table_;
    for (const QTableWidgetItem* it : selectedItems())
        next = next.set_cell_text(it->row(), it->column(), QString());
    push_change(next);
}

void RecognizedTableView::cut()
{
    // Has to come first, while the cells still have their text.
    copy_selection();
    clear_selected_cells();
}

void RecognizedTableView::paste()
{
    const Bounds b = selection_bounds();
    const QList<QStringList> rows = text_table::parse_tab_separated(QApplication::clipboard()->text());
    if (b.empty() || rows.isEmpty())
        return;
    const QList<QTableWidgetItem*> selected = selectedItems();
    // A single copied value fills every selected cell; anything else is pasted as a block from the
    // top left corner of the bounds.
    if (rows.size() == 1 && rows[0].size() == 1 && selected.size() > 1) {
        Table next = table_;
        for (const QTableWidgetItem* it : selected)
            next = next.set_cell_text(it->row(), it->column(), rows[0][0]);
        push_change(next);
        return;
    }
    push_change(table_.pasted(b.top, b.left, rows));
}

void RecognizedTableView::on_item_changed(QTableWidgetItem* changed)
{
    if (populating_ || !changed)
        return;
    // Built now, while the item is known to exist; the delayed call holds the table by value and
    // never touches the item.
    const Table next = table_.set_cell_text(changed->row(), changed->column(), changed->text());
    // After the item's notification has returned: applying a table may replace the items.
    QTimer::singleShot(0, this, [this, next] { push_change(next); });
}

void RecognizedTableView::keyPressEvent(QKeyEvent* event)
{
    // While a cell editor is open, keys such as Delete or Copy belong to its text and not to whole
    // cells.
    if (state() == QAbstractItemView::EditingState) {
        QTableWidget::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy))
        copy_selection();
    else if (event->matches(QKeySequence::Cut))
        cut();
    else if (event->matches(QKeySequence::Paste))
        paste();
    else if (event->matches(QKeySequence::Undo))
        undo_stack_.undo();
    else if (event->matches(QKeySequence::Redo))
        undo_stack_.redo();
    else if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete)
        clear_selected_cells();
    else {
        QTableWidget::keyPressEvent(event);
        return;
    }
    // Keeps a handled key from travelling on to the parent widget.
    event->accept();
}

void RecognizedTableView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // A right click inside the selection keeps it; one on another cell moves the selection there,
    // so the menu acts on what was clicked.
    if (index.isValid() && !selectionModel()->isSelected(index))
        setCurrentIndex(index);
    show_menu(event->globalPos());
}

void RecognizedTableView::show_header_menu(QHeaderView* header, const QPoint& pos)
{
    const bool horizontal = header->orientation() == Qt::Horizontal;
    const int section = header->logicalIndexAt(horizontal ? pos.x() : pos.y());
    // Past the last section the index is -1, and the menu opens on the selection as it stands.
    if (section >= 0) {
        QItemSelectionModel* selection = selectionModel();
        const bool whole = horizontal ? selection->isColumnSelected(section, QModelIndex())
                                      : selection->isRowSelected(section, QModelIndex());
        // A section that is already selected as a whole is left alone, so a selection of several
        // columns or rows survives the click.
        if (!whole) {
            if (horizontal)
                selectColumn(section);
            else
                selectRow(section);
        }
    }
    show_menu(header->viewport()->mapToGlobal(pos));
}

void RecognizedTableView::show_menu(const QPoint& global_pos)
{
    QMenu menu(this);
    style_menu(&menu, theme_tokens());
    // Taken once and captured by value: an action that rebuilds the widget can lose the selection,
    // yet still needs the old bounds to place the current cell.
    const Bounds b = selection_bounds();
    const bool s = !b.empty();
    const auto add = [&menu](const QString& label, bool enabled, auto action,
                             QKeySequence::StandardKey key = QKeySequence::UnknownKey) {
        QAction* entry = menu.addAction(label);
        entry->setEnabled(enabled);
        if (key != QKeySequence::UnknownKey)
            entry->setShortcut(key);
        QObject::connect(entry, &QAction::triggered, &menu, action);
        return entry;
    };
    // Both are -1 when no cell is current.
    const int current_row = std::max(currentRow(), 0);
    const int current_col = std::max(currentColumn(), 0);
    add(
        tr_table("Copy selected cells"), s, [this] { copy_selection(); }, QKeySequence::Copy);
    add(
        tr_table("Cut"), s, [this] { cut(); }, QKeySequence::Cut);
    add(
        tr_table("Paste"), s && !QApplication::clipboard()->text().isEmpty(), [this] { paste(); }, QKeySequence::Paste);
    menu.addSeparator();
    add(tr_table("Insert row above"), s, [this, b, current_col] {
        push_change(table_.insert_row(b.top));
        // The new row exists by now, because push_change() applies the table before it returns.
        setCurrentCell(b.top, current_col);
    });
    add(tr_table("Insert row below"), s, [this, b, current_col] {
        push_change(table_.insert_row(b.bottom + 1));
        setCurrentCell(b.bottom + 1, current_col);
    });
    add(tr_table("Insert column left"), s, [this, b, current_row] {
        push_change(table_.insert_column(b.left));
        setCurrentCell(current_row, b.left);
    });
    add(tr_table("Insert column right"), s, [this, b, current_row] {
        push_change(table_.insert_column(b.right + 1));
        setCurrentCell(current_row, b.right + 1);
    });
    // At least one row has to remain: with all three rows of three selected, 3 < 3 is false and
    // the entry is disabled.
    add(tr_table("Delete row"), s && b.bottom - b.top + 1 < table_.rows, [this, b] {
        Table next = table_;
        // From the bottom up, so that a removal does not shift the rows still to go.
        for (int r = b.bottom; r >= b.top; --r)
            next = next.remove_row(r);
        push_change(next);
    });
    add(tr_table("Delete column"), s && b.right - b.left + 1 < table_.cols, [this, b] {
        Table next = table_;
        for (int c = b.right; c >= b.left; --c)
            next = next.remove_column(c);
        push_change(next);
    });
    menu.addSeparator();
    add(tr_table("Merge cells"), s && table_.is_valid_merge_range(b.top, b.left, b.bottom, b.right), [this, b] {
        push_change(table_.merged(b.top, b.left, b.bottom, b.right));
        setCurrentCell(b.top, b.left);
    });
    // Tries the split on a copy and offers it only when the result differs from the current table.
    add(tr_table("Split cells"), s && !(table_.split(b.top, b.left, b.bottom, b.right) == table_),
        [this, b] { push_change(table_.split(b.top, b.left, b.bottom, b.right)); });
    menu.addSeparator();
    add(
        tr_table("Undo"), undo_stack_.canUndo(), [this] { undo_stack_.undo(); }, QKeySequence::Undo);
    add(
        tr_table("Redo"), undo_stack_.canRedo(), [this] { undo_stack_.redo(); }, QKeySequence::Redo);
    menu.addSeparator();
    QAction* headers = add(tr_table("Show row and column headers"), true, [this](bool checked) {
        set_headers_visible(checked);
        // Emitted here and not in set_headers_visible(), so setting the headers from code is not
        // reported as the user's choice.
        emit headers_visibility_chosen(checked);
    });
    headers->setCheckable(true);
    // setChecked() does not raise triggered, so showing the present state does not run the action.
    headers->setChecked(headers_visible());
    menu.exec(global_pos);
}

void RecognizedTableView::set_headers_visible(bool visible)
{
    horizontalHeader()->setVisible(visible);
    verticalHeader()->setVisible(visible);
}

bool RecognizedTableView::headers_visible() const
{
    // isVisible() would also be false while the view itself is not shown; isHidden() tells only
    // whether the header was hidden.
    return !horizontalHeader()->isHidden();
}

QString RecognizedTableView::selection_summary() const
{
    const QList<QTableWidgetItem*> selected = selectedItems();
    if (selected.size() <= 1)
        return {};
    QStringList texts;
    for (const QTableWidgetItem* it : selected)
        texts << it->text();
    const text_table::NumberStats stats = text_table::number_stats(texts);
    // A sum over fewer than two counted values says nothing, so the summary stays empty.
    if (stats.count <= 1)
        return {};
    const QString suffix = stats.all_percent ? QStringLiteral("%") : QString();
    QStringList parts;
    const auto part = [](const char* templ, const QString& value) {
        // Qualified because inside this class a plain tr() would find QObject::tr() first.
        return velqa::tr(templ, kRecognizedTableContext).replace(QLatin1String("%1"), value);
    };
    // Without a numeric cell the average would divide by zero, so only the count is shown.
    if (stats.numeric > 0)
        parts << part(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Average: %1"),
                      average_text(stats.sum / stats.numeric, stats.decimals) + suffix);
    parts << part(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Count: %1"), QString::number(stats.count));
    if (stats.numeric > 0)
        parts << part(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Sum: %1"),
                      text_table::format_number(stats.sum, stats.decimals) + suffix);
    return parts.join(QStringLiteral("   "));
}

QList<QRectF> RecognizedTableView::selected_cell_boxes() const
{
    // Asks for a real selection, since selection_bounds() would fall back to the current cell.
    if (selectedRanges().isEmpty())
        return {};
    const Bounds b = selection_bounds();
    QList<QRectF> boxes;
    // Testing the top left position is enough, because the bounds were widened to hold whole
    // merged cells.
    for (const Cell& cell : table_.cells)
        if (cell.row >= b.top && cell.row <= b.bottom && cell.col >= b.left && cell.col <= b.right)
            boxes += cell.boxes;
    return boxes;
}

} // namespace velqa
