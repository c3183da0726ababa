#pragma once
// The pictures of one code each that the single-code roads read: QR codes of several module
// sizes, versions and error-correction levels, EAN-13, EAN-8, UPC-A, Code 128, Code 39,
// Interleaved 2 of 5, Data Matrix, PDF417 and Aztec, rendered with their quiet zones by qrencode
// and zint (bench/packages.txt) at several scales, some on white and some on a busy background of
// shapes and text. Each carries the text a reader must give and where the code lies in it.
#include "bench/support/six_codes.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

namespace velqa::bench {

struct SingleCode {
    QString name;
    QString text; // what a reader gives, check digits included
    QImage picture;
    QRect code; // the code with its quiet zone, in the picture
};

// The check digit that EAN and UPC append: weights 3 and 1 from the rightmost digit.
inline QString with_check_digit(const QString& digits)
{
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i)
        sum += (digits[digits.size() - 1 - i].digitValue()) * (i % 2 == 0 ? 3 : 1);
    return digits + QString::number((10 - sum % 10) % 10);
}

inline QImage qrencode_with(const QString& data, int module, const char* level, int version = 0)
{
    QStringList arguments{QStringLiteral("-s"), QString::number(module), QStringLiteral("-l"),
                          QLatin1String(level), QStringLiteral("-o"),    QStringLiteral("-")};
    if (version > 0)
        arguments << QStringLiteral("-v") << QString::number(version);
    arguments << data;
    return rendered_by(QStringLiteral("qrencode"), arguments);
}

inline QImage zint_of(const char* type, const QString& data, int scale)
{
    return rendered_by(QStringLiteral("zint"), {QStringLiteral("-b"), QLatin1String(type),
                                                QStringLiteral("--quietzones"), QStringLiteral("--scale=%1").arg(scale),
                                                QStringLiteral("-d"), data, QStringLiteral("--direct")});
}

// Shapes, stripes and lines of text in many colours, the same every run: what lies around a code
// printed on a poster or shown on a web page.
inline void paint_busy_background(QImage& page, std::uint32_t seed)
{
    std::uint32_t state = seed * 2654435761u + 1;
    const auto next = [&state](int bound) {
        state = state * 1664525u + 1013904223u;
        return int((state >> 8) % std::uint32_t(bound));
    };
    QPainter painter(&page);
    QLinearGradient gradient(0, 0, page.width(), page.height());
    gradient.setColorAt(0, QColor::fromHsv(next(360), 90, 230));
    gradient.setColorAt(1, QColor::fromHsv(next(360), 140, 120));
    painter.fillRect(page.rect(), gradient);
    for (int i = 0; i < 40; ++i) {
        const QColor colour = QColor::fromHsv(next(360), 60 + next(190), 40 + next(215));
        const QRect box(next(page.width()), next(page.height()), 10 + next(120), 6 + next(80));
        if (i % 3 == 0)
            painter.setBrush(colour), painter.setPen(Qt::NoPen), painter.drawEllipse(box);
        else
            painter.fillRect(box, colour);
    }
    for (int y = 0; y < page.height(); y += 9 + next(14))
        painter.fillRect(QRect(0, y, page.width(), 1 + next(3)), QColor::fromHsv(next(360), 200, next(255)));
    QFont font = painter.font();
    for (int i = 0; i < 12; ++i) {
        font.setPixelSize(9 + next(20));
        painter.setFont(font);
        painter.setPen(QColor::fromHsv(next(360), next(255), next(180)));
        painter.drawText(next(page.width()) - 40, next(page.height()),
                         QStringLiteral("Order 4471 ships Friday | scan to pay %1").arg(next(100000)));
    }
}

// The code on a page: `margin` pixels around its own quiet zone, white or busy.
inline SingleCode placed(const QString& name, const QString& text, const QImage& code, int margin, bool busy,
                         std::uint32_t seed)
{
    if (code.isNull())
        return {name, text, {}, {}};
    QImage page(code.width() + 2 * margin, code.height() + 2 * margin, QImage::Format_RGB32);
    page.fill(Qt::white);
    if (busy)
        paint_busy_background(page, seed);
    QPainter painter(&page);
    painter.drawImage(margin, margin, code);
    return {name, text, page, QRect(QPoint(margin, margin), code.size())};
}

