/*
 * Paints synthetic pages of text and records, line by line in reading order, what was painted, so
 * that a reader's output can be scored against it. The words come from a generator with a fixed
 * seed per page, are wrapped with the metrics of the page's font and go through one drawing helper
 * that adds each line to the truth; the table's cells are drawn one by one and added as whole
 * rows. The order of the drawing calls is therefore the order of the truth. Most pages are rows of
 * a parameter table, and the special layouts have functions of their own.
 */
#include "bench/ocr_print/print_pages.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <cstdint>
#include <iterator>

namespace velqa::bench {

namespace {

// Short words among long ones, as running text has them: a short word's gap beside a letter of
// its neighbour is the narrowest a reader has to find.
const char* const kWords[] = {
    "a",        "an",       "the",     "of",      "to",       "in",      "on",       "at",       "by",
    "is",       "it",       "we",      "or",      "and",      "for",     "but",      "not",      "was",
    "all",      "new",      "two",     "one",     "each",     "file",    "with",     "from",     "they",
    "sent",     "kept",     "line",    "page",    "open",     "after",   "every",    "window",   "folder",
    "account",  "request",  "server",  "weekly",  "review",   "changes", "customer", "delivery", "address",
    "schedule", "document", "printer", "setting", "evening",  "minutes", "question", "shipment", "storage",
    "balance",  "monthly",  "figures", "invoice", "approved", "network", "library",  "keyboard", "picture",
};

// Drawn from top to bottom as they stand here, without the generator.
const char* const kSidebar[] = {"Overview", "Inbox",         "Drafts",   "Sent items",       "Archive",
                                "Reports",  "Team calendar", "Settings", "Help and support", "Sign out"};

// Each entry is two characters long, which chinese_page's line lengths follow from. The bytes are
// read as UTF-8, unlike the Latin lists.
const char* const kChinese[] = {"我们", "今天", "会议", "讨论", "项目", "进度", "报告", "已经", "完成",
                                "下周", "继续", "测试", "用户", "反馈", "数据", "分析", "结果", "显示",
                                "系统", "运行", "稳定", "需要", "更新", "文档", "版本"};

// A linear congruential generator whose 64-bit state wraps around on overflow. The same seed and
// the same calls give the same numbers on every platform, so one more or one fewer draw changes
// all the text after it on that page.
class Sequence {
  public:
    explicit Sequence(std::uint64_t seed) : state_(seed) {}
    // Returns 0 to below - 1; below must not be 0.
    std::uint32_t next(std::uint32_t below)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        // The low bits of such a generator repeat after short periods, so the result is taken from
        // the upper 31.
        return std::uint32_t((state_ >> 33) % below);
    }

  private:
    std::uint64_t state_;
};

// Running text: sentences of 6 to 16 words, some with a comma or a figure, the first word
// capitalised, a full stop at the end.
QStringList running_words(Sequence& sequence, int count)
{
    QStringList words;
    bool opens = true;
    int left_in_sentence = 0;
    while (words.size() < count) {
        // 6 + (0 to 10) gives the 6 to 16 words of a sentence. The loop stops at count words, so
        // the last sentence may end without its full stop.
        if (left_in_sentence == 0)
            left_in_sentence = 6 + int(sequence.next(11));
        // About one word in 13 is a figure from 10 to 999. Either branch makes one further draw.
        QString word = sequence.next(13) == 0 ? QString::number(10 + sequence.next(990))
                                              : QString::fromLatin1(kWords[sequence.next(std::size(kWords))]);
        // A figure that opens a sentence is left unchanged by toUpper.
        if (opens)
            word[0] = word[0].toUpper();
        opens = false;
        // The full stop is tested first, so a sentence's last word never gets a comma as well, and
        // no draw is made for it.
        if (--left_in_sentence == 0) {
            word += QLatin1Char('.');
            opens = true;
        } else if (sequence.next(9) == 0) {
            word += QLatin1Char(',');
        }
        words << word;
    }
    return words;
}

// The words wrapped into lines no wider than width.
QStringList wrapped(const QStringList& words, const QFontMetrics& metrics, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        // Without the test for an empty line, a first word wider than width would push an empty
        // line into the truth. Such a word gets a line to itself and sticks out. If words are 40
        // px wide, spaces 10 px and width is 100, two words take 90 and a third would make 140, so
        // it starts the next line.
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines << line;
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// The defaults are dark grey on white; a page that gives {} for its ink gets them.
struct Ink {
    QColor text = QColor(34, 34, 34);
    QColor ground = QColor(255, 255, 255);
};

// The size is in pixels, so it does not depend on the screen's resolution. Qt substitutes another
// font for a family that is not installed, and the page then keeps its name but not its look.
QFont font_of(const char* family, int pixel_size)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixel_size);
    return font;
}

