/*
 * Strips from a rich document the images and colours that would not read on a white page.
 * tidy_rich_text clears the root frame's background, tidies nested frames and table cells, then
 * walks the blocks, judging each block over its cell and each fragment over what its block leaves
 * behind it. Frames go first because block_base takes the cell backgrounds as already tidied.
 * Fragment formats and image ranges are collected in the walk and applied after it, so the
 * document's fragments do not change under the iterator.
 */
#include "pin/content/rich_text_tidy.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velqa {

namespace {

// Backgrounds are measured against the page's ink, text colours against whatever lies behind them.
// Text is held to the looser ratio: #BBBBBB on white comes to about 1.9 and goes, #808080 to about
// 3.9 and stays.
constexpr double BACKGROUND_CONTRAST = 4.5;
constexpr double FOREGROUND_CONTRAST = 2.0;

// A background stays when the page's ink stays readable on it.
bool readable_background(const QBrush& brush, const QColor& base, QColor* composite)
{
    const std::optional<QColor> colour = composite_brush_color(brush, base);
    // A gradient or texture has no single colour to measure, so it counts as unreadable. composite
    // is written on success alone: a caller may pass its current base there and keep it when the
    // background is refused.
    if (!colour || contrast_ratio(*colour, TEXT_PAGE_INK) < BACKGROUND_CONTRAST)
        return false;
    if (composite)
        *composite = *colour;
    return true;
}

void tidy_frame_format(QTextFrame* frame)
{
    QTextFrameFormat format = frame->frameFormat();
    if (format.hasProperty(QTextFormat::BackgroundBrush) &&
        !readable_background(format.background(), TEXT_PAGE_COLOR, nullptr)) {
        format.clearBackground();
        frame->setFrameFormat(format);
    }
    auto* table = qobject_cast<QTextTable*>(frame);
    if (!table)
        return;
    for (int row = 0; row < table->rows(); ++row)
        for (int column = 0; column < table->columns(); ++column) {
            QTextTableCell cell = table->cellAt(row, column);
            // cellAt returns a merged cell for each grid place it spans; it is handled at its top
            // left place alone. A cell over columns 0 and 1 reports column 0 when met at column 1
            // and is skipped there.
            if (cell.row() != row || cell.column() != column)
                continue;
            QTextCharFormat cell_format = cell.format();
            if (cell_format.hasProperty(QTextFormat::BackgroundBrush) &&
                !readable_background(cell_format.background(), TEXT_PAGE_COLOR, nullptr)) {
                cell_format.clearBackground();
                cell.setFormat(cell_format);
            }
        }
}

void tidy_frames_below(QTextFrame* frame)
{
    for (QTextFrame* child : frame->childFrames()) {
        tidy_frame_format(child);
        tidy_frames_below(child);
    }
}

// White, or the (already tidied) background of the table cell holding the block.
QColor block_base(const QTextBlock& block)
{
    QTextCursor cursor(block);
    QTextTable* table = cursor.currentTable();
    if (!table)
        return TEXT_PAGE_COLOR;
    const QTextCharFormat cell_format = table->cellAt(block.position()).format();
    if (!cell_format.hasProperty(QTextFormat::BackgroundBrush))
        return TEXT_PAGE_COLOR;
    return composite_brush_color(cell_format.background(), TEXT_PAGE_COLOR).value_or(TEXT_PAGE_COLOR);
}

// A run of characters by document position. For images the format stays empty and the range alone
// counts.
struct FormatChange {
    int position = 0;
    int length = 0;
    QTextCharFormat format;
};

} // namespace

std::optional<QColor> composite_brush_color(const QBrush& brush, const QColor& base)
{
    if (brush.style() != Qt::SolidPattern)
        return std::nullopt;
    const QColor top = brush.color();
    const double a = top.alphaF();
    // Plain source-over blending, per channel: black at alpha 0.5 over white gives 1 * 0.5 + 0 *
    // 0.5 = 0.5, a mid grey.
    const auto mix = [a](double under, double over) { return under * (1 - a) + over * a; };
    return QColor::fromRgbF(float(mix(base.redF(), top.redF())), float(mix(base.greenF(), top.greenF())),
                            float(mix(base.blueF(), top.blueF())), 1.0f);
}

// The background is settled before the text colour, which is judged against what remains. White
// text on black: black fails against the page ink and goes, then white over a white base has ratio
// 1 and goes too, leaving the text in the default colour.
bool keep_readable_colors(QTextCharFormat& format, const QColor& base)
{
    bool changed = false;
    QColor behind = base;
    if (format.hasProperty(QTextFormat::BackgroundBrush) && !readable_background(format.background(), base, &behind)) {
        format.clearBackground();
        behind = base;
        changed = true;
    }
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const std::optional<QColor> ink = composite_brush_color(format.foreground(), behind);
        if (!ink || contrast_ratio(*ink, behind) < FOREGROUND_CONTRAST) {
            format.clearForeground();
            changed = true;
        }
    }
    return changed;
}

void tidy_rich_text(QTextDocument& document)
{
    QTextFrame* root = document.rootFrame();
    QTextFrameFormat root_format = root->frameFormat();
    root_format.clearBackground();
    root->setFrameFormat(root_format);
    tidy_frames_below(root);

    std::vector<FormatChange> changes;
    std::vector<FormatChange> images;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QColor base = block_base(block);
        QTextBlockFormat block_format = block.blockFormat();
        bool block_changed = false;
        // Lines marked as non-breakable, as in preformatted text, would run past the page's text
        // width instead of wrapping.
        if (block_format.hasProperty(QTextFormat::BlockNonBreakableLines)) {
            block_format.clearProperty(QTextFormat::BlockNonBreakableLines);
            block_changed = true;
        }
        // base is both input and output: a background that stays becomes the base for the block's
        // text, one that goes leaves the cell's or page's colour.
        if (block_format.hasProperty(QTextFormat::BackgroundBrush) &&
            !readable_background(block_format.background(), base, &base)) {
            block_format.clearBackground();
            block_changed = true;
        }
        QTextCursor cursor(block);
        if (block_changed)
            cursor.setBlockFormat(block_format);
        QTextCharFormat block_chars = block.charFormat();
        if (keep_readable_colors(block_chars, base))
            cursor.setBlockCharFormat(block_chars);

        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QTextCharFormat format = fragment.charFormat();
            if (format.objectType() == QTextFormat::ImageObject) {
                images.push_back({fragment.position(), fragment.length(), {}});
                continue;
            }
            if (keep_readable_colors(format, base))
                changes.push_back({fragment.position(), fragment.length(), format});
        }
    }
    // Formats are applied before images are removed, since a format change moves no characters and
    // the collected positions still hold.
    for (const FormatChange& change : changes) {
        QTextCursor cursor(&document);
        cursor.setPosition(change.position);
        cursor.setPosition(change.position + change.length, QTextCursor::KeepAnchor);
        // Replaces the whole format; merging could not take a cleared property away.
        cursor.setCharFormat(change.format);
    }
    // Last image first, so the earlier positions stay true: with images at 5 and 9, removing 5
    // first would move the other to 8.
    for (auto it = images.rbegin(); it != images.rend(); ++it) {
        QTextCursor cursor(&document);
        cursor.setPosition(it->position);
        cursor.setPosition(it->position + it->length, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
}

} // namespace velqa
