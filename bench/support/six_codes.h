#pragma once
// The picture the code-scan benchmarks read: two QR codes, EAN-13, Code 128, PDF417 and Data
// Matrix in one row, rendered by qrencode and zint (bench/packages.txt). A null image when either
// program is missing.
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace velqa::bench {

inline QImage rendered_by(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return {};
    return QImage::fromData(process.readAllStandardOutput(), "PNG").convertToFormat(QImage::Format_RGB32);
}

inline QImage zint(const char* type, const char* data, int scale)
{
    return rendered_by(QStringLiteral("zint"), {QStringLiteral("-b"), QLatin1String(type),
                                                QStringLiteral("--quietzones"), QStringLiteral("--scale=%1").arg(scale),
                                                QStringLiteral("-d"), QLatin1String(data), QStringLiteral("--direct")});
}

inline QImage qrencode(const char* data)
{
    return rendered_by(QStringLiteral("qrencode"),
                       {QStringLiteral("-s"), QStringLiteral("4"), QStringLiteral("-o"), QStringLiteral("-"), data});
}

// The six codes in one row, 30 pixels apart.
inline QImage six_codes()
{
    const QImage codes[] = {qrencode("velqa first qr"),        qrencode("https://example.org/second"),
                            zint("EANX", "590123412345", 2),   zint("CODE128", "VELQA-128-A", 2),
                            zint("PDF417", "velqa-pdf417", 2), zint("DATAMATRIX", "velqa-matrix", 3)};
    constexpr int kGap = 30;
    int width = kGap, height = 0;
    for (const QImage& c : codes) {
        if (c.isNull())
            return {};
        width += c.width() + kGap;
        height = std::max(height, c.height());
    }
    QImage page(width, height + 2 * kGap, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    int left = kGap;
    for (const QImage& c : codes) {
        painter.drawImage(left, kGap, c);
        left += c.width() + kGap;
    }
    return page;
}

} // namespace velqa::bench