// Lines drawn one below the other from (x, top) at the pitch; they join the truth.
void draw_lines(QPainter& painter, const QStringList& lines, int x, int top, int pitch, PrintPage& page)
{
    // drawText takes the baseline, not the top, so the ascent of the painter's current font is
    // added. The font must be set on the painter before the call. With top 60, ascent 11 and pitch
    // 16 the baselines are 71, 87, 103.
    int baseline = top + painter.fontMetrics().ascent();
    for (const QString& line : lines) {
        painter.drawText(x, baseline, line);
        page.truth << line;
        baseline += pitch;
    }
}

// Filled by position in render_print_pages and running_text_page, so a new or moved field has to
// be followed there. left comes last with a default so that the table's rows can leave it out.
struct Columns {
    const char* name;
    int width, height;
    const char* family;
    int pixel_size, pitch, columns, column_width;
    Ink ink;
    std::uint64_t seed;
    int left = 60;
};

PrintPage column_page(const Columns& c)
{
    PrintPage page{QString::fromLatin1(c.name), QImage(c.width, c.height, QImage::Format_RGB888), {}, true};
    page.image.fill(c.ink.ground);
    QPainter painter(&page.image);
    const QFont font = font_of(c.family, c.pixel_size);
    painter.setFont(font);
    painter.setPen(c.ink.text);
    const QFontMetrics metrics(font);
    // margin applies to the top and bottom only; the left edge comes from c.left. Nothing checks
    // that the columns fit the width: two of 1800 px start at 60 and 1940 and end at 3740 of 3840.
    const int margin = 60, gutter = 80;
    // Rounded down, so that a line cut by the margin is not begun: (2160 - 120) / 16 = 127 lines.
    const int per_column = (c.height - 2 * margin) / c.pitch;
    // One generator serves all columns, so the second goes on with new text instead of repeating
    // the first.
    Sequence sequence(c.seed);
    for (int column = 0; column < c.columns; ++column) {
        // Asks for one word per 40 px of line: 127 lines of 1800 px make 5715 words. The cut below
        // drops lines that would run past the bottom margin; where the words run out sooner, the
        // column is shorter.
        QStringList lines = wrapped(running_words(sequence, per_column * c.column_width / 40), metrics, c.column_width);
        lines = lines.mid(0, per_column);
        draw_lines(painter, lines, c.left + column * (c.column_width + gutter), margin, c.pitch, page);
    }
    return page;
}

// A narrow sidebar of short entries at the left, and one column of running text beside it.
PrintPage sidebar_page()
{
    PrintPage page{QStringLiteral("sidebar, DejaVu Serif 14 px at 19 px, Noto Sans 13 px entries"),
                   QImage(3840, 2160, QImage::Format_RGB888),
                   {},
                   true};
    page.image.fill(QColor(252, 252, 252));
    QPainter painter(&page.image);
    // The strip is painted before the entries, which it would otherwise cover.
    painter.fillRect(QRect(0, 0, 300, 2160), QColor(240, 242, 245));
    painter.setPen(QColor(60, 64, 70));
    painter.setFont(font_of("Noto Sans", 13));
    QStringList entries;
    for (const char* entry : kSidebar)
        entries << QString::fromLatin1(entry);
    // The whole sidebar comes before the body in the truth, although its ten entries, 34 px apart,
    // stand at the same heights as the first body lines. A reading that goes straight across the
    // page mixes the two and is charged for it.
    draw_lines(painter, entries, 32, 80, 34, page);
    const QFont body = font_of("DejaVu Serif", 14);
    painter.setFont(body);
    painter.setPen(QColor(28, 28, 28));
    Sequence sequence(0xA5A5A5A5ULL);
    // At most 100 lines of 19 px from top 80 end at 1980, inside the 2160 px page.
    const QStringList lines = wrapped(running_words(sequence, 1400), QFontMetrics(body), 1500).mid(0, 100);
    draw_lines(painter, lines, 420, 80, 19, page);
    return page;
}

