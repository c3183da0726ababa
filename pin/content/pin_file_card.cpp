/*
 * Lays paths out as a grid of cards and paints them into an image. The constructor fixes the
 * columns, rows and number of cards shown; cell_rect() and index_at() map between indices and
 * points on that grid, and render() loads the icons on first use and then paints card by card. The
 * free functions below give the painting its fonts and wrapped names, and open files or put them
 * on the clipboard.
 */
#include "pin/content/pin_file_card.h"

#include "core/logger.h"
#include "platform/file_shell.h"
#include "platform/integration.h"
#include "settings/appearance_settings.h"
#include "ui/drag_out_mime_data.h"
#include "ui/i18n.h"
#include "ui/kit/standard_dialog.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QTextLayout>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace velqa {

namespace {

const char* const FILE_CARD_CONTEXT = "PinWindow";
constexpr int kIconMaxWidth = 96;
constexpr int kIconLeft = 6;
constexpr int kIconTop = 5;
constexpr int kIconSide = 48;
constexpr int kTextLeft = 62;
constexpr int kTextWidth = 182;
constexpr int kTextTop = 4;
constexpr int kAskAbove = 15;

int rounded_side(double value)
{
    // At least one pixel, since an image with a zero side would be null and could not be painted
    // on.
    return std::max(1, static_cast<int>(std::lround(value)));
}

QString card_name(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    // The file name is empty for a root or a path ending in a slash; the whole absolute path is
    // shown then, so the card still has a name.
    return name.isEmpty() ? QDir::toNativeSeparators(info.absoluteFilePath()) : name;
}

QString detail_line(const QString& path, bool is_dir)
{
    if (is_dir)
        return velqa::tr("Folder", FILE_CARD_CONTEXT);
    const QFileInfo info(path);
    // A path that no longer exists gets an empty line, which paint_card() leaves out.
    return info.exists() ? PinFileCard::format_file_size(info.size()) : QString();
}

} // namespace

PinFileCard::PinFileCard(const QList<QString>& paths_in, const QSize& maximum_size) : paths(paths_in)
{
    // Seven paths in 600 x 120 give 600 / 250 = 2 columns and 120 / 58 = 2 rows out of the 4
    // needed. Four cells are too few for seven, so one is given up for the total and visible_count
    // is 3. No paths still give a page of one empty cell, and a maximum smaller than a cell still
    // gives one column and one row.
    const int n = static_cast<int>(paths.size());
    columns = std::max(maximum_size.width() / kCellWidth, 1);
    columns = n > 0 ? std::min(columns, n) : 1;
    const int rows_needed = std::max((n + columns - 1) / columns, 1);
    rows = std::min(std::max(maximum_size.height() / kCellHeight, 1), rows_needed);
    visible_count = columns * rows < n ? columns * rows - 1 : n;
}

QRect PinFileCard::cell_rect(int index) const
{
    // Row by row from the top left. The index visible_count is also valid when paths are left
    // over: it is the overflow cell.
    return {kCellWidth * (index % columns), kCellHeight * (index / columns), kCellWidth, kCellHeight};
}

int PinFileCard::index_at(QPointF point) const
{
    // Checked before the casts, which cut toward zero: -0.5 would otherwise land in column or row
    // 0.
    if (point.x() < 0 || point.y() < 0)
        return -1;
    const int column = static_cast<int>(point.x() / kCellWidth);
    const int row = static_cast<int>(point.y() / kCellHeight);
    if (column >= columns || row >= rows)
        return -1;
    const int index = row * columns + column;
    // Also rejects the blank cells after the last card in a partly filled row.
    return index < visible_count ? index : -1;
}

