#pragma once
// A source map kept compactly for the text recognition window's undo snapshots: recognised text
// maps unit after unit to consecutive characters of one line, so a map is held as the runs where
// it does so (inserted characters, (-1, -1), are a run of their own). The window keeps one per
// undo step, up to 200: as whole maps, eight bytes a unit, those of a 50,000-character text alone
// would take 80 MB. Pure functions: any thread.

#include "ocr/ocr_result.h"

#include <QList>

namespace velqa {

struct SourceRun {
    OcrCharSource first; // the source of the run's first unit
    qsizetype length = 0;
    bool sourced = false; // later units follow first's character one by one; else all (-1, -1)
};

QList<SourceRun> compress_sources(const QList<OcrCharSource>& sources);
QList<OcrCharSource> expand_sources(const QList<SourceRun>& runs);

} // namespace velqa
