/*
 * Turns recognised lines, tables and status words into what the user reads, under the settings in
 * force at the time of the call. Text goes through the OCR formatters and is then trimmed together
 * with its sources. Messages are stored in English and translated only when one is asked for.
 */
#include "recognition/recognized_text.h"

#include "ocr/model_download.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QtGlobal>

#include <array>

namespace velqa {

namespace {

// The context handed to tr(). The QT_TRANSLATE_NOOP entries repeat it as a literal, so both must
// change together or the lookup misses them.
const char* const kRecognizedTextContext = "TextRecognitionWindow";

struct StatusText {
    const char* status;
    const char* text;
};

constexpr std::array<StatusText, 5> kStatusTexts = {{
    {"unavailable",
     QT_TRANSLATE_NOOP("TextRecognitionWindow", "This build does not include the text recognition engine.")},
    {"no_text", QT_TRANSLATE_NOOP("TextRecognitionWindow", "No text found in the selection.")},
    {"no_model", QT_TRANSLATE_NOOP("TextRecognitionWindow", "No PP-OCR model is installed. Download one in Settings > "
                                                            "Screenshot > Text Recognition.")},
    {"no_runtime",
     QT_TRANSLATE_NOOP("TextRecognitionWindow", "ONNX Runtime, which PP-OCR needs, is not installed. "
                                                "Download it in Settings > Screenshot > Text Recognition.")},
    {"model_broken", QT_TRANSLATE_NOOP("TextRecognitionWindow",
                                       "The PP-OCR model could not be loaded. Download it again or choose another one "
                                       "in Settings > Screenshot > Text Recognition.")},
}};

// The same advice for a build that cannot download: the user adds the files by hand.
constexpr std::array<StatusText, 3> kLocalStatusTexts = {{
    {"no_model", QT_TRANSLATE_NOOP("TextRecognitionWindow",
                                   "No PP-OCR model is installed. Add one from local files in Settings > Screenshot > "
                                   "Text Recognition > Manage Models > “Add Local Model...”.")},
    {"no_runtime",
     QT_TRANSLATE_NOOP("TextRecognitionWindow", "ONNX Runtime, which PP-OCR needs, is not installed. Put "
                                                "libonnxruntime.so.1 (version 1.24 or later) in the models folder "
                                                "(Settings > Screenshot > Text Recognition > Manage Models > “Open "
                                                "Models Folder”).")},
    {"model_broken", QT_TRANSLATE_NOOP("TextRecognitionWindow",
                                       "The PP-OCR model could not be loaded. Add it again from local files or choose "
                                       "another one in Settings > Screenshot > Text Recognition.")},
}};

// Runtime and models are offered separately: "no_runtime" asks about the one, any other status
// about the other.
bool download_offered_for(const QString& status)
{
    return status == QLatin1String("no_runtime") ? runtime_download_offered() : model_downloads_offered();
}

} // namespace

FormattedOcrText format_recognized_text(const QList<OcrTextLine>& lines, const ToolSettingsManager* settings)
{
    if (!settings)
        settings = ToolSettingsManager::instance();
    FormattedOcrText out =
        format_ocr_text(lines, settings->ocr_layout_mode(), settings->ocr_remove_spaces(), settings->ocr_punctuation());
    // a and b become the half-open range to keep: "  ab " gives 2 and 4. With white space alone, a
    // reaches the end and the text comes out empty.
    qsizetype a = 0;
    qsizetype b = out.text.size();
    while (a < b && out.text.at(a).isSpace())
        ++a;
    while (b > a && out.text.at(b - 1).isSpace())
        --b;
    out.text = out.text.mid(a, b - a);
    // Sources share the text's indexes, capped in case the list is shorter: 3 sources and the
    // range 2 to 4 keep one entry. The length cannot go negative, which mid() would take as no
    // limit.
    const qsizetype first = std::min(a, out.sources.size());
    out.sources = out.sources.mid(first, std::min(b, out.sources.size()) - first);
    return out;
}

QString recognized_text(const QList<OcrTextLine>& lines)
{
    return format_recognized_text(lines).text;
}

text_table::Table styled_table(const text_table::Table& table)
{
    // Read once up front, so the whole table is styled by the same rules.
    const ToolSettingsManager* settings = ToolSettingsManager::instance();
    const bool remove_spaces = settings->ocr_remove_spaces();
    const QString punctuation = settings->ocr_punctuation();
    return table.with_texts([&](const QString& text) {
        if (text.isEmpty())
            return text;
        OcrTextLine line;
        line.text = text;
        line.right = 1;
        line.bottom = 1;
        // The layout is fixed to "multiline"; the user's layout mode does not reach table cells.
        return format_ocr_plain_text({line}, QStringLiteral("multiline"), remove_spaces, punctuation);
    });
}

QString selected_characters_text(const QString& selection)
{
    return tr("Selected %1 characters", kRecognizedTextContext)
        .replace(QLatin1String("%1"), QString::number(code_point_count(selection)));
}

QString table_size_text(const char* english, const text_table::Table& table)
{
    // The first replacement inserts digits only, so it cannot create a "%2" for the second to hit.
    return tr(english, kRecognizedTextContext)
        .replace(QLatin1String("%1"), QString::number(table.rows))
        .replace(QLatin1String("%2"), QString::number(table.cols));
}

QString recognition_error_text(const QString& status)
{
    // Goes first because its three status words also stand in the general table, whose rows would
    // otherwise win. "no_model" with downloads on offer falls through to the general row, as does
    // "no_text", which has no local one.
    for (const StatusText& row : kLocalStatusTexts) {
        if (status == QLatin1String(row.status) && !download_offered_for(status))
            return tr(row.text, kRecognizedTextContext);
    }
    for (const StatusText& row : kStatusTexts) {
        if (status == QLatin1String(row.status))
            return tr(row.text, kRecognizedTextContext);
    }
    return tr("Text recognition failed.", kRecognizedTextContext);
}

} // namespace velqa
