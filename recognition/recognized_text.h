#pragma once
// The recognised text and table under the user's current layout, space and punctuation
// settings, and the user's words for a recognition that failed. GUI thread (they read the
// process-wide settings).

#include "ocr/ocr_result.h"
#include "recognition/ocr_text_format.h"
#include "recognition/text_table/table.h"

#include <QString>

namespace velqa {

class ToolSettingsManager;

// The formatted text without white space at its ends, sources trimmed alike; settings null: the
// process-wide store.
FormattedOcrText format_recognized_text(const QList<OcrTextLine>& lines, const ToolSettingsManager* settings = nullptr);
QString recognized_text(const QList<OcrTextLine>& lines);
// Every non-empty cell text through the space and punctuation rules, as one line.
text_table::Table styled_table(const text_table::Table& table);
// "Selected %1 characters" with the selection's code points.
QString selected_characters_text(const QString& selection);
// The translation of english with "%1" the table's rows and "%2" its columns.
QString table_size_text(const char* english, const text_table::Table& table);
// The text for a status word of the recognition thread; any unknown word is a plain failure. The
// advice for a missing or broken model or runtime points to a download only where this build
// offers one, and to the files to add by hand otherwise.
QString recognition_error_text(const QString& status);

} // namespace velqa