// A column of running text in Nimbus Sans 13 px, and beside it a ruled table whose header row
// is set in bold on a shaded band, 13 px too.
PrintPage table_page()
{
    PrintPage page{QStringLiteral("text and a ruled 12 x 4 table, Nimbus Sans 13 px"),
                   QImage(3840, 2160, QImage::Format_RGB888),
                   {},
                   true};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    const QFont body = font_of("Nimbus Sans", 13);
    painter.setFont(body);
    painter.setPen(QColor(30, 30, 30));
    Sequence sequence(0x5EED5EEDULL);
    const QStringList lines = wrapped(running_words(sequence, 900), QFontMetrics(body), 1100).mid(0, 60);
    // The text column comes first in the truth and ends at x 1180, clear of the table, which
    // starts at 1400.
    draw_lines(painter, lines, 80, 80, 17, page);
    const QStringList header = {"Order number", "Customer", "Delivery date", "Amount due"};
    const int left = 1400, top = 80, row_h = 26;
    // The widths must add up to the 800 px used for the shaded band and the horizontal rules.
    const int widths[] = {180, 260, 200, 160};
    // The header is one of the 12 rows, so 11 hold data.
    const int rows = 12;
    // The band goes down before the rules, so that the rules around the header stay visible.
    painter.fillRect(QRect(left, top, 800, row_h), QColor(232, 236, 240));
    painter.setPen(QPen(QColor(170, 170, 170), 1));
    for (int r = 0; r <= rows; ++r)
        painter.drawLine(left, top + r * row_h, left + 800, top + r * row_h);
    // Five rules bound four columns, at x 1400, 1580, 1840, 2040 and 2200. The test c < 4 keeps
    // the last step from reading past widths.
    for (int c = 0, x = left; c <= 4; x += c < 4 ? widths[c] : 0, ++c)
        painter.drawLine(x, top, x, top + rows * row_h);
    QFont bold = body;
    bold.setBold(true);
    for (int r = 0; r < rows; ++r) {
        QStringList cells;
        if (r == 0) {
            cells = header;
        } else {
            // The cells are computed from the row number, without the generator. Row 1 gives
            // 48037, word 38 "server", "3 May 2024" and 133.17. The word index stays within 36 to
            // 62, the last 27 entries of kWords, so shortening that list would read past its end.
            // The part after the point lies between 10 and 99 and so has two digits.
            cells << QStringLiteral("%1").arg(48000 + r * 37) << QString::fromLatin1(kWords[36 + r * 2 % 27])
                  << QStringLiteral("%1 May 2024").arg(r + 2)
                  << QStringLiteral("%1.%2").arg(r * 113 % 900 + 20).arg(r * 7 % 90 + 10);
            cells[1][0] = cells[1][0].toUpper();
        }
        painter.setFont(r == 0 ? bold : body);
        painter.setPen(QColor(30, 30, 30));
        // Each cell keeps 8 px free on both sides, so that its text does not touch the rules.
        for (int c = 0, x = left; c < 4; x += widths[c], ++c)
            painter.drawText(QRect(x + 8, top + r * row_h, widths[c] - 16, row_h), Qt::AlignVCenter | Qt::AlignLeft,
                             cells[c]);
        // A table row is one line of the truth, its cells parted by single spaces: "48037 Server 3
        // May 2024 133.17".
        page.truth << cells.join(QLatin1Char(' '));
    }
    return page;
}

// A white page without its text yet.
PrintPage white_page(const QString& name, int width, int height, bool latin)
{
    PrintPage page{name, QImage(width, height, QImage::Format_RGB888), {}, latin};
    page.image.fill(Qt::white);
    return page;
}

