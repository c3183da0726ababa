#include "pin/pin_text_content.h"

#include "pin/rich_text_tidy.h"
#include "ui/i18n.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velqa {

namespace {

const QChar LINE_SEPARATOR(0x2028);
const QChar OBJECT_REPLACEMENT(0xFFFC);
// The blank line and the note under a cut page's last line, with room to spare.
constexpr int CUT_NOTE_ROOM = 6 * TEXT_PAGE_FONT_PIXELS;

// One laid-out line: its characters, their edges and where it lies in its block.
struct PageLine {
    QString text;
    QList<std::pair<double, double>> edges;
    int block_number = 0;
    int first = 0;
    int end = 0;
    double top = 0;
    double bottom = 0;
};

void collect_block_lines(const QTextBlock& block, const QRectF& bounds, QList<PageLine>& lines)
{
    const QTextLayout* layout = block.layout();
    const QString text = block.text();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        PageLine page_line;
        page_line.block_number = block.blockNumber();
        page_line.top = bounds.top() + line.y();
        page_line.bottom = page_line.top + line.height();
        const int stop = std::min<int>(line.textStart() + line.textLength(), int(text.size()));
        bool first = true;
        for (int pos = line.textStart(); pos < stop;) {
            const int length = text.at(pos).isHighSurrogate() && pos + 1 < stop ? 2 : 1;
            const QChar c = text.at(pos);
            if (c != LINE_SEPARATOR && c != OBJECT_REPLACEMENT) {
                const double a = line.cursorToX(pos) + bounds.left();
                const double b = line.cursorToX(pos + length) + bounds.left();
                page_line.text += text.mid(pos, length);
                page_line.edges.append({std::min(a, b), std::max(a, b)});
                if (first)
                    page_line.first = pos;
                first = false;
                page_line.end = pos + length;
            }
            pos += length;
        }
        if (!page_line.edges.isEmpty())
            lines.append(page_line);
    }
}

OcrLine to_ocr_line(const PageLine& line)
{
    double min_x = std::numeric_limits<double>::max();
    double max_x = std::numeric_limits<double>::lowest();
    for (const auto& [left, right] : line.edges) {
        min_x = std::min(min_x, left);
        max_x = std::max(max_x, right);
    }
    OcrLine out;
    out.polygon = {QPointF(min_x, line.top), QPointF(max_x, line.top), QPointF(max_x, line.bottom),
                   QPointF(min_x, line.bottom)};
    out.text = line.text;
    out.score = 1.0;
    const double span = std::max(max_x - min_x, 1.0);
    for (const auto& [left, right] : line.edges) {
        const auto l = float((left - min_x) / span);
        const auto r = float((right - min_x) / span);
        out.chars.append({l, (l + r) / 2, r});
    }
    return out;
}

// The table cell holding a block, or none.
std::optional<std::pair<QTextTable*, QTextTableCell>> block_cell(const QTextDocument& document, int block_number)
{
    const QTextBlock block = document.findBlockByNumber(block_number);
    QTextCursor cursor(block);
    QTextTable* table = cursor.currentTable();
    if (!table)
        return std::nullopt;
    return std::make_pair(table, table->cellAt(block.position()));
}

QString line_separator(const QTextDocument& document, const PageLine& a, const PageLine& b)
{
    if (a.block_number == b.block_number) {
        QString between = document.findBlockByNumber(a.block_number).text().mid(a.end, b.first - a.end);
        between.replace(LINE_SEPARATOR, QLatin1Char('\n'));
        between.remove(OBJECT_REPLACEMENT);
        return between;
    }
    const auto cell_a = block_cell(document, a.block_number);
    const auto cell_b = block_cell(document, b.block_number);
    if (cell_a && cell_b && cell_a->first == cell_b->first && cell_a->second.row() == cell_b->second.row() &&
        cell_a->second.column() != cell_b->second.column())
        return QStringLiteral("\t");
    return QString(std::max(1, b.block_number - a.block_number), QLatin1Char('\n'));
}

// At most limit UTF-16 units of text, never half a surrogate pair.
QString text_beginning(const QString& text, qsizetype limit)
{
    qsizetype end = std::min(limit, text.size());
    if (end > 0 && end < text.size() && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end);
}

QByteArray text_digest(const QString& text)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(text.utf16()), text.size() * qsizetype(sizeof(char16_t)));
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1);
}

// Lays the document out at its natural width, at most the page's text width; returns that width.
int lay_out_page_text(QTextDocument& document)
{
    document.setTextWidth(-1);
    const int width = std::min(TEXT_PAGE_MAX_WIDTH, int(std::ceil(document.idealWidth())));
    document.setTextWidth(width);
    return width;
}

// The position where the first line reaching below max_height begins; none when all lines fit.
std::optional<int> first_position_below(const QTextDocument& document, int max_height)
{
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QRectF bounds = layout->blockBoundingRect(block);
        if (bounds.bottom() <= max_height)
            continue;
        const QTextLayout* lines = block.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            if (bounds.top() + line.y() + line.height() > max_height)
                return block.position() + line.textStart();
        }
        return block.position();
    }
    return std::nullopt;
}

// Removes everything from position on and ends the page with the note after a blank line, as a
// cut text file ends. A table the cut falls into goes whole: half a table reads as a broken one.
void cut_document(QTextDocument& document, int position, const QString& note)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    for (QTextTable* table = cursor.currentTable(); table; table = cursor.currentTable()) {
        const int before = table->firstPosition() - 1;
        if (before < 0 || before >= cursor.position())
            break;
        cursor.setPosition(before);
    }
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    if (!cursor.block().text().isEmpty())
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(note, QTextCharFormat());
}

} // namespace

