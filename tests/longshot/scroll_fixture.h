#pragma once
// A tall noise picture with a fixed header and footer, and the frames a window scrolled over it
// shows: what a scrolling capture sees.

#include "longshot/stitch_frame.h"

#include <QByteArray>
#include <QImage>

#include <cstring>
#include <random>

namespace velqa::test {

struct ScrolledPage {
    int width = 200;
    int rows = 1200;
    int frame_rows = 300;
    int bar = 20;
    QByteArray picture; // BGRA, alpha 255

    explicit ScrolledPage(unsigned seed = 1)
    {
        picture.resize(qsizetype(width) * rows * 4);
        std::mt19937 random(seed);
        for (qsizetype i = 0; i < picture.size(); ++i)
            picture[i] = static_cast<char>(i % 4 == 3 ? 255 : random() & 0xff);
    }

    qsizetype stride() const { return qsizetype(width) * 4; }
    int last_offset() const { return rows - frame_rows; }

    QByteArray frame_bytes(int offset) const
    {
        QByteArray out(stride() * frame_rows, Qt::Uninitialized);
        const int visible = frame_rows - 2 * bar;
        std::memcpy(out.data(), picture.constData(), static_cast<std::size_t>(stride() * bar));
        std::memcpy(out.data() + stride() * bar, picture.constData() + stride() * (bar + offset),
                    static_cast<std::size_t>(stride() * visible));
        std::memcpy(out.data() + stride() * (bar + visible), picture.constData() + stride() * (rows - bar),
                    static_cast<std::size_t>(stride() * bar));
        return out;
    }

    StitchFrame frame(int offset, int id) const
    {
        StitchFrame f;
        f.pixels = frame_bytes(offset);
        f.width = width;
        f.height = frame_rows;
        f.id = id;
        f.direction = QStringLiteral("vertical");
        return f;
    }

    // The page as the stitcher exports it (32-bit ARGB, which is BGRA in memory).
    QImage image() const
    {
        return QImage(reinterpret_cast<const uchar*>(picture.constData()), width, rows, int(stride()),
                      QImage::Format_ARGB32)
            .copy();
    }
};

} // namespace velqa::test