// Chinese sentences with a few English words in them, Noto Sans CJK SC 16 px.
PrintPage chinese_page()
{
    // latin is false here, which makes the print benchmark leave out the word gaps and run
    // tesseract with its Chinese model.
    PrintPage page = white_page(QStringLiteral("Chinese, Noto Sans CJK SC 16 px at 24 px"), 1920, 1080, false);
    QPainter painter(&page.image);
    painter.setFont(font_of("Noto Sans CJK SC", 16));
    painter.setPen(QColor(34, 34, 34));
    Sequence sequence(0xC0FFEEULL);
    QStringList lines;
    for (int i = 0; i < 36; ++i) {
        QString line;
        // Words add two characters and a comma one, so a line stops at 40 to 42 and has 41 to 43
        // with its full stop.
        while (line.size() < 40) {
            line += QString::fromUtf8(kChinese[sequence.next(std::size(kChinese))]);
            if (sequence.next(11) == 0)
                line += QString::fromUtf8("，");
        }
        line += QString::fromUtf8("。");
        lines << line;
    }
    draw_lines(painter, lines, 60, 60, 24, page);
    return page;
}

// Numbered lines of nine plain words each ("A001 harbour builds narrow counts river record square
// shows column"), DejaVu Sans 12 px at a 16 px pitch, in two columns of a 4K page: short lines far
// narrower than their column, each word's gap beside letters of the same height.
PrintPage numbered_lines_page()
{
    static const char* const words[] = {"harbour", "builds", "narrow", "counts", "river",  "record", "square",
                                        "shows",   "column", "window", "gather", "silver", "planet", "orange",
                                        "listen",  "garden", "motion", "thread", "bright", "marble", "forest"};
    PrintPage page =
        white_page(QStringLiteral("numbered lines in two columns, DejaVu Sans 12 px at 16 px"), 3840, 2160, true);
    QPainter painter(&page.image);
    painter.setFont(font_of("DejaVu Sans", 12));
    painter.setPen(QColor(20, 20, 20));
    Sequence sequence(0xA001ULL);
    // Declared outside the column loop, so the numbers run on: A001 to A128 on the left, A129 to
    // A256 on the right.
    int number = 0;
    for (const int x : {60, 1980}) {
        QStringList lines;
        // 128 lines of 16 px from top 40 end at 2088, inside the page.
        for (int i = 0; i < 128; ++i) {
            // Padded with zeros to three digits, so that all the labels have four characters.
            QStringList line{QStringLiteral("A%1").arg(++number, 3, 10, QLatin1Char('0'))};
            for (int k = 0; k < 9; ++k)
                line << QString::fromLatin1(words[sequence.next(std::size(words))]);
            lines << line.join(QLatin1Char(' '));
        }
        draw_lines(painter, lines, x, 40, 16, page);
    }
    return page;
}

} // namespace

// Gives a caller column_page's layout with its own measures and the default ink. The same
// arguments with the same fonts give the same page. left + columns * (column_width + 80) - 80
// should not exceed width, or the last column runs off the image.
PrintPage running_text_page(int width, int height, const char* family, int pixel_size, int pitch, int columns,
                            int column_width, int left, unsigned long long seed)
{
    return column_page(
        {"running text", width, height, family, pixel_size, pitch, columns, column_width, {}, seed, left});
}

