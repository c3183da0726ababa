/*
 * Starts a recognition as soon as the toast is built and, when the result arrives, copies a table
 * or the plain text and says so in the toast. The toast passes itself to RecognizeThread::launch()
 * as the context, which ties on_recognized() to its thread and its lifetime. An error status is
 * shown and ends the handling before the clipboard is touched.
 */
#include "recognition/recognition_toast.h"

#include "core/logger.h"
#include "recognition/recognize_thread.h"
#include "recognition/recognized_text.h"
#include "recognition/text_table/table_export.h"
#include "save/image_delivery.h"
#include "settings/tool_settings_manager.h"
#include "ui/i18n.h"

#include <QClipboard>
#include <QGuiApplication>

namespace velqa {

namespace {

// Has to match the context written in QT_TRANSLATE_NOOP below, or the lookup would not find those
// strings.
const char* const kToastContext = "TextRecognitionWindow";

QString tr_toast(const char* text)
{
    return tr(text, kToastContext);
}

} // namespace

RecognitionToast::RecognitionToast(const QImage& image) : Toast(tr_toast("Recognizing..."))
{
    RecognizeThread::launch(image, this,
                            [this](QList<OcrTextLine> lines, QString status, text_table::Table table, OcrResult) {
                                on_recognized(lines, status, table);
                            });
}

void RecognitionToast::on_recognized(const QList<OcrTextLine>& lines, const QString& status,
                                     const text_table::Table& table)
{
    if (!status.isEmpty()) {
        show_text(recognition_error_text(status));
        return;
    }
    // When tables are preferred but none was rebuilt, the plain text is copied instead.
    if (!table.cells.isEmpty() && ToolSettingsManager::instance()->ocr_result_view() == QLatin1String("table")) {
        text_table::copy_table_to_clipboard(styled_table(table));
        keep_serving_clipboard();
        log_info(LogMessage("文字识别完成并直接复制表格: {rows} 行 {columns} 列",
                            {{"rows", table.rows}, {"columns", table.cols}}),
                 "OCR");
        // QT_TRANSLATE_NOOP only marks the text for translation, so table_size_text() receives the
        // untranslated source.
        show_text(
            table_size_text(QT_TRANSLATE_NOOP("TextRecognitionWindow", "Copied table (%1 rows × %2 columns)"), table));
        return;
    }
    const QString text = recognized_text(lines);
    QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
    keep_serving_clipboard();
    // text.size() would count UTF-16 units, two for a character stored as a surrogate pair.
    const qsizetype count = code_point_count(text);
    log_info(LogMessage("文字识别完成并直接复制: {count} 个字符", {{"count", qlonglong(count)}}), "OCR");
    show_text(tr_toast("Copied %1 characters").replace(QLatin1String("%1"), QString::number(count)));
}

RecognitionToast* start_text_recognition(const QImage& image)
{
    return new RecognitionToast(image);
}

} // namespace velqa
