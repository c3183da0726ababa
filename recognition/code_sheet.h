#pragma once
// A grey copy of the picture, or of a part of it, that code reads are made on. Each code read in
// it is painted over with the ground around it, so that the next read of the same place sees only
// what is left; and a look at a place tells which further reads could find anything there. Pure
// computation: any thread; a sheet is written by one thread at a time.

#include <QImage>
#include <QPolygonF>
#include <QRect>
#include <QTransform>

namespace velqa {

struct CodeSheet {
    QImage grey;           // Format_Grayscale8, the sheet's own pixels
    QTransform to_picture; // from the sheet's pixels to the picture's
    int page = 255;        // the page's grey level: marks are what stands away from it
};

// grey: Format_Grayscale8; the sheet shares its pixels (until it paints over a code) with any
// other copy of them.
CodeSheet whole_sheet(QImage grey);
// The same pixels with their grey levels inverted: light codes on dark ground read as dark ones.
CodeSheet inverted_sheet(const CodeSheet& sheet);
// Halved in each direction, each 2 by 2 block averaged so that thin bars stay grey: a code printed
// large has spaces wider than the margins that set regions apart and bars wider than the reader's
// local threshold sees across; at half the size it is one region of ordinary bars again.
CodeSheet halved_sheet(const CodeSheet& sheet);
// One area at `times` its size, smoothly: a small code softened by scaling misses the detectors'
// patterns by a pixel here and there, and meets them enlarged.
CodeSheet enlarged_sheet(const CodeSheet& sheet, const QRect& area, int times);

// Paints the outline (sheet pixels) and a pixel or two around it with the light level of the
// code inside it, its ground.
void blank_outline(CodeSheet& sheet, const QPolygonF& outline);

// What an area of a sheet shows to the reads beyond the plain one.
struct AreaLook {
    bool dark = false;   // most of it is dark: a light code on dark ground may lie there
    bool soft = false;   // many of its pixels lie between its lightest and darkest: edges softened by scaling
    bool coarse = false; // it holds solid marks kSolidSide pixels a side: modules or bars that read better halved
};

AreaLook look_at(const CodeSheet& sheet, const QRect& area);

inline constexpr int kSolidSide = 6;

} // namespace velqa
