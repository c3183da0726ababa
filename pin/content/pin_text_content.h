#pragma once
// What a text pin shows: a text (plain, or rich HTML made readable on white) laid out whole as a
// page of at most 800 pixels of text width inside a 16-pixel white margin, the top of the page
// rendered at scale 1, and the laid-out lines for selecting and copying. Built off the GUI thread
// by the text pin pool (pin/content/text_pin_jobs.h) and handed over complete. A page of any length is
// only ever drawn for the rows a window shows, so its cost follows the window, not the text.

#include "ocr/ocr_result.h"
#include "recognition/ocr_text_layout.h"

#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QTextDocument;

namespace velqa {

inline constexpr int TEXT_PAGE_MAX_WIDTH = 800;
inline constexpr int TEXT_PAGE_MARGIN = 16;
inline constexpr int TEXT_PAGE_FONT_PIXELS = 16;
// The rows of a page drawn when it is built: the top a window shows first, as tall as a window
// over a tall screen; a window taller than that gets its rows from its first page render.
inline constexpr int TEXT_PAGE_FIRST_ROWS = 2160;
// The pixel rows of the whole page drawn at a time for an output.
inline constexpr int TEXT_PAGE_OUTPUT_BAND_PIXELS = 2048;

// The laid-out lines of a stretch of a page, in page coordinates, with the document's joins.
struct TextPageLines {
    std::vector<OcrLine> lines;
    // separators[i] joins lines[i] and lines[i + 1].
    std::vector<QString> separators;
};

// A stretch of a page drawn for a window: page rows [top, top + rows) at the window's pixel size,
// and the lines lying in them.
struct TextPageBand {
    int top = 0;
    int rows = 0;
    QImage image;
    TextPageLines lines;
};

class PinTextContent {
  public:
    // Shared with the page jobs, which may outlive the content; read-only but render_request.
    struct Source {
        QString plain_text;
        QString html;
        int text_width = 0;
        QSize page_size;
        std::atomic<std::uint64_t> render_request{0};
        // The width the page's text is laid out at.
        double layout_width = 0;
        // A rich page laid out, read (its blocks' text and places, never drawn) by the page jobs
        // and the window, one at a time, under lock; none for a plain page. It belongs to no
        // thread, so no timer of its layout runs beside them. Its lines were shaped with the fonts
        // of the thread that laid it out, which no other thread may use: the rows a job draws
        // are laid out again there.
        std::shared_ptr<QTextDocument> document;
        // A plain page is held as its text alone: where each block starts in plain_text, and the
        // block tops on the page (less the margin), with one more for the text's end. The rows
        // drawn are laid out again from them.
        std::vector<qsizetype> block_starts;
        std::vector<double> block_tops;
        mutable std::mutex lock;
    };

    // cancelled, when given, is asked between the parts of the build (a plain page's chunks of
    // lines, the rich page's steps): once it says so the build stops there and the content is
    // left cancelled, never to be shown.
    PinTextContent(const QString& plain, const QString& rich, bool want_rich,
                   const std::function<bool()>& cancelled = {});
    ~PinTextContent();
    PinTextContent(const PinTextContent&) = delete;
    PinTextContent& operator=(const PinTextContent&) = delete;

    // The whole page drawn into target x scale pixels, on the thread that built the content.
    QImage render_page(QSize target, double scale) const;
    // The page rows from top, view (logical) tall, at view x scale pixels: what a window shows
    // there. Any thread.
    QImage render_view(double top, QSize view, double scale) const;
    // The document as HTML for a rich page, else empty.
    QString html() const;

    // Gives freed heap back to the system when it goes with a large text's content: declared
    // first, it goes after every other member, and the build's blocks on the pool's threads,
    // whose heaps keep what is freed mapped, are then let go of.
    struct HeapGiveBack {
        bool large = false;
        HeapGiveBack() = default;
        HeapGiveBack(const HeapGiveBack&) = delete;
        HeapGiveBack& operator=(const HeapGiveBack&) = delete;
        ~HeapGiveBack();
    } give_back;
    QString plain_text;
    QString rich_text;
    bool is_rich = false;
    // The build stopped before it was done (see the constructor): nothing of it is shown.
    bool cancelled = false;
    // A rich page's laid-out document; none for a plain page (see Source).
    std::shared_ptr<QTextDocument> document;
    QSize page_size;
    // The lines of the first rows (all of a page no taller), in page coordinates.
    OcrTextLayout text_layout;
    // The page's first rows, TEXT_PAGE_FIRST_ROWS at most, at scale 1.
    QImage page_image;
    std::shared_ptr<Source> source;
};

// The font of a page's text.
QFont text_page_font();
// Sets the page's font and wrapping and the text; true when the rich text is shown.
bool set_text_document_content(QTextDocument& document, const QString& plain, const QString& rich);
// The lines reaching into page rows [top, bottom), found without walking the lines above them;
// the document's text starts at page row TEXT_PAGE_MARGIN + shift.
TextPageLines text_page_lines(const QTextDocument& document, double top, double bottom, double shift = 0);
// Page rows [top, top + rows) of a page drawn into target x scale pixels, with their lines when
// asked, on the calling thread: a plain page's blocks in those rows laid out again there, a rich
// page laid out whole.
TextPageBand draw_text_rows(const PinTextContent::Source& source, int top, int rows, QSize target, double scale,
                            bool with_lines);
// The selectable layout of a window over page rows from top, view_height tall: the lines reaching
// into it, moved up by top.
OcrTextLayout text_view_layout(const TextPageLines& lines, double top, double view_height);
// The page rows from top, `page` (logical) wide and tall, drawn to fill target x scale pixels,
// device pixel ratio scale. Only the blocks in those rows are drawn.
QImage render_text_page(const QTextDocument& document, QSize page, QSize target, double scale, double top = 0,
                        double shift = 0);

// The pixel size of the whole page drawn at a scale (its height at most the largest int).
QSize whole_text_page_pixels(QSize page, double scale);
// The whole page drawn at a scale into one picture, a band of TEXT_PAGE_OUTPUT_BAND_PIXELS rows at
// a time so that beside the picture only one band's blocks are laid out again (a rich page is
// laid out once); null when the picture cannot be had. On the calling thread.
QImage render_whole_text_page(const PinTextContent::Source& source, double scale);

// The first picture of a window over `view` page pixels from the page's top, made from the page's
// first rows (white below them when the window shows more).
QImage text_pin_first_image(QImage page_top, QSize view);

} // namespace velqa