void PinFileCard::load_icons()
{
    // Both lists are rebuilt together and stay in step with the card indices. A null icon has
    // width 0, skips the shrinking and is kept as a placeholder, so later icons do not shift.
    icons.clear();
    is_dir.clear();
    for (int i = 0; i < visible_count; ++i) {
        QImage icon = file_icon(paths[i]);
        if (icon.width() > kIconMaxWidth)
            icon = icon.scaled(kIconMaxWidth, kIconMaxWidth, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        icons.append(icon);
        is_dir.append(QFileInfo(paths[i]).isDir());
    }
    icons_loaded = true;
}

QImage PinFileCard::render(QSize size, double scale)
{
    if (!icons_loaded)
        load_icons();
    QImage image(rounded_side(size.width() * scale), rounded_side(size.height() * scale), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Painting uses the page's own units, 250 per column, whatever size is asked for. Two columns
    // at a logical 1000 x 232 and scale 1.5 make an image 1500 pixels wide, and 1500 / 500 gives a
    // ratio of 3. An icon side of 48 units is then 144 pixels.
    const double ratio = image.width() / double(kCellWidth * columns);
    image.setDevicePixelRatio(ratio);
    {
        // The inner scope ends the painter before the image's pixel ratio is changed below.
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        // Scaled copies: the kept icons stay sharp for a later, larger page.
        const int side = std::max(1, static_cast<int>(std::lround(ratio * kIconSide)));
        for (int i = 0; i < visible_count; ++i) {
            QImage icon = i < icons.size() ? icons[i] : QImage();
            if (!icon.isNull() && icon.width() != side)
                icon = icon.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            paint_card(painter, i, icon);
        }
        // Cells ran out, so the index after the last card is the cell kept free by the
        // constructor.
        if (visible_count < paths.size()) {
            painter.setFont(card_font(13, true));
            painter.setPen(AppearanceSettings::instance().theme_color);
            painter.drawText(cell_rect(visible_count), Qt::AlignCenter,
                             velqa::tr("...%1 items in all", FILE_CARD_CONTEXT).arg(paths.size()));
        }
    }
    // The painting ratio is replaced by the caller's scale, so the image reports the requested
    // logical size: 1500 pixels at 1.5 are 1000 wide again.
    image.setDevicePixelRatio(scale);
    return image;
}

void PinFileCard::paint_card(QPainter& painter, int index, const QImage& icon) const
{
    const QPoint origin = cell_rect(index).topLeft();
    if (!icon.isNull())
        painter.drawImage(QRectF(origin.x() + kIconLeft, origin.y() + kIconTop, kIconSide, kIconSide), icon);
    const QFont name_font = card_font(13, false);
    const QFontMetrics name_metrics(name_font);
    painter.setFont(name_font);
    painter.setPen(QColor(0x20, 0x20, 0x20));
    int y = origin.y() + kTextTop;
    // y moves down by one line height per name line, so the detail sits directly under the name,
    // higher on a card whose name fits on one line.
    for (const QString& line : wrap_two_lines(card_name(paths[index]), name_font, kTextWidth)) {
        painter.drawText(QPointF(origin.x() + kTextLeft, y + name_metrics.ascent()), line);
        y += name_metrics.height();
    }
    // The bounds check lets a card without a loaded folder flag be treated as a file.
    const QString detail = detail_line(paths[index], index < is_dir.size() && is_dir[index]);
    if (detail.isEmpty())
        return;
    const QFont detail_font = card_font(12, false);
    painter.setFont(detail_font);
    painter.setPen(QColor(0x99, 0x99, 0x99));
    painter.drawText(QPointF(origin.x() + kTextLeft, y + QFontMetrics(detail_font).ascent()), detail);
}

void PinFileCard::reveal(const QList<QString>& paths)
{
    platform::integration().file_shell()->reveal(paths);
}

QString PinFileCard::format_file_size(qint64 bytes)
{
    // Returning early here guarantees at least one division below, which keeps divisions - 1 a
    // valid index into units.
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    static const char* const units[] = {"KB", "MB", "GB", "TB"};
    double x = static_cast<double>(bytes);
    int divisions = 0;
    // 1536 bytes divide once to 1.50 KB and 1048576 twice to 1.00 MB. The limit of four divisions
    // matches the four units, so anything larger stays a growing number of TB.
    while (x >= 1024 && divisions < 4) {
        x /= 1024;
        ++divisions;
    }
    return QStringLiteral("%1 %2").arg(x, 0, 'f', 2).arg(QLatin1String(units[divisions - 1]));
}

QImage file_icon(const QString& path)
{
    return platform::integration().file_shell()->file_icon(path, kIconMaxWidth);
}

QFont card_font(int pixel_size, bool bold)
{
    QFont font(QStringLiteral("Microsoft YaHei UI"));
    // An inexact match means the first family is not installed and the system would substitute
    // another; the second family is asked for instead.
    if (!QFontInfo(font).exactMatch())
        font = QFont(QStringLiteral("Segoe UI"));
    font.setPixelSize(pixel_size);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

QList<QString> wrap_two_lines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    QTextOption option;
    // Breaks between words where it can and inside a word otherwise, so a long name without spaces
    // still fits the width.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QList<QString> lines;
    int second_start = 0;
    int laid_out_end = 0;
    layout.beginLayout();
    while (lines.size() < 2) {
        QTextLine line = layout.createLine();
        // An invalid line means the text is used up, so a short name gives fewer than two lines.
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        if (lines.size() == 1)
            second_start = line.textStart();
        lines.append(text.mid(line.textStart(), line.textLength()));
        laid_out_end = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Elided from the start of the second line to the end of the whole text, not from the wrapped
    // piece alone: that piece already fits the width and would get no ellipsis.
    if (lines.size() == 2 && laid_out_end < text.size())
        lines[1] = QFontMetrics(font).elidedText(text.mid(second_start), Qt::ElideRight, width);
    return lines;
}

void open_files_with_confirmation(const QList<QString>& paths, QWidget* parent)
{
    if (paths.size() > kAskAbove &&
        !StandardDialog::askYesNo(parent, velqa::tr("Open Many Files", FILE_CARD_CONTEXT),
                                  velqa::tr("Open %1 files at once?", FILE_CARD_CONTEXT).arg(paths.size())))
        return;
    for (const QString& path : paths)
        open_file(path);
}

void open_file(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void copy_files_to_clipboard(const QList<QString>& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls.append(QUrl::fromLocalFile(path));
    // The same mime data carries both forms, so a target can take whichever it understands.
    data->setUrls(urls);
    // Most file managers here paste files only from their own form of the list.
    data->setData(GNOME_COPIED_FILES_MIME, gnome_copied_files(paths));
    // The clipboard takes ownership of the data, so it is not deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
    log_info({"已复制 {count} 个文件", {{"count", paths.size()}}}, "PinWindow");
}

void copy_file_paths_to_clipboard(const QList<QString>& paths)
{
    QStringList lines;
    for (const QString& path : paths)
        lines.append(QDir::toNativeSeparators(path));
    // One path per line in the system's own separators, with no line break after the last.
    QGuiApplication::clipboard()->setText(lines.join(u'\n'));
}

} // namespace velqa
