#pragma once
// The grey copies of a picture that code reading looks at: the picture itself and smaller copies
// of it. A code printed large has spaces between its bars wider than the margins that set regions
// apart, and bars wider than the reader's local threshold sees across; at half or a quarter of
// the size it is one region of ordinary bars again. Pure computation: any thread.

#include <QImage>

#include <vector>

namespace velqa {

struct CodeLevel {
    QImage grey;     // Format_Grayscale8
    QImage inverted; // the same with its grey levels inverted, for light codes on dark ground
    int factor = 1;  // pixels of the picture per pixel of this copy
};

// A copy with its inverted twin.
CodeLevel code_level(QImage grey, int factor);

// grey: Format_Grayscale8. The picture first, then copies halved in each direction while the
// shorter side keeps at least kMinLevelSide pixels, down to kMaxLevelFactor.
std::vector<CodeLevel> code_levels(const QImage& grey);

inline constexpr int kMaxLevelFactor = 4;
inline constexpr int kMinLevelSide = 48;

} // namespace velqa
