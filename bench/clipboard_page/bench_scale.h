#pragma once
// VELQA_BENCH_SCALE (a positive number, 1 when unset) scales a benchmark's data down (or up) when
// a full run takes too long or the disk is short.
#include <QtGlobal>

#include <algorithm>
#include <cmath>

inline double bench_scale()
{
    bool ok = false;
    const double scale = qEnvironmentVariable("VELQA_BENCH_SCALE").toDouble(&ok);
    return ok && scale > 0 ? scale : 1.0;
}

inline qint64 scaled(qint64 full)
{
    return std::max<qint64>(1, std::llround(double(full) * bench_scale()));
}
