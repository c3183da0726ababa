/*
 * Splits a tall image into overlapping strips, has each one recognised, and moves the results back
 * into image coordinates. The cores tile the height without gaps, so a line's mean height falls
 * into one core only.
 */
#include "ocr/ocr_bands.h"

#include <algorithm>

namespace velqa {

// Capping the overlap at a quarter band keeps step positive. Height 2500, band 1000, overlap 100
// give step 800 and n = 4; the second core is 625 to 1250, its rows 525 to 1350.
QList<OcrBand> plan_bands(int height, int band_height, int overlap)
{
    if (!(band_height < height && band_height > 0))
        return {OcrBand{0, height, 0, height}};
    const int d = std::min(band_height / 4, std::max(overlap, 0));
    const int step = band_height - 2 * d;
    const int n = (height + step - 1) / step;
    QList<OcrBand> bands;
    for (int l = 0; l < n; ++l) {
        OcrBand b;
        // 64-bit arithmetic keeps height * l from overflowing.
        b.core_start = static_cast<std::int32_t>(std::int64_t(height) * l / n);
        b.core_end = static_cast<std::int32_t>(std::int64_t(height) * (l + 1) / n);
        b.start = std::max(b.core_start - d, 0);
        b.end = std::min(b.core_end + d, height);
        bands.append(b);
    }
    return bands;
}

QList<OcrLine> recognize_in_bands(const QImage& image, int band_height, int overlap, const BandRecognizer& recognize,
                                  const std::atomic<bool>* cancel)
{
    const QList<OcrBand> bands = plan_bands(image.height(), band_height, overlap);
    if (bands.size() == 1)
        return recognize(image);
    QList<OcrLine> kept;
    for (const OcrBand& band : bands) {
        if (cancel && cancel->load())
            return {};
        const QImage part = image.copy(0, band.start, image.width(), band.end - band.start);
        for (OcrLine line : recognize(part)) {
            if (line.polygon.isEmpty())
                continue;
            double sum_y = 0;
            for (QPointF& p : line.polygon) {
                p.ry() += band.start;
                sum_y += p.y();
            }
            for (auto& word : line.words)
                word.second.translate(0, band.start);
            const double mean = sum_y / double(line.polygon.size());
            // Half-open: a mean of exactly 625 belongs to the second band alone.
            if (band.core_start <= mean && mean < band.core_end)
                kept.append(std::move(line));
        }
    }
    return kept;
}

} // namespace velqa
