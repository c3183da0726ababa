// The text recognition window's source map (where each character of the edited text was
// recognised) and the highlights it gives on the image, with the exclusive selections of the
// text, the table and the image.
#include "recognition/original_image_view.h"
#include "recognition/recognized_table_view.h"
#include "recognition/text_recognition_window.h"
#include "ui/kit/text_edit.h"

#include <QHash>
#include <QStackedWidget>

#include <algorithm>

namespace velqa {

// Keeps source_map_ at one entry per character of the document. Removing 2 and adding 3 characters
// at position 5 drops entries 5 and 6 and puts three {-1, -1} entries there, meaning no place in
// the image.
void TextRecognitionWindow::track_edit(int position, int removed, int added)
{
    if (updating_text_)
        return;
    const qsizetype p = std::clamp<qsizetype>(position, 0, source_map_.size());
    source_map_.remove(p, std::min<qsizetype>(removed, source_map_.size() - p));
    source_map_.insert(p, added, OcrCharSource{-1, -1});
    // characterCount() includes the final paragraph separator, which the map has no entry for.
    // Trimming or padding at the end then restores equal lengths when the reported counts did not
    // fit the map.
    const qsizetype n = editor_->document()->characterCount() - 1;
    if (source_map_.size() > n)
        source_map_.resize(n);
    while (source_map_.size() < n)
        source_map_.append(OcrCharSource{-1, -1});
}

// Stores the sources under the number of undo steps, so that an undo or redo back to a known text
// regains the places track_edit had to replace with {-1, -1}.
void TextRecognitionWindow::remember_text_state()
{
    if (updating_text_)
        return;
    const int k = editor_->document()->availableUndoSteps();
    const QString text = editor_->toPlainText();
    // The step count alone is not enough: undoing from 3 to 2 and typing something else reaches 3
    // again with another text, which then overwrites the old snapshot.
    if (const auto found = snapshots_.find(k); found != snapshots_.end() && found->second.text == text) {
        source_map_ = expand_sources(found->second.sources);
        update_highlight();
        return;
    }
    snapshots_[k] = TextSnapshot{text, compress_sources(source_map_)};
    while (snapshots_.size() > MAX_SNAPSHOTS)
        snapshots_.erase(snapshots_.begin());
}

// Joins the selected characters into half-open runs of neighbouring char_index in one block:
// sources 3, 4, 5, 9 give the ranges 3 to 6 and 9 to 10.
QList<QPolygonF> TextRecognitionWindow::text_highlights() const
{
    const QTextCursor cursor = editor_->textCursor();
    if (!cursor.hasSelection())
        return {};
    const OcrTextLayout& layout = original_view_->text_layout();
    QHash<int, int> block_of_line;
    for (int b = 0; b < int(layout.blocks.size()); ++b)
        block_of_line.insert(layout.blocks[std::size_t(b)].line_index, b);
    QList<QPolygonF> outlines;
    int run_block = -1, run_start = 0, run_end = 0;
    const auto close_run = [&] {
        if (run_block >= 0)
            outlines << layout.range_outline(run_block, run_start, run_end);
        run_block = -1;
    };
    const int end = std::min<int>(cursor.selectionEnd(), int(source_map_.size()));
    for (int i = cursor.selectionStart(); i < end; ++i) {
        const OcrCharSource& source = source_map_[i];
        // Characters without a source, or whose line is not in the layout, are passed over without
        // closing the run, so 4, -1, 5 still gives one range.
        const auto block = block_of_line.constFind(source.line_index);
        if (source.line_index < 0 || block == block_of_line.constEnd())
            continue;
        const int c = source.char_index;
        if (*block == run_block && c == run_end) {
            ++run_end;
            continue;
        }
        if (*block == run_block && c >= run_start && c < run_end)
            continue;
        close_run();
        run_block = *block;
        run_start = c;
        run_end = c + 1;
    }
    // The loop closes a run only when another begins, so the last one is closed here.
    close_run();
    outlines.removeIf([](const QPolygonF& p) { return p.isEmpty(); });
    return outlines;
}

void TextRecognitionWindow::update_highlight()
{
    if (!original_view_ || !original_view_->isVisible())
        return;
    QList<QPolygonF> polygons;
    if (table_page_current()) {
        for (const QRectF& box : table_view_->selected_cell_boxes())
            polygons << QPolygonF(box);
    } else {
        polygons = text_highlights();
    }
    original_view_->set_highlights(polygons);
}

// Clears the image's selection only if the text or table has one. Otherwise, clearing those two in
// on_image_selection_changed could lead back here and wipe the image selection just made.
void TextRecognitionWindow::on_selection_changed()
{
    const bool selected =
        table_page_current() ? !table_view_->selectedRanges().isEmpty() : editor_->textCursor().hasSelection();
    if (original_view_ && selected)
        original_view_->clear_text_selection();
    update_highlight();
    update_status();
}

void TextRecognitionWindow::on_image_selection_changed()
{
    if (!original_view_->selected_text().isEmpty()) {
        QTextCursor cursor = editor_->textCursor();
        cursor.clearSelection();
        // textCursor() returns a copy, so the cleared cursor has to be set back to take effect.
        editor_->setTextCursor(cursor);
        table_view_->clearSelection();
    }
    update_status();
}

} // namespace velqa
