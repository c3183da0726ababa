#include "pin/content/pin_text_content.h"

#include "pin/content/rich_text_tidy.h"
#include "platform/base/process_memory.h"
#include "ui/control_sign_objects.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QPainter>
#include <QPolygonF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

namespace velqa {

namespace {

const QChar LINE_SEPARATOR(0x2028);
const QChar OBJECT_REPLACEMENT(0xFFFC);
// A text at least this long (UTF-16 units) gives the heap back when its content goes.
constexpr qsizetype GIVE_BACK_CHARS = 4 * 1024 * 1024;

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

// The block's text with each control character's sign read back as the character: its lines
// hold what the text holds, one character in each place.
QString block_text(const QTextBlock& block)
{
    QString text = block.text();
    if (!text.contains(OBJECT_REPLACEMENT))
        return text;
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (const std::optional<char16_t> c = signed_character(fragment.charFormat()))
            for (int i = fragment.position(); i < fragment.position() + fragment.length(); ++i)
                if (text.at(i - block.position()) == OBJECT_REPLACEMENT)
                    text[i - block.position()] = QChar(*c);
    }
    return text;
}

void collect_block_lines(const QTextBlock& block, const QRectF& bounds, QList<PageLine>& lines)
{
    const QTextLayout* layout = block.layout();
    const QString text = block_text(block);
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
        QString between = block_text(document.findBlockByNumber(a.block_number)).mid(a.end, b.first - a.end);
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

// Lays the document out at its natural width, at most the page's text width; returns that width.
int lay_out_page_text(QTextDocument& document)
{
    document.setTextWidth(-1);
    const int width = std::min(TEXT_PAGE_MAX_WIDTH, int(std::ceil(document.idealWidth())));
    document.setTextWidth(width);
    return width;
}

// Where a plain text's blocks start, by the rule of QTextDocument::setPlainText: a line feed, a
// carriage return (one with the line feed after it), a paragraph separator and the frame marks
// end a block.
std::vector<qsizetype> plain_block_starts(const QString& text)
{
    std::vector<qsizetype> starts{0};
    const QChar* chars = text.constData();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = chars[i].unicode();
        if (c == u'\r' && i + 1 < text.size() && chars[i + 1] == QLatin1Char('\n'))
            ++i;
        else if (c != u'\n' && c != u'\r' && c != QChar::ParagraphSeparator && c != 0xFDD0 && c != 0xFDD1)
            continue;
        starts.push_back(i + 1);
    }
    return starts;
}

// The text of block i of a plain page, without what ends it.
QStringView plain_block_text(const PinTextContent::Source& source, size_t i)
{
    const std::vector<qsizetype>& starts = source.block_starts;
    const QString& text = source.plain_text;
    const qsizetype start = starts[i];
    qsizetype end = text.size();
    if (i + 1 < starts.size()) {
        end = starts[i + 1] - 1;
        if (end > start && text.at(end) == QLatin1Char('\n') && text.at(end - 1) == QLatin1Char('\r'))
            --end;
    }
    return QStringView(text).mid(start, end - start);
}

// The blocks [first, end) of a plain page joined as a document's text.
QString plain_blocks_text(const PinTextContent::Source& source, size_t first, size_t end)
{
    QString text;
    for (size_t i = first; i < end; ++i) {
        if (i > first)
            text += QLatin1Char('\n');
        text += plain_block_text(source, i);
    }
    return text;
}

// A plain page laid out without a document of the whole text, whose layout of every block would
// hold several times the text: its blocks a few thousand at a time, each block's height kept (the
// page's rows are laid out again when drawn). Laid out at the full text width, a page none of
// whose lines wraps is already the page at its natural width, its lines starting at the left
// edge; one that wraps is wider than that width, which is then its width. A right-to-left
// paragraph, aligned to the right edge, is laid out at the page's width instead. Fills the
// source's blocks and layout width; returns the text width and the height.
// Stops at the first chunk after cancelled says so: false then, and the page is not whole.
bool lay_out_plain_page(PinTextContent::Source& source, const std::function<bool()>& cancelled, int& width_out,
                        double& height_out)
{
    constexpr size_t CHUNK_BLOCKS = 4096;
    source.block_starts = plain_block_starts(source.plain_text);
    const size_t count = source.block_starts.size();
    source.block_tops.assign(count + 1, 0.0);
    bool wraps = false;
    bool right_to_left = false;
    double ideal = 0;
    for (size_t first = 0; first < count; first += CHUNK_BLOCKS) {
        if (cancelled && cancelled())
            return false;
        const size_t end = std::min(count, first + CHUNK_BLOCKS);
        QTextDocument chunk;
        set_text_document_content(chunk, plain_blocks_text(source, first, end), QString());
        chunk.setTextWidth(TEXT_PAGE_MAX_WIDTH);
        // The blocks have their lines once the layout is asked for its size.
        chunk.size();
        ideal = std::max(ideal, chunk.idealWidth());
        QTextBlock block = chunk.begin();
        for (size_t i = first; i < end && block.isValid(); ++i, block = block.next()) {
            const double height = chunk.documentLayout()->blockBoundingRect(block).height();
            source.block_tops[i + 1] = source.block_tops[i] + height;
            right_to_left = right_to_left || block.textDirection() == Qt::RightToLeft;
            const QTextLayout* layout = block.layout();
            if (layout && layout->lineCount() > 1 + block.text().count(LINE_SEPARATOR))
                wraps = true;
        }
    }
    const int width = wraps ? TEXT_PAGE_MAX_WIDTH : std::min(TEXT_PAGE_MAX_WIDTH, int(std::ceil(ideal)));
    source.layout_width = right_to_left ? width : TEXT_PAGE_MAX_WIDTH;
    width_out = width;
    height_out = source.block_tops.back();
    return true;
}

QRectF page_block_bounds(const QTextDocument& document, const QTextBlock& block, double shift = 0)
{
    return document.documentLayout()->blockBoundingRect(block).translated(TEXT_PAGE_MARGIN, TEXT_PAGE_MARGIN + shift);
}

// The first block ending below top, found by halving: blocks follow each other down the page.
// Some blocks back, for the cells of a table row, which share their top.
QTextBlock first_block_reaching(const QTextDocument& document, double top, double shift = 0)
{
    constexpr int TABLE_ROW_SLACK = 64;
    int low = 0;
    int high = document.blockCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (page_block_bounds(document, document.findBlockByNumber(middle), shift).bottom() <= top)
            low = middle + 1;
        else
            high = middle;
    }
    return document.findBlockByNumber(std::max(0, low - TABLE_ROW_SLACK));
}

