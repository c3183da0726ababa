#pragma once
// Codes rendered at test time with zint and qrencode, laid out on a white page, and what
// zbarimg reads on the same page: the oracle a reading must at least match.
#include "recognition/barcode_reader.h"
#include "tests/support/run_tool.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTransform>

#include <optional>
#include <vector>

namespace velqa::test {

struct RenderedCode {
    QStringList command; // zint or qrencode and its arguments, without the output
    const char* text;    // what velqa reads
};

// zint's symbols with their quiet zones, twice the size of one module; qrencode's at 4 pixels.
inline RenderedCode zint(const char* type, const char* data, const char* text = nullptr, int scale = 2)
{
    return {{QStringLiteral("zint"), QStringLiteral("-b"), QLatin1String(type), QStringLiteral("--quietzones"),
             QStringLiteral("--scale=%1").arg(scale), QStringLiteral("-d"), QString::fromUtf8(data)},
            text ? text : data};
}

inline RenderedCode qrencode(const char* data)
{
    return {{QStringLiteral("qrencode"), QStringLiteral("-s"), QStringLiteral("4"), QString::fromUtf8(data)}, data};
}

// Null when the tool is missing or fails.
inline QImage render(const RenderedCode& code)
{
    QStringList arguments = code.command.mid(1);
    arguments << (code.command[0] == QLatin1String("zint") ? QStringLiteral("--direct") : QStringLiteral("-o"));
    if (code.command[0] != QLatin1String("zint"))
        arguments << QStringLiteral("-");
    const std::optional<QByteArray> png = run_tool(code.command[0], arguments, {});
    return png ? QImage::fromData(*png, "PNG").convertToFormat(QImage::Format_RGB32) : QImage();
}

// The pictures in rows of `columns`, `gap` pixels apart and from the page's edges.
inline QImage lay_out(const std::vector<QImage>& pictures, int columns, int gap = 40)
{
    int cell_w = 0, cell_h = 0;
    for (const QImage& p : pictures) {
        cell_w = std::max(cell_w, p.width());
        cell_h = std::max(cell_h, p.height());
    }
    const int rows = (int(pictures.size()) + columns - 1) / columns;
    QImage page(gap + columns * (cell_w + gap), gap + rows * (cell_h + gap), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(QPoint(gap + int(i) % columns * (cell_w + gap), gap + int(i) / columns * (cell_h + gap)),
                          pictures[i]);
    return page;
}

// A page of codes in rows, each row's pictures top-aligned with their own gaps between them (a
// gap after each picture but the last), rows `row_gap` apart, `border` pixels from the edges.
struct CodeRow {
    std::vector<QImage> pictures;
    std::vector<int> gaps;
};

inline QImage rows_page(const std::vector<CodeRow>& rows, int row_gap = 20, int border = 20)
{
    int width = 0, height = border;
    for (const CodeRow& row : rows) {
        int row_width = 0, row_height = 0;
        for (std::size_t i = 0; i < row.pictures.size(); ++i) {
            row_width += row.pictures[i].width() + (i + 1 < row.pictures.size() ? row.gaps.at(i) : 0);
            row_height = std::max(row_height, row.pictures[i].height());
        }
        width = std::max(width, row_width);
        height += row_height + row_gap;
    }
    QImage page(width + 2 * border, height - row_gap + border, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    int top = border;
    for (const CodeRow& row : rows) {
        int left = border, row_height = 0;
        for (std::size_t i = 0; i < row.pictures.size(); ++i) {
            painter.drawImage(left, top, row.pictures[i]);
            left += row.pictures[i].width() + (i + 1 < row.pictures.size() ? row.gaps.at(i) : 0);
            row_height = std::max(row_height, row.pictures[i].height());
        }
        top += row_height + row_gap;
    }
    return page;
}

// Seventeen mixed codes with their quiet zones and digits in three rows, 16 pixels apart but for
// 11 between the first two Code 128 and before the last one; with `extra_code128`, an eighteenth,
// a Code 128 holding it, 11 pixels after the first row. `in_order` gets the texts in reading
// order. Null when zint or qrencode is missing.
inline QImage mixed_rows_page(QStringList* in_order = nullptr, const char* extra_code128 = nullptr)
{
    std::vector<std::vector<RenderedCode>> rows = {
        {qrencode("https://example.org/page-one"), zint("EANX", "590123412345", "5901234123457"),
         zint("CODE128", "VELQA-128"), zint("CODE128", "SECOND-128"), zint("DATAMATRIX", "velqa-matrix", nullptr, 3)},
        {zint("CODE39", "VELQA39"), zint("CODABAR", "A40156B"), zint("AZTEC", "velqa-aztec", nullptr, 3),
         zint("PDF417", "velqa-pdf417"), zint("UPCA", "03600029145", "036000291452")},
        {zint("ITF14", "1540014128876", "15400141288763"), zint("CODE93", "VELQA93"),
         zint("MICROQR", "velqa", nullptr, 3), qrencode("second qr text"), zint("EANX", "9638507", "96385074"),
         zint("CODE128", "LAST-17"), zint("DATAMATRIX", "second matrix", nullptr, 3)},
    };
    std::vector<std::vector<int>> gaps = {{16, 16, 11, 16}, {16, 16, 16, 16}, {16, 16, 16, 16, 11, 16}};
    if (extra_code128) {
        rows[0].push_back(zint("CODE128", extra_code128));
        gaps[0].push_back(11);
    }
    std::vector<CodeRow> page;
    QStringList texts;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        CodeRow row{{}, gaps[r]};
        for (const RenderedCode& code : rows[r]) {
            row.pictures.push_back(render(code));
            if (row.pictures.back().isNull())
                return {};
            texts << QString::fromUtf8(code.text);
        }
        page.push_back(std::move(row));
    }
    if (in_order)
        *in_order = texts;
    return rows_page(page);
}

inline QImage rotated(const QImage& picture, double degrees)
{
    QImage out = picture.transformed(QTransform().rotate(degrees), Qt::SmoothTransformation);
    QImage page(out.size() + QSize(80, 80), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(40, 40, out);
    return page;
}

// zbarimg's readings as "TYPE:data" lines; nothing when it is missing or reads nothing.
inline QStringList zbar_reads(const QImage& page)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("page.png"));
    if (!page.save(file))
        return {};
    const std::optional<QByteArray> out = run_tool(QStringLiteral("zbarimg"), {QStringLiteral("-q"), file}, {});
    return out ? QString::fromUtf8(*out).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// Whether velqa read what zbarimg read in one of its lines.
inline bool read_as_zbar(const std::vector<BarcodeResult>& codes, const QString& zbar_line)
{
    const QString data = zbar_line.section(u':', 1);
    return std::any_of(codes.begin(), codes.end(), [&](const BarcodeResult& c) { return c.text == data; });
}

// zxing-cpp's writer: bars without digits, drawn to fill the size asked. Null when it is missing.
inline QImage zxing_written(const char* format, const char* data, QSize size)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("code.png"));
    const QStringList arguments = {QStringLiteral("-size"),
                                   QStringLiteral("%1x%2").arg(size.width()).arg(size.height()), QLatin1String(format),
                                   QString::fromUtf8(data), file};
    if (!run_tool(QStringLiteral("ZXingWriter"), arguments, {}))
        return {};
    return QImage(file).convertToFormat(QImage::Format_RGB32);
}

