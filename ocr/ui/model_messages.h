#pragma once
// The OCR engine library's messages in the interface language. The library reports its failures
// as fixed texts with the paths and the system's error texts in them ("复制 {} 失败: {}"); the
// model dialog shows them through this table, which turns each into its interface text with the
// same parts in place (parts that are library texts themselves as well). A text the table does
// not know, such as ONNX Runtime's own message, stays as it is. GUI thread.

#include <QString>

namespace velqa {

QString model_message_text(const QString& library_message);

} // namespace velqa
