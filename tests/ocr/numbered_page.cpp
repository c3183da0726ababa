#include "tests/ocr/numbered_page.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace velqa::test {

namespace {

const char* const kWords[] = {
    "harbour", "signal", "weather", "station", "morning", "copper", "lantern", "river",  "garden", "window",
    "ledger",  "market", "bridge",  "quiet",   "amber",   "winter", "summer",  "orange", "paper",  "engine",
    "basket",  "mirror", "silver",  "valley",  "forest",  "meadow", "thunder", "letter", "office", "number",
    "report",  "budget", "island",  "planet",  "rocket",  "cotton", "pepper",  "saddle", "ticket", "velvet",
};

// A fixed sequence, so that every run draws the same page.
class Words {
  public:
    const char* next()
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return kWords[(state_ >> 33) % std::size(kWords)];
    }
    int between(int low, int high)
    {
        state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
        return low + int((state_ >> 33) % std::uint64_t(high - low + 1));
    }

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

// "017 harbour signal ...", words added until it is about share percent of width, as the lines
// of running text end at different places short of the column's edge.
QString numbered_line(int number, int width, const QFontMetrics& metrics, Words& words)
{
    QString line = QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
    const int target = width * words.between(55, 98) / 100;
    while (metrics.horizontalAdvance(line) < target) {
        const QString longer = line + QLatin1Char(' ') + QString::fromLatin1(words.next());
        if (metrics.horizontalAdvance(longer) > width)
            break;
        line = longer;
    }
    return line;
}

} // namespace

NumberedPage render_numbered_page(const NumberedPageLayout& layout)
{
    QFont font(layout.font_family);
    font.setPixelSize(layout.pixel_size);
    const QFontMetrics metrics(font);
    NumberedPage page{QImage(layout.width, layout.height, QImage::Format_RGB888), {}, {}};
    page.image.fill(QColor(250, 250, 247));
    QPainter painter(&page.image);
    painter.setFont(font);
    painter.setPen(QColor(34, 34, 34));
    const int margin = 48;
    const int gutter = 64;
    const int column_width = (layout.width - 2 * margin - gutter * (layout.columns - 1)) / layout.columns;
    const int per_column = (layout.lines + layout.columns - 1) / layout.columns;
    Words words;
    int number = 1;
    for (int column = 0; column < layout.columns && number <= layout.lines; ++column) {
        const int x = margin + column * (column_width + gutter);
        int baseline = margin + metrics.ascent();
        for (int row = 0; row < per_column && number <= layout.lines; ++row, ++number) {
            const QString line = numbered_line(number, column_width, metrics, words);
            painter.drawText(x, baseline, line);
            page.truth << line;
            page.boxes << metrics.boundingRect(line).translated(x, baseline);
            baseline += layout.pitch;
        }
    }
    return page;
}

QList<int> line_numbers_in(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("(?:^|\\s)(\\d{3})(?=\\D|$)"));
    QList<int> numbers;
    for (auto it = number.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    return numbers;
}

} // namespace velqa::test
