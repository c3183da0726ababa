#pragma once
// The placeholder expansion of a watermark's text. Needs nothing but QtCore, so it can be tested
// on any text alone.

#include <QDateTime>
#include <QString>

namespace velqa {

// "$format$" fields become the time in that format, "$$" a dollar sign; the rest stays as is.
QString expand_watermark_text(const QString& text, const QDateTime& time);

} // namespace velqa
