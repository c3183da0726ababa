#pragma once
// The places of a picture that may each hold one code: groups of marks that blank margins set
// apart from the page around them. Reading a code in its own small crop keeps the reader
// library from meeting two alike codes in one call and lets it find the symbols it reads only
// one of per picture. Pure computation: any thread.

#include <QRect>

#include <vector>

class QImage;

namespace velqa {

// grey: Format_Grayscale8. The page is the commonest grey level; a mark is any pixel well away
// from it, so dark codes on light ground and light codes on dark ground both count. Marks
// closer than kRegionGap pixels join one region; each region is grown by kRegionMargin pixels
// (the code's quiet zone) and kept inside the picture. Regions smaller than a code can be are
// left out; the largest come first.
std::vector<QRect> code_regions(const QImage& grey);

// The same within one area of the picture, with the page's grey level given: the regions that are
// left of an area once the codes read in it are painted over. `gap`: marks closer than this join
// one region (0: only marks in touching cells).
std::vector<QRect> code_regions(const QImage& grey, int page, const QRect& within, int gap);
std::vector<QRect> code_regions(const QImage& grey, int page, const QRect& within);

inline constexpr int kRegionGap = 24;
// How far from the page a pixel's grey level must be to count as a mark.
inline constexpr int kInkContrast = 64;
inline constexpr int kRegionMargin = 8;
// More regions than this make the reading read the picture whole for matrix symbols.
inline constexpr int kMaxRegions = 128;

// The commonest grey level of a Format_Grayscale8 picture, over a sample of its pixels.
int page_level(const QImage& grey);

} // namespace velqa
