// Paint time per frame and sizeHint time per row of the history row painter beside a
// QStyledItemDelegate over the same rows, scrolling one viewport a frame, and one 1 MB row
// beside one 4 kB row. Prints one table.
#include "clipboard/history/clipboard_item_delegate.h"
#include "clipboard/theme/clipboard_theme.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace velqa::clipboard;
using Clock = std::chrono::steady_clock;

namespace {

// Sizes the list, stops paint_frame at the last row and wraps the scroll, so no index past the
// model is asked for.
constexpr int kRows = 100000;
constexpr int kFrames = 2000;
constexpr QSize kViewport(360, 600);

// Encodes a flat 96x64 image as PNG in memory and returns it as a data URL, so the image rows need
// no file on disk. The buffer writes straight into bytes, which is why bytes is read only after
// save.
QString thumbnail_url()
{
    QImage image(96, 64, QImage::Format_ARGB32);
    image.fill(QColor(0xE0, 0x70, 0x40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

// The kind of a row follows from i alone, so both delegates meet the same mix: of ten consecutive
// rows one is an image, one a colour, one a file and seven are text. thumbnail and huge are built
// once by the caller and passed in, which keeps that work out of the loop over 100 000 rows.
ClipboardItem row_item(int i, const QString& thumbnail, const QString& huge)
{
    ClipboardItem item;
    item.id = i + 1;
    item.content_type = ContentKind::Text;
    // Each row is a minute older than the one before, so the list runs from newest to oldest.
    item.created_at = QDateTime::currentDateTime().addSecs(-i * 60);
    switch (i % 10) {
    case 0:
        item.content_type = ContentKind::Image;
        item.content = QStringLiteral("[Image 96x64]");
        item.thumbnail = thumbnail;
        break;
    case 1:
        item.content = QStringLiteral("#3A86FF");
        item.sub_kind = QStringLiteral("color");
        item.color = QColor(0x3A, 0x86, 0xFF);
        break;
    case 2:
        item.content_type = ContentKind::File;
        item.sub_kind = QStringLiteral("pdf");
        item.content = QStringLiteral(R"({"files":["/home/user/report_%1.pdf"]})").arg(i);
        break;
    default: {
        QStringList lines;
        // Gives one to five lines so that row heights can vary: row 5 has 5 % 5 + 1 = 1 line, row
        // 7 has 3 and row 9 has 5.
        for (int line = 0; line <= i % 5; ++line)
            lines << QStringLiteral("Row %1, line %2 of a note someone copied").arg(i).arg(line + 1);
        // Rows 3, 1003, 2003 and so on, 100 of the 100 000, carry the huge text, so the scroll
        // meets long contents too. QString shares its data between copies, so these rows do not
        // hold a megabyte apiece.
        item.content = i % 1000 == 3 ? huge : lines.join(QLatin1Char('\n'));
    }
    }
    return item;
}

struct Figures {
    double mean_ms = 0;
    double worst_ms = 0;
    double size_hint_ns = 0;
};

// One frame: the rows from first that fill the viewport, each measured then painted.
int paint_frame(QAbstractItemDelegate& delegate, QListWidget& list, int first, QImage& canvas)
{
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.initFrom(list.viewport());
    option.widget = &list;
    int y = 0;
    int row = first;
    // The last row may run past the bottom edge and is still painted whole into the option's
    // rectangle, as a partly visible row would be. The second condition ends the frame early at
    // the end of the list, so the count returned can be smaller there.
    while (y < kViewport.height() && row < kRows) {
        const QModelIndex index = list.model()->index(row, 0);
        option.rect = QRect(0, y, kViewport.width(), 0);
        // The height has to be known before the paint, because it sets the rectangle painted into
        // and the top of the next row. Both calls therefore count towards the frame time.
        const int height = delegate.sizeHint(option, index).height();
        option.rect.setHeight(height);
        delegate.paint(&painter, option, index);
        y += height;
        ++row;
    }
    return row - first;
}

// Runs two separate passes over the list: frames that measure and paint, then sizeHint alone for
// all rows. The delegate is called directly and is not installed on the list, so the figures hold
// none of the view's own layout or scrolling work.
Figures scroll(QAbstractItemDelegate& delegate, QListWidget& list)
{
    QImage canvas(kViewport, QImage::Format_ARGB32_Premultiplied);
    Figures figures;
    int first = 0;
    double total = 0;
    for (int frame = 0; frame < kFrames; ++frame) {
        // Clearing the canvas comes before the clock starts, so it is not charged to the delegate.
        canvas.fill(Qt::white);
        const auto start = Clock::now();
        const int shown = paint_frame(delegate, list, first, canvas);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        total += ms;
        figures.worst_ms = std::max(figures.worst_ms, ms);
        // The next frame begins at the first row not yet painted. From row 99 995 a frame can show
        // at most 5 rows, and (99 995 + 5) % 100 000 starts again at row 0.
        first = (first + shown) % kRows;
    }
    figures.mean_ms = total / kFrames;
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, kViewport.width(), 0);
    qint64 sink = 0;
    const auto start = Clock::now();
    for (int row = 0; row < kRows; ++row)
        sink += delegate.sizeHint(option, list.model()->index(row, 0)).height();
    figures.size_hint_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kRows;
    // Gives the summed heights a use after the timed loop. With rows at least 1 px high the sum is
    // 100 000 or more, so the space is not printed.
    if (sink == 42)
        std::printf(" ");
    return figures;
}

// Mean time to measure and paint one row, taken over 300 repeats at the same place on one canvas.
// Anything the delegate does only on its first call is spread over those repeats.
double row_cost_us(ClipboardItemDelegate& delegate, QListWidget& list, int row)
{
    QImage canvas(kViewport, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    QStyleOptionViewItem option;
    option.widget = &list;
    const QModelIndex index = list.model()->index(row, 0);
    constexpr int kRepeats = 300;
    const auto start = Clock::now();
    for (int i = 0; i < kRepeats; ++i) {
        // Starts again from height 0, since the line below leaves the last repeat's height in the
        // rectangle.
        option.rect = QRect(0, 0, kViewport.width(), 0);
        option.rect.setHeight(delegate.sizeHint(option, index).height());
        delegate.paint(&painter, option, index);
    }
    return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / kRepeats;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QString thumbnail = thumbnail_url();
    QString huge;
    // Whole lines of 55 characters are appended until the length reaches 1 048 576, so the text
    // ends slightly above that, at 1 048 630 characters.
    while (huge.size() < 1 << 20)
        huge += QStringLiteral("A long pasted log line that goes on and on, 0123456789\n");
    QListWidget list;
    list.resize(kViewport);
    for (int i = 0; i < kRows; ++i) {
        // An item constructed with the list as its parent is appended to it and owned by it, so
        // nothing here deletes the rows.
        auto* row = new QListWidgetItem(&list);
        const ClipboardItem item = row_item(i, thumbnail, huge);
        row->setData(Qt::UserRole, item.id);
        row->setData(Qt::UserRole + 1, QVariant::fromValue(item));
        // QStyledItemDelegate draws the DisplayRole text. Cutting it at 4096 characters keeps the
        // huge rows from dominating the floor, while the role above holds the full item.
        row->setData(Qt::DisplayRole, item.content.left(4096));
    }
    const Theme theme = find_theme(QStringLiteral("light")).value_or(Theme{});
    ClipboardItemDelegate velqa_delegate(&list, theme, 17, true, true, QStringLiteral("medium"), 3);
    velqa_delegate.display_lines = 3;
    QStyledItemDelegate floor_delegate;

    // Both runs start at row 0 of the same list, and the floor goes first. The probe rows are
    // written only after both, so neither run sees them.
    const Figures floor = scroll(floor_delegate, list);
    const Figures velqa = scroll(velqa_delegate, list);

    // Two probe rows: the same text kind, 4 kB and 1 MB.
    QString four_kb = huge.left(4096);
    ClipboardItem small = row_item(5, thumbnail, huge);
    small.content = four_kb;
    // Copied from small, so the two probes differ in nothing but the content and their times can
    // be compared directly.
    ClipboardItem big = small;
    big.content = huge;
    list.item(5)->setData(Qt::UserRole + 1, QVariant::fromValue(small));
    list.item(7)->setData(Qt::UserRole + 1, QVariant::fromValue(big));
    const double small_us = row_cost_us(velqa_delegate, list, 5);
    const double big_us = row_cost_us(velqa_delegate, list, 7);

    std::printf("%d rows, %d frames of %dx%d\n", kRows, kFrames, kViewport.width(), kViewport.height());
    std::printf("%-34s %12s %12s %14s\n", "delegate", "ms/frame", "worst ms", "sizeHint ns");
    std::printf("%-34s %12.3f %12.3f %14.0f\n", "QStyledItemDelegate (floor)", floor.mean_ms, floor.worst_ms,
                floor.size_hint_ns);
    // The factor printed is the ratio of mean frame times, so 1.50x means a frame takes half as
    // long again as with the plain delegate.
    std::printf("%-34s %12.3f %12.3f %14.0f  (%.2fx floor; target < 16.7 ms, <= 2x)\n", "ClipboardItemDelegate",
                velqa.mean_ms, velqa.worst_ms, velqa.size_hint_ns, velqa.mean_ms / floor.mean_ms);
    std::printf("%-34s %12.1f us\n", "one 4 kB text row", small_us);
    std::printf("%-34s %12.1f us  (%.2fx the 4 kB row; target <= 1x)\n", "one 1 MB text row", big_us,
                big_us / small_us);
    return 0;
}
