#pragma once
// Tall images are recognised in overlapping horizontal bands: each band contributes only the
// lines whose middle lies in its core rows, so a line cut by one band edge is read whole by the
// neighbouring band. Pure functions, any thread.

#include "ocr/ocr_result.h"

#include <QImage>
#include <QList>

#include <atomic>
#include <cstdint>
#include <functional>

namespace velqa {

struct OcrBand {
    std::int32_t start = 0; // rows copied for the band, end exclusive
    std::int32_t end = 0;
    std::int32_t core_start = 0; // rows whose lines the band keeps
    std::int32_t core_end = 0;
    bool operator==(const OcrBand&) const = default;
};

QList<OcrBand> plan_bands(int height, int band_height, int overlap);

using BandRecognizer = std::function<QList<OcrLine>(const QImage& band)>;

// A set cancel flag, looked at before every band, ends the run with no lines.
QList<OcrLine> recognize_in_bands(const QImage& image, int band_height, int overlap, const BandRecognizer& recognize,
                                  const std::atomic<bool>* cancel);

} // namespace velqa
