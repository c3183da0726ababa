#pragma once
// Whether a character is drawn as something one can see: a picture's ink (its pixels other than
// the background, its top-left pixel), cut to its bounds, is not empty, and it is not the ink of a
// character no font has, which a font draws as its missing-glyph box.
#include <QImage>
#include <QRect>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace velqa::test {

// The ink of a picture cut to its bounds; a null picture where it has none.
inline QImage ink_picture(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    return right < 0 ? QImage() : image.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
}

// Expects each control character of a table (C0: NUL, a letter's control, backspace, escape, the
// last; DEL; C1: the first, next line, the control sequence introducer, the last), and each of
// extra, drawn visibly, where draw gives the picture of a text shown alone.
inline void expect_drawn_visibly(const std::function<QImage(const QString&)>& draw,
                                 std::initializer_list<char16_t> extra = {})
{
    // No character is assigned to U+0378, so every font draws it as its missing glyph.
    const QImage missing = ink_picture(draw(QString(QChar(0x0378))));
    std::vector<char16_t> characters = {0x00, 0x03, 0x08, 0x1B, 0x1F, 0x7F, 0x80, 0x85, 0x9B, 0x9F};
    characters.insert(characters.end(), extra.begin(), extra.end());
    for (const char16_t c : characters) {
        SCOPED_TRACE(QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper().toStdString());
        const QImage drawn = ink_picture(draw(QString(QChar(c))));
        EXPECT_FALSE(drawn.isNull()) << "drawn as nothing";
        EXPECT_NE(drawn, missing) << "drawn as the missing glyph";
    }
}

} // namespace velqa::test