QList<PrintPage> render_print_pages()
{
    const Ink grey{QColor(0xa0, 0xa0, 0xa0), QColor(0xec, 0xec, 0xec)};
    const Ink mid_grey{QColor(0x76, 0x76, 0x76), QColor(255, 255, 255)};
    // Every row has a seed of its own, so no two pages share their text by design. The names state
    // font, size and pitch by hand and have to be changed together with the figures behind them.
    // The print benchmark selects pages by parts of these names.
    const Columns pages[] = {
        {"two columns, DejaVu Sans 12 px at 16 px", 3840, 2160, "DejaVu Sans", 12, 16, 2, 1800, {}, 1},
        {"two columns, Noto Sans 13 px at 18 px", 3840, 2160, "Noto Sans", 13, 18, 2, 1300, {}, 2},
        {"one column, Nimbus Sans 12 px at 15 px", 3840, 2160, "Nimbus Sans", 12, 15, 1, 1500, {}, 3},
        {"grey #a0a0a0 on #ececec, Noto Sans 14 px at 20 px", 3840, 2160, "Noto Sans", 14, 20, 2, 1200, grey, 4},
        {"grey #767676, DejaVu Sans 13 px at 17 px", 3840, 2160, "DejaVu Sans", 13, 17, 2, 1400, mid_grey, 5},
        {"one column, Nimbus Roman 20 px at 28 px", 1920, 1080, "Nimbus Roman", 20, 28, 1, 1700, {}, 6},
        {"grey #a0a0a0 on #ececec, DejaVu Sans 12 px at 16 px", 3840, 2160, "DejaVu Sans", 12, 16, 2, 1800, grey, 7},
        {"grey #a0a0a0 on #ececec, Nimbus Sans 12 px at 16 px", 3840, 2160, "Nimbus Sans", 12, 16, 2, 1600, grey, 8},
        {"grey #a0a0a0 on #ececec, Noto Sans 13 px at 17 px", 3840, 2160, "Noto Sans", 13, 17, 2, 1700, grey, 9},
        {"grey #a0a0a0 on #ececec, DejaVu Serif 14 px at 19 px", 3840, 2160, "DejaVu Serif", 14, 19, 2, 1700, grey, 10},
        {"two columns, Nimbus Roman 13 px at 17 px", 3840, 2160, "Nimbus Roman", 13, 17, 2, 1700, {}, 11},
        {"two columns, DejaVu Sans 11 px at 14 px", 3840, 2160, "DejaVu Sans", 11, 14, 2, 1700, {}, 12},
        {"two columns, Nimbus Sans 10 px at 13 px", 3840, 2160, "Nimbus Sans", 10, 13, 2, 1600, {}, 13},
        {"two columns, DejaVu Sans 10 px at 13 px", 3840, 2160, "DejaVu Sans", 10, 13, 2, 1600, {}, 14},
        {"two columns, DejaVu Sans 14 px at 19 px", 3840, 2160, "DejaVu Sans", 14, 19, 2, 1700, {}, 15},
        {"one column, DejaVu Sans 20 px at 28 px", 1920, 1080, "DejaVu Sans", 20, 28, 1, 1700, {}, 16},
        {"full 4K, Liberation Serif 12 px at 16 px", 3840, 2160, "Liberation Serif", 12, 16, 2, 1780, {}, 17},
        {"one column, Liberation Serif 10 px at 13 px", 1920, 1080, "Liberation Serif", 10, 13, 1, 1700, {}, 18},
        {"one column, Liberation Serif 12 px at 16 px", 1920, 1080, "Liberation Serif", 12, 16, 1, 1700, {}, 25},
        {"one column, Liberation Serif 14 px at 19 px", 1920, 1080, "Liberation Serif", 14, 19, 1, 1700, {}, 19},
        {"one column, Nimbus Roman 10 px at 13 px", 1920, 1080, "Nimbus Roman", 10, 13, 1, 1700, {}, 20},
        {"one column, Nimbus Roman 12 px at 16 px", 1920, 1080, "Nimbus Roman", 12, 16, 1, 1700, {}, 21},
        {"one column, Nimbus Roman 14 px at 19 px", 1920, 1080, "Nimbus Roman", 14, 19, 1, 1700, {}, 22},
        {"one column, DejaVu Sans 10 px at 13 px", 1920, 1080, "DejaVu Sans", 10, 13, 1, 1700, {}, 23},
        {"one column, Nimbus Sans 10 px at 13 px", 1920, 1080, "Nimbus Sans", 10, 13, 1, 1700, {}, 24},
        {"full 4K, Liberation Serif 12 px at 15 px", 3840, 2160, "Liberation Serif", 12, 15, 2, 1780, {}, 26},
        {"full 4K, Liberation Serif 12 px at 17 px", 3840, 2160, "Liberation Serif", 12, 17, 2, 1780, {}, 27},
        {"full 4K, Nimbus Roman 12 px at 16 px", 3840, 2160, "Nimbus Roman", 12, 16, 2, 1780, {}, 28},
    };
    QList<PrintPage> out;
    for (const Columns& c : pages)
        out << column_page(c);
    // The print benchmark names its PNG files by a page's place in this list, so a page added
    // before others renumbers the files after it.
    out << sidebar_page() << table_page() << chinese_page() << numbered_lines_page();
    return out;
}

} // namespace velqa::bench