// The 29 pictures; empty when qrencode or zint is missing or failed on one.
inline std::vector<SingleCode> single_codes()
{
    const QString long_text = QStringLiteral("https://example.org/orders/2027/velqa-single-code-bench?item=") +
                              QString(QLatin1Char('7')).repeated(90);
    struct Qr {
        const char* name;
        QString text;
        int module;
        const char* level;
        int version;
        int margin;
        bool busy;
    };
    const Qr qrs[] = {
        {"QR v1 module 2", QStringLiteral("velqa"), 2, "L", 1, 20, false},
        {"QR v1 module 4", QStringLiteral("velqa one"), 4, "M", 1, 20, false},
        {"QR v2 module 3 busy", QStringLiteral("https://example.org/a"), 3, "M", 2, 80, true},
        {"QR v4 module 5", QStringLiteral("https://example.org/velqa/single/four"), 5, "Q", 4, 30, false},
        {"QR v5 module 3 busy", QStringLiteral("WIFI:T:WPA;S:velqa-lab;P:correct horse battery;;"), 3, "H", 5, 100,
         true},
        {"QR v7 module 6", QStringLiteral("velqa seven ") + QString(QLatin1Char('x')).repeated(60), 6, "M", 7, 20,
         false},
        {"QR v10 module 3 busy", long_text, 3, "L", 10, 90, true},
        {"QR v12 module 4", long_text + QStringLiteral("-twelve"), 4, "H", 12, 20, false},
    };
    std::vector<SingleCode> codes;
    std::uint32_t seed = 1;
    for (const Qr& qr : qrs)
        codes.push_back(placed(QLatin1String(qr.name), qr.text, qrencode_with(qr.text, qr.module, qr.level, qr.version),
                               qr.margin, qr.busy, seed++));
    struct Zint {
        const char* name;
        const char* type;
        QString data; // what zint is given
        QString text; // what a reader gives
        int scale;
        int margin;
        bool busy;
    };
    const QString ean13 = QStringLiteral("590123412345"), ean8 = QStringLiteral("9638507"),
                  upca = QStringLiteral("03600029145");
    const Zint zints[] = {
        {"EAN-13 scale 2", "EANX", ean13, with_check_digit(ean13), 2, 20, false},
        {"EAN-13 scale 3 busy", "EANX", QStringLiteral("400638133393"),
         with_check_digit(QStringLiteral("400638133393")), 3, 70, true},
        {"EAN-13 scale 4", "EANX", QStringLiteral("871125300120"), with_check_digit(QStringLiteral("871125300120")), 4,
         20, false},
        {"EAN-8 scale 2", "EANX", ean8, with_check_digit(ean8), 2, 20, false},
        {"EAN-8 scale 3 busy", "EANX", QStringLiteral("5512345"), with_check_digit(QStringLiteral("5512345")), 3, 60,
         true},
        {"UPC-A scale 2", "UPCA", upca, with_check_digit(upca), 2, 20, false},
        {"UPC-A scale 3 busy", "UPCA", QStringLiteral("01234567890"), with_check_digit(QStringLiteral("01234567890")),
         3, 80, true},
        {"Code 128 scale 1", "CODE128", QStringLiteral("VELQA-128-A"), QStringLiteral("VELQA-128-A"), 1, 20, false},
        {"Code 128 scale 2 busy", "CODE128", QStringLiteral("ship/2027/0042"), QStringLiteral("ship/2027/0042"), 2, 70,
         true},
        {"Code 128 scale 3", "CODE128", QStringLiteral("1234567890123456"), QStringLiteral("1234567890123456"), 3, 20,
         false},
        {"Code 39 scale 2", "CODE39", QStringLiteral("VELQA-39"), QStringLiteral("VELQA-39"), 2, 20, false},
        {"Code 39 scale 3 busy", "CODE39", QStringLiteral("PART 0815"), QStringLiteral("PART 0815"), 3, 70, true},
        {"ITF scale 2", "C25INTER", QStringLiteral("12345678"), QStringLiteral("12345678"), 2, 20, false},
        {"ITF scale 3 busy", "C25INTER", QStringLiteral("0123456789"), QStringLiteral("0123456789"), 3, 70, true},
        {"Data Matrix scale 3", "DATAMATRIX", QStringLiteral("velqa-matrix"), QStringLiteral("velqa-matrix"), 3, 20,
         false},
        {"Data Matrix scale 5 busy", "DATAMATRIX", QStringLiteral("lot 7731 / best before 2028-03"),
         QStringLiteral("lot 7731 / best before 2028-03"), 5, 80, true},
        {"Data Matrix scale 2", "DATAMATRIX", QStringLiteral("DM-2"), QStringLiteral("DM-2"), 2, 20, false},
        {"PDF417 scale 2", "PDF417", QStringLiteral("velqa-pdf417"), QStringLiteral("velqa-pdf417"), 2, 20, false},
        {"PDF417 scale 3 busy", "PDF417", QStringLiteral("boarding pass VQ 417 seat 12C"),
         QStringLiteral("boarding pass VQ 417 seat 12C"), 3, 70, true},
        {"Aztec scale 3", "AZTEC", QStringLiteral("velqa-aztec"), QStringLiteral("velqa-aztec"), 3, 20, false},
        {"Aztec scale 5 busy", "AZTEC", QStringLiteral("ticket 2027-01-01 zone B"),
         QStringLiteral("ticket 2027-01-01 zone B"), 5, 90, true},
    };
    for (const Zint& z : zints)
        codes.push_back(
            placed(QLatin1String(z.name), z.text, zint_of(z.type, z.data, z.scale), z.margin, z.busy, seed++));
    for (const SingleCode& c : codes)
        if (c.picture.isNull())
            return {};
    return codes;
}

} // namespace velqa::bench