// A page's document belongs to no thread while it is shared (see start_text_content_job); it is
// taken by the thread that lets it go last, so that its layout's timers stop on their own thread.
void delete_page_document(QTextDocument* document)
{
    if (document->thread() != nullptr) {
        delete document;
        return;
    }
    document->moveToThread(QThread::currentThread());
    // Its timers come back to this thread with its next turn of events; stopped before that, they
    // are not found. A pool thread turns none, and lets the few it holds go at once.
    if (QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread())
        document->deleteLater();
    else
        delete document;
}

// The page rows from top drawn into image (white already), the page filling its width; the
// document's text starts at page row TEXT_PAGE_MARGIN + shift. Only the blocks in those rows are
// drawn.
void paint_text_rows(const QTextDocument& document, int page_width, QImage& image, double top, double shift)
{
    // Scaled by the painter itself: an image's device pixel ratio below 1 is not applied when
    // painting, which drew a page shown smaller than its size at full size, cut off.
    QPainter painter(&image);
    const double fill = image.width() / double(std::max(1, page_width));
    painter.scale(fill, fill);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(TEXT_PAGE_MARGIN, TEXT_PAGE_MARGIN + shift - top);
    QAbstractTextDocumentLayout::PaintContext context;
    context.cursorPosition = -1;
    context.palette.setColor(QPalette::Text, TEXT_PAGE_INK);
    // The layout skips the blocks outside the clip: a window over a long page draws its rows.
    const double rows = image.height() / fill;
    context.clip = QRectF(-TEXT_PAGE_MARGIN, top - TEXT_PAGE_MARGIN - shift, page_width, rows);
    document.documentLayout()->draw(&painter, context);
}

