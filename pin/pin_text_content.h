#pragma once
// What a text pin shows: a text (plain, or rich HTML made readable on white) laid out as a page
// of at most 800 pixels of text width inside a 16-pixel white margin, the page rendered at
// scale 1, and the laid-out lines for selecting and copying. Built off the GUI thread by the
// text pin pool (pin/text_pin_jobs.h) and handed over complete. A huge text is cut to its
// beginning with a note, so that the page stays readable and its image bounded.

#include "recognition/ocr_text_layout.h"

#include <QByteArray>
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>

class QTextDocument;

namespace velqa {

inline constexpr int TEXT_PAGE_MAX_WIDTH = 800;
inline constexpr int TEXT_PAGE_MARGIN = 16;
inline constexpr int TEXT_PAGE_FONT_PIXELS = 16;
// Beyond this many characters a text is cut before it is laid out, and shown without its
// formatting: twice what a text file pin reads, so a file's own cut and note pass untouched.
inline constexpr int TEXT_PIN_MAX_CHARS = 131072;
// A page's text, with the note of a cut, ends here (logical pixels below the top margin): some
// 750 lines, so every text a pin is made for is whole, while a log pasted whole no longer makes a
// page image of gigabytes that, fitted to the screen, shrinks to a strip nobody reads.
inline constexpr int TEXT_PAGE_MAX_HEIGHT = 16384;

class PinTextContent {
  public:
    // Shared with the page jobs, which may outlive the content; read-only but render_request.
    struct Source {
        QString plain_text;
        QString html;
        int text_width = 0;
        QSize page_size;
        std::atomic<std::uint64_t> render_request{0};
    };

    // cut_note ends a page whose text was cut (see text_pin_cut_note).
    PinTextContent(const QString& plain, const QString& rich, bool want_rich, const QString& cut_note = {});
    ~PinTextContent();
    PinTextContent(const PinTextContent&) = delete;
    PinTextContent& operator=(const PinTextContent&) = delete;

    QImage render_page(QSize target, double scale) const;
    // The document as HTML for a rich page, else empty.
    QString html() const;
    // True when this page was made from text: the text it shows, or the text it was cut from.
    bool made_from(const QString& text) const;

    QString plain_text;
    QString rich_text;
    bool is_rich = false;
    std::unique_ptr<QTextDocument> document;
    QSize page_size;
    // The page's lines in page coordinates, with the document's joins between them.
    OcrTextLayout text_layout;
    QImage page_image;
    QPixmap page_pixmap;
    std::shared_ptr<Source> source;
    // What was given, when the page shows only its beginning: its length and digest.
    qsizetype cut_from_length = -1;
    QByteArray cut_from_digest;
};

// The note that ends a cut page, in the interface language. GUI thread.
QString text_pin_cut_note();

// Sets the page's font and wrapping and the text; true when the rich text is shown.
bool set_text_document_content(QTextDocument& document, const QString& plain, const QString& rich);
OcrTextLayout build_text_pin_layout(const QTextDocument& document);
// White page of logical size `page`, drawn to fill target x scale pixels, device pixel ratio scale.
QImage render_text_page(const QTextDocument& document, QSize page, QSize target, double scale);

} // namespace velqa
