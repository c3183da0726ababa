#pragma once
// The length of a text as the user counts it: Unicode code points, a surrogate pair once and an
// unpaired surrogate once. Shared by the recognition records, the translation providers' limits
// and the translation windows' counts. Any thread.

#include <QString>

namespace velqa {

qsizetype code_point_count(const QString& text);

} // namespace velqa