// A document of a plain page's blocks reaching into page rows [top, top + rows), each as the
// page laid it out: plain blocks break their lines alone, so at the page's width they break as
// they do on the page. Returns where its text starts on the page, less the margin.
double plain_rows_document(const PinTextContent::Source& source, double top, double rows, QTextDocument& own)
{
    const std::vector<double>& tops = source.block_tops;
    const size_t count = source.block_starts.size();
    // The first block ending below top, and the first starting at or below the rows' end.
    const auto bottoms = tops.begin() + 1;
    size_t first = size_t(std::upper_bound(bottoms, tops.end(), top - TEXT_PAGE_MARGIN) - bottoms);
    first = std::min(first, count - 1);
    size_t end = size_t(std::lower_bound(tops.begin(), tops.end() - 1, top + rows - TEXT_PAGE_MARGIN) - tops.begin());
    end = std::clamp(end, first + 1, count);
    set_text_document_content(own, plain_blocks_text(source, first, end), QString());
    own.setTextWidth(source.layout_width);
    return tops[first];
}

} // namespace

QFont text_page_font()
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    font.setPixelSize(TEXT_PAGE_FONT_PIXELS);
    return font;
}

namespace {

const QChar NEXT_LINE(0x85);

// A private-use character the text does not hold, to stand for another while Qt's HTML reader
// reads it; none when the text holds every one of them.
std::optional<QChar> unused_private_character(const QString& text)
{
    constexpr char16_t first = 0xE000, end = 0xF900;
    std::vector<bool> used(end - first, false);
    for (const QChar c : text)
        if (c.unicode() >= first && c.unicode() < end)
            used[c.unicode() - first] = true;
    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end())
        return std::nullopt;
    return QChar(char16_t(first + (free - used.begin())));
}

// The HTML laid into document with its next lines (U+0085) kept: Qt's HTML reader takes them for
// white space and drops them, so the text between the tags holds a stand-in while it reads, and
// the document is given the character back in each stand-in's place, in the format there.
void set_html_keeping_next_lines(QTextDocument& document, const QString& html)
{
    const std::optional<QChar> stand_in = html.contains(NEXT_LINE) ? unused_private_character(html) : std::nullopt;
    if (!stand_in) {
        document.setHtml(html);
        return;
    }
    QString read = html;
    QChar quote;
    bool in_tag = false;
    for (QChar& c : read) {
        if (in_tag) {
            if (!quote.isNull())
                quote = c == quote ? QChar() : quote;
            else if (c == u'"' || c == u'\'')
                quote = c;
            else if (c == u'>')
                in_tag = false;
        } else if (c == u'<') {
            in_tag = true;
        } else if (c == NEXT_LINE) {
            c = *stand_in;
        }
    }
    document.setHtml(read);
    // The characters given back are the text as read, never a step to undo.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    QTextCursor cursor(&document);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (qsizetype i = text.indexOf(*stand_in); i >= 0; i = text.indexOf(*stand_in, i + 1)) {
            cursor.setPosition(block.position() + int(i));
            cursor.setPosition(block.position() + int(i) + 1, QTextCursor::KeepAnchor);
            cursor.insertText(QString(NEXT_LINE), cursor.charFormat());
        }
    }
    document.setUndoRedoEnabled(undo);
}

// Whether a page of this text shows anything: a character other than white space, or a control
// character drawn by its sign (a next line is white space to Qt).
bool shows_something(const QString& text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return !c.isSpace() || shown_as_control_sign(c.unicode()); });
}

// set_text_document_content before the signs: the control characters still themselves, as a
// rich copy of the page carries them.
bool lay_in_page_text(QTextDocument& document, const QString& plain, const QString& rich)
{
    document.setDefaultFont(text_page_font());
    // The page draws its own margin.
    document.setDocumentMargin(0);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    if (!rich.isEmpty()) {
        document.setDefaultStyleSheet(
            QStringLiteral("code, pre, tt, kbd, samp { font-family: Consolas, 'Courier New', monospace; }"));
        set_html_keeping_next_lines(document, rich);
        tidy_rich_text(document);
        if (shows_something(document.toPlainText()))
            return true;
    }
    document.setPlainText(plain);
    return false;
}

} // namespace

bool set_text_document_content(QTextDocument& document, const QString& plain, const QString& rich)
{
    const bool shows_rich = lay_in_page_text(document, plain, rich);
    show_control_signs(document);
    return shows_rich;
}