bool set_text_document_content(QTextDocument& document, const QString& plain, const QString& rich)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(TEXT_PAGE_FONT_PIXELS);
    document.setDefaultFont(font);
    // The page draws its own margin.
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    if (!rich.isEmpty()) {
        document.setDefaultStyleSheet(
            QStringLiteral("code, pre, tt, kbd, samp { font-family: Consolas, 'Courier New', monospace; }"));
        document.setHtml(rich);
        tidy_rich_text(document);
        if (!document.toPlainText().trimmed().isEmpty())
            return true;
    }
    document.setPlainText(plain);
    return false;
}

PinTextContent::PinTextContent(const QString& plain, const QString& rich, bool want_rich, const QString& cut_note)
    : plain_text(plain), rich_text(rich), document(std::make_unique<QTextDocument>())
{
    // Laying out and painting megabytes of text would only make a page nobody can read; the text
    // is cut before any layout, and its formatting goes with it, as HTML cannot be cut safely.
    const bool too_long = plain.size() > TEXT_PIN_MAX_CHARS;
    if (too_long) {
        plain_text = text_beginning(plain, TEXT_PIN_MAX_CHARS);
        rich_text.clear();
    }
    if (!rich_text.isEmpty() && !want_rich) {
        QTextDocument scratch;
        if (!set_text_document_content(scratch, plain_text, rich_text))
            rich_text.clear();
    }
    is_rich = set_text_document_content(*document, plain_text, want_rich ? rich_text : QString());
    if (want_rich && !is_rich)
        rich_text.clear();
    if (plain_text.isEmpty() && is_rich)
        plain_text = document->toPlainText();

    int width = lay_out_page_text(*document);
    if (too_long || document->size().height() > TEXT_PAGE_MAX_HEIGHT) {
        // The lines kept leave the note its room, so that the page built again from what it
        // holds, as the formatting switch does, fits whole and stays as it is.
        const std::optional<int> below = first_position_below(*document, TEXT_PAGE_MAX_HEIGHT - CUT_NOTE_ROOM);
        cut_document(*document, below.value_or(document->characterCount() - 1), cut_note);
        width = lay_out_page_text(*document);
        // The pin holds what it shows: copies, page renders and relay-outs all start from it.
        if (is_rich) {
            rich_text = document->toHtml();
            plain_text = document->toPlainText();
        } else {
            plain_text = document->toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        }
        cut_from_length = plain.size();
        cut_from_digest = text_digest(plain);
    }
    const int height = int(std::ceil(document->size().height()));
    page_size = QSize(width + 2 * TEXT_PAGE_MARGIN, height + 2 * TEXT_PAGE_MARGIN);
    text_layout = build_text_pin_layout(*document);
    page_image = render_text_page(*document, page_size, page_size, 1.0);

    source = std::make_shared<Source>();
    source->plain_text = plain_text;
    source->html = is_rich ? rich_text : QString();
    source->text_width = width;
    source->page_size = page_size;
}

PinTextContent::~PinTextContent()
{
    // Queued page renders of this content see the counter move and skip their work.
    if (source)
        ++source->render_request;
}

QImage PinTextContent::render_page(QSize target, double scale) const
{
    return render_text_page(*document, page_size, target, scale);
}

QString PinTextContent::html() const
{
    return is_rich ? document->toHtml() : QString();
}

bool PinTextContent::made_from(const QString& text) const
{
    if (text == plain_text)
        return true;
    return text.size() == cut_from_length && text_digest(text) == cut_from_digest;
}

QString text_pin_cut_note()
{
    return tr("[Only the beginning of the text is shown]", "PinWindow");
}

OcrTextLayout build_text_pin_layout(const QTextDocument& document)
{
    QList<PageLine> lines;
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!block.layout())
            continue;
        const QRectF bounds = layout->blockBoundingRect(block).translated(TEXT_PAGE_MARGIN, TEXT_PAGE_MARGIN);
        collect_block_lines(block, bounds, lines);
    }
    OcrResult page;
    page.code = OcrResult::CODE_OK;
    for (const PageLine& line : lines)
        page.lines.append(to_ocr_line(line));
    OcrTextLayout result = build_ocr_text_layout(page, QTransform());
    // A line without width gives no block; the joins then no longer pair with the blocks, and
    // the lines are joined by their position instead.
    std::vector<QString> separators;
    for (qsizetype i = 1; i < lines.size(); ++i)
        separators.push_back(line_separator(document, lines[i - 1], lines[i]));
    if (result.blocks.size() == size_t(lines.size()))
        result.set_separators(std::move(separators));
    return result;
}

QImage render_text_page(const QTextDocument& document, QSize page, QSize target, double scale)
{
    const int width = std::max(1, int(std::lround(target.width() * scale)));
    const int height = std::max(1, int(std::lround(target.height() * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The page fills the image's width. Scaled by the painter itself: an image's device
        // pixel ratio below 1 is not applied when painting, which drew a page shown smaller
        // than its size at full size, cut off.
        QPainter painter(&image);
        const double fill = width / double(std::max(1, page.width()));
        painter.scale(fill, fill);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.translate(TEXT_PAGE_MARGIN, TEXT_PAGE_MARGIN);
        QAbstractTextDocumentLayout::PaintContext context;
        context.cursorPosition = -1;
        context.palette.setColor(QPalette::Text, TEXT_PAGE_INK);
        document.documentLayout()->draw(&painter, context);
    }
    image.setDevicePixelRatio(scale);
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

} // namespace velqa
