#pragma once
// The records in-place translation carries each recognised paragraph of an image in: what was
// recognised (and its translation once it arrives), the frame of a paragraph made of one tilted
// or vertical line, and what is to be painted. Coordinates are pixels of the source image, except
// an oriented block's painted geometry, which is in the block's own frame mapped by `transform`.

#include <QColor>
#include <QFont>
#include <QList>
#include <QMetaType>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <optional>

namespace velqa {

// The frame of one tilted or vertical line.
struct OrientedTextGeometry {
    QPolygonF polygon; // the four recognised corners
    double width = 0;  // along the text, in the line's own frame
    double height = 0;
    QTransform transform; // (0, 0, width, height) onto polygon
    bool vertical = false;
};

// One recognised paragraph.
struct OverlayTextBlock {
    QString text;             // the lines joined for translation
    QStringList source_lines; // each line's trimmed text
    QString translation;      // empty until it arrives
    QRectF rect;              // union of the line boxes
    QList<QRectF> line_rects;
    int line_count = 0;
    double line_height = 0; // the tallest line box
    std::optional<OrientedTextGeometry> oriented;
    // The pixel size of the source text as its ink measures, once planning has read it; 0 until
    // then (the size is then told from the line boxes).
    double text_pixel_size = 0;
};

// One planned block, ready to paint.
struct OverlayPaintedBlock {
    QRectF rect;          // the text area (an oriented block's frame rectangle)
    QRect cover;          // the pixels repainted with the background
    QRegion cover_region; // cover less the other blocks: what is filled and clips the text
    QColor background;
    QColor text_color;
    QFont font;
    QString text;
    QStringList lines;
    QList<QRectF> line_rects;
    QList<QPointF> baselines;
    QTransform transform;
    int alignment = Qt::AlignLeft;
    // Words the source set bold inside text of the regular weight that the translation keeps as
    // they were (names, numbers, codes): painted bold wherever they stand in `lines`.
    QStringList bold_words;
};

} // namespace velqa

// Lists of blocks travel from the translation worker's thread to the GUI thread.
Q_DECLARE_METATYPE(velqa::OverlayTextBlock)
