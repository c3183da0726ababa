/*
 * Folds a per-unit source map into runs and unfolds it again.
 */
#include "recognition/source_runs.h"

namespace velqa {

namespace {

// An unsourced run takes in units with a negative line; a sourced one needs the same line and the
// next character: a run from (2, 5) of length 3 accepts only (2, 8).
bool continues(const SourceRun& run, const OcrCharSource& next)
{
    if (!run.sourced)
        return next.line_index < 0;
    return next.line_index == run.first.line_index && next.char_index == run.first.char_index + run.length;
}

} // namespace

QList<SourceRun> compress_sources(const QList<OcrCharSource>& sources)
{
    QList<SourceRun> runs;
    for (const OcrCharSource& source : sources) {
        if (!runs.isEmpty() && continues(runs.last(), source)) {
            ++runs.last().length;
            continue;
        }
        // Any negative line is stored as (-1, -1), so expand_sources() returns that pair whatever
        // the character index was.
        const bool sourced = source.line_index >= 0;
        runs.append(SourceRun{sourced ? source : OcrCharSource{-1, -1}, 1, sourced});
    }
    return runs;
}

QList<OcrCharSource> expand_sources(const QList<SourceRun>& runs)
{
    qsizetype total = 0;
    for (const SourceRun& run : runs)
        total += run.length;
    QList<OcrCharSource> sources;
    sources.reserve(total);
    for (const SourceRun& run : runs) {
        for (qsizetype i = 0; i < run.length; ++i)
            sources.append(run.sourced ? OcrCharSource{run.first.line_index, run.first.char_index + std::int32_t(i)}
                                       : OcrCharSource{-1, -1});
    }
    return sources;
}

} // namespace velqa