PinTextContent::PinTextContent(const QString& plain, const QString& rich, bool want_rich,
                               const std::function<bool()>& is_cancelled)
    : plain_text(plain), rich_text(rich), source(std::make_shared<Source>())
{
    give_back.large = plain_text.size() + rich_text.size() >= GIVE_BACK_CHARS;
    const auto stop_here = [&] {
        cancelled = cancelled || (is_cancelled && is_cancelled());
        return cancelled;
    };
    if (stop_here())
        return;
    if (!rich_text.isEmpty() && !want_rich) {
        // Only whether the rich text shows anything: the plain text is not laid in.
        QTextDocument scratch;
        if (!lay_in_page_text(scratch, QString(), rich_text))
            rich_text.clear();
    }
    if (want_rich && !rich_text.isEmpty()) {
        document.reset(new QTextDocument, delete_page_document);
        is_rich = set_text_document_content(*document, QString(), rich_text);
        if (!is_rich) {
            rich_text.clear();
            document.reset();
        }
    }
    source->plain_text = plain_text;
    int width = 0;
    double height = 0;
    if (stop_here())
        return;
    if (is_rich) {
        if (plain_text.isEmpty())
            source->plain_text = plain_text = plain_text_of_signed(*document);
        width = lay_out_page_text(*document);
        height = document->size().height();
        source->layout_width = document->textWidth();
        source->document = document;
    } else {
        cancelled = !lay_out_plain_page(*source, is_cancelled, width, height);
    }
    if (stop_here())
        return;
    page_size = QSize(width + 2 * TEXT_PAGE_MARGIN, int(std::ceil(height)) + 2 * TEXT_PAGE_MARGIN);
    source->html = is_rich ? rich_text : QString();
    source->text_width = width;
    source->page_size = page_size;

    const QSize first(page_size.width(), std::min(page_size.height(), TEXT_PAGE_FIRST_ROWS));
    if (is_rich) {
        text_layout = text_view_layout(text_page_lines(*document, 0, first.height()), 0, first.height());
        page_image = render_text_page(*document, first, first, 1.0);
    } else {
        TextPageBand top = draw_text_rows(*source, 0, first.height(), first, 1.0, true);
        text_layout = text_view_layout(top.lines, 0, first.height());
        page_image = std::move(top.image);
    }
}

PinTextContent::HeapGiveBack::~HeapGiveBack()
{
    if (large)
        platform::release_free_heap();
}

PinTextContent::~PinTextContent()
{
    // Queued page renders of this content see the counter move and skip their work.
    if (source)
        ++source->render_request;
}

QImage PinTextContent::render_page(QSize target, double scale) const
{
    if (!document)
        return draw_text_rows(*source, 0, page_size.height(), target, scale, false).image;
    const std::lock_guard held(source->lock);
    return render_text_page(*document, page_size, target, scale);
}

QImage PinTextContent::render_view(double top, QSize view, double scale) const
{
    return draw_text_rows(*source, int(std::floor(top)), view.height() + 1, QSize(view.width(), view.height() + 1),
                          scale, false)
        .image.copy(0, int(std::lround((top - std::floor(top)) * scale)), int(std::lround(view.width() * scale)),
                    int(std::lround(view.height() * scale)));
}

TextPageBand draw_text_rows(const PinTextContent::Source& source, int top, int rows, QSize target, double scale,
                            bool with_lines)
{
    TextPageBand band;
    band.top = top;
    band.rows = rows;
    const QSize page(source.page_size.width(), rows);
    QTextDocument own;
    double shift = 0;
    if (!source.html.isEmpty()) {
        set_text_document_content(own, source.plain_text, source.html);
        own.setTextWidth(source.layout_width);
    } else {
        shift = plain_rows_document(source, top, rows, own);
    }
    band.image = render_text_page(own, page, target, scale, top, shift);
    if (with_lines)
        band.lines = text_page_lines(own, top, top + rows, shift);
    return band;
}

QString PinTextContent::html() const
{
    if (!is_rich)
        return {};
    {
        const std::lock_guard held(source->lock);
        if (!shows_control_signs(*document))
            return document->toHtml();
    }
    // The shown document holds signs where the text holds control characters: the HTML is read
    // from the text laid in again without them.
    QTextDocument own;
    lay_in_page_text(own, QString(), rich_text);
    return own.toHtml();
}