// Eighteen codes drawn by zxing-cpp's writer, six to a row in three rows, 12 pixels apart: two QR
// codes, two Data Matrix and two Aztec symbols, two PDF417 and ten linear codes. `in_order` gets
// their texts in reading order. Null when the writer is missing.
inline QImage crowded_codes_page(QStringList* in_order = nullptr)
{
    struct Written {
        const char* format;
        const char* data;
        const char* text; // what is read, when not the data
        QSize size;
    };
    const QSize matrix(120, 120), linear(330, 100), stacked(300, 120);
    const std::vector<std::vector<Written>> rows = {
        {{"QRCode", "https://example.org/crowded", nullptr, matrix},
         {"DataMatrix", "velqa matrix one", nullptr, matrix},
         {"Code128", "VELQA-128", nullptr, linear},
         {"Aztec", "velqa aztec one", nullptr, matrix},
         {"EAN-13", "590123412345", "5901234123457", linear},
         {"PDF417", "velqa pdf one", nullptr, stacked}},
        {{"Code39", "VELQA39", nullptr, linear},
         {"DataMatrix", "velqa matrix two", nullptr, matrix},
         {"EAN-8", "9638507", "96385074", linear},
         {"Aztec", "velqa aztec two", nullptr, matrix},
         {"UPC-A", "03600029145", "036000291452", linear},
         {"QRCode", "second crowded qr", nullptr, matrix}},
        {{"Code93", "VELQA93", nullptr, linear},
         {"Codabar", "A40156B", nullptr, linear},
         {"ITF", "12345678", nullptr, linear},
         {"PDF417", "velqa pdf two", nullptr, stacked},
         {"UPC-E", "0123456", "01234565", linear},
         {"Code128", "LAST-18", nullptr, linear}},
    };
    std::vector<CodeRow> page;
    QStringList texts;
    for (const std::vector<Written>& written : rows) {
        CodeRow row{{}, std::vector<int>(written.size() - 1, 12)};
        for (const Written& w : written) {
            row.pictures.push_back(zxing_written(w.format, w.data, w.size));
            if (row.pictures.back().isNull())
                return {};
            texts << QString::fromUtf8(w.text ? w.text : w.data);
        }
        page.push_back(std::move(row));
    }
    if (in_order)
        *in_order = texts;
    return rows_page(page, 12, 12);
}

// The picture at a share of its size: shrunk smoothly, as a screen shows a picture made
// smaller, or enlarged with crisp edges, each pixel repeated.
inline QImage resized(const QImage& picture, double share)
{
    const QSize size(qRound(picture.width() * share), qRound(picture.height() * share));
    return picture.scaled(size, Qt::IgnoreAspectRatio, share < 1 ? Qt::SmoothTransformation : Qt::FastTransformation);
}

// The picture on a white page, `offset` pixels from its top and left and 40 from the others.
inline QImage placed_at(const QImage& picture, int offset)
{
    QImage page(picture.size() + QSize(offset + 40, offset + 40), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(offset, offset, picture);
    return page;
}

} // namespace velqa::test
