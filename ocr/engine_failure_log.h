#pragma once
// The OCR engine's failure texts in the log's language: the engine composes them in Chinese, and
// a log read in English must not carry them inside its English lines. Pure; any thread.

#include <QString>

namespace velqa {

// what rendered through its log template ("rec 推理失败: {detail}" and the other engine forms):
// English in a language other than Chinese, its values kept; a text of no form as it stands.
QString engine_failure_log_text(const QString& what);

} // namespace velqa
