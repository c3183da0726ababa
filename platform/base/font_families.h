#pragma once
// The font families the program names (its Windows vocabulary: "Segoe UI", "Microsoft YaHei UI",
// "Yu Gothic UI" …) mapped onto the families installed here, through one table. Apply it before
// comparing a family with what the font system reports, and when building a QFont.

#include <QString>

namespace velqa::platform {

// The installed counterpart of family; family itself when the table has no row for it.
QString installed_font_family(const QString& family);

} // namespace velqa::platform
