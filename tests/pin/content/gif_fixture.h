#pragma once
// Small animated GIFs written byte by byte for the tests: a coloured bar that moves one step per
// frame over a light background, every frame with the same declared delay.
#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>

#include <optional>

namespace velqa::test {

struct GifSpec {
    QSize size{80, 48};
    int frames = 10;
    int delay_cs = 0;         // hundredths of a second, as the format stores it
    std::optional<int> loops; // the looping extension's count; none writes no extension
};

QByteArray make_gif(const GifSpec& spec);
// Writes make_gif(spec) to path; false when the file cannot be written.
bool write_gif(const QString& path, const GifSpec& spec);

} // namespace velqa::test