TextPageLines text_page_lines(const QTextDocument& document, double top, double bottom, double shift)
{
    QList<PageLine> lines;
    for (QTextBlock block = first_block_reaching(document, top, shift); block.isValid(); block = block.next()) {
        if (!block.layout())
            continue;
        const QRectF bounds = page_block_bounds(document, block, shift);
        if (bounds.top() >= bottom)
            break;
        if (bounds.bottom() <= top)
            continue;
        QList<PageLine> block_lines;
        collect_block_lines(block, bounds, block_lines);
        for (PageLine& line : block_lines)
            if (line.bottom > top && line.top < bottom)
                lines.append(std::move(line));
    }
    TextPageLines result;
    result.lines.reserve(size_t(lines.size()));
    for (const PageLine& line : lines)
        result.lines.push_back(to_ocr_line(line));
    for (qsizetype i = 1; i < lines.size(); ++i)
        result.separators.push_back(line_separator(document, lines[i - 1], lines[i]));
    return result;
}

OcrTextLayout text_view_layout(const TextPageLines& lines, double top, double view_height)
{
    OcrResult page;
    page.code = OcrResult::CODE_OK;
    std::vector<QString> separators;
    std::optional<size_t> previous;
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const QRectF bounds = QPolygonF(lines.lines[i].polygon).boundingRect();
        if (bounds.bottom() <= top || bounds.top() >= top + view_height)
            continue;
        if (previous)
            separators.push_back(*previous + 1 == i && i - 1 < lines.separators.size() ? lines.separators[i - 1]
                                                                                       : QStringLiteral("\n"));
        previous = i;
        OcrLine line = lines.lines[i];
        for (QPointF& point : line.polygon)
            point.ry() -= top;
        page.lines.append(std::move(line));
    }
    OcrTextLayout result = build_ocr_text_layout(page, QTransform());
    // A line without width gives no block; the joins then no longer pair with the blocks, and
    // the lines are joined by their position instead.
    if (result.blocks.size() == size_t(page.lines.size()))
        result.set_separators(std::move(separators));
    return result;
}

QImage text_pin_first_image(QImage page_top, QSize view)
{
    if (page_top.size() == view || view.isEmpty())
        return page_top;
    if (page_top.width() >= view.width() && page_top.height() >= view.height())
        return page_top.copy(0, 0, view.width(), view.height());
    QImage image(view, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.drawImage(0, 0, page_top);
    return image;
}

QImage render_text_page(const QTextDocument& document, QSize page, QSize target, double scale, double top, double shift)
{
    const int width = std::max(1, int(std::lround(target.width() * scale)));
    const int height = std::max(1, int(std::lround(target.height() * scale)));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    paint_text_rows(document, page.width(), image, top, shift);
    image.setDevicePixelRatio(scale);
    image.reinterpretAsFormat(QImage::Format_RGB32);
    return image;
}

QSize whole_text_page_pixels(QSize page, double scale)
{
    const auto side = [scale](int logical) { return std::max<qint64>(1, std::llround(logical * scale)); };
    const qint64 height = side(page.height());
    return QSize(int(side(page.width())), int(std::min<qint64>(height, std::numeric_limits<int>::max())));
}

QImage render_whole_text_page(const PinTextContent::Source& source, double scale)
{
    const QSize pixels = whole_text_page_pixels(source.page_size, scale);
    QImage whole(pixels, QImage::Format_ARGB32_Premultiplied);
    if (whole.isNull())
        return {};
    whole.fill(Qt::white);
    const int page_width = source.page_size.width();
    const double fill = pixels.width() / double(std::max(1, page_width));
    // A rich page is laid out once, whole, as its page jobs lay it out; a plain page band by band.
    std::optional<QTextDocument> rich;
    if (!source.html.isEmpty()) {
        rich.emplace();
        set_text_document_content(*rich, source.plain_text, source.html);
        rich->setTextWidth(source.layout_width);
    }
    for (int first = 0; first < pixels.height(); first += TEXT_PAGE_OUTPUT_BAND_PIXELS) {
        const int band_pixels = std::min(TEXT_PAGE_OUTPUT_BAND_PIXELS, pixels.height() - first);
        // The band's rows of the whole picture, drawn in place.
        QImage band(whole.scanLine(first), pixels.width(), band_pixels, whole.bytesPerLine(), whole.format());
        const double top = first / fill;
        if (rich) {
            paint_text_rows(*rich, page_width, band, top, 0);
        } else {
            QTextDocument own;
            const double shift = plain_rows_document(source, top, band_pixels / fill + 1, own);
            paint_text_rows(own, page_width, band, top, shift);
        }
    }
    whole.setDevicePixelRatio(scale);
    whole.reinterpretAsFormat(QImage::Format_RGB32);
    return whole;
}

} // namespace velqa
