#include "platform/base/font_families.h"

#include <QHash>

namespace velqa::platform {

namespace {

struct FamilyRow {
    const char* program_family;
    const char* installed_family;
};

// SimSun and PMingLiU are serif faces on Windows; the sans CJK faces stand in so that the choice
// list does not mix in a serif look the user did not pick elsewhere.
constexpr FamilyRow kFamilyRows[] = {
    {"Segoe UI", "Noto Sans"},
    {"Segoe UI Variable Text", "Noto Sans"},
    {"Arial", "Noto Sans"},
    {"Microsoft YaHei", "Noto Sans CJK SC"},
    {"Microsoft YaHei UI", "Noto Sans CJK SC"},
    {"SimSun", "Noto Sans CJK SC"},
    {"SimHei", "Noto Sans CJK SC"},
    {"Microsoft JhengHei", "Noto Sans CJK TC"},
    {"Microsoft JhengHei UI", "Noto Sans CJK TC"},
    {"PMingLiU", "Noto Sans CJK TC"},
    {"Yu Gothic UI", "Noto Sans CJK JP"},
    {"Meiryo", "Noto Sans CJK JP"},
    {"Meiryo UI", "Noto Sans CJK JP"},
    {"MS UI Gothic", "Noto Sans CJK JP"},
    {"Malgun Gothic", "Noto Sans CJK KR"},
    {"Gulim", "Noto Sans CJK KR"},
    {"Consolas", "DejaVu Sans Mono"},
    {"Segoe UI Emoji", "Noto Color Emoji"},
};

const QHash<QString, QString>& family_table()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> rows;
        for (const FamilyRow& row : kFamilyRows)
            rows.insert(QString::fromUtf8(row.program_family), QString::fromUtf8(row.installed_family));
        return rows;
    }();
    return table;
}

} // namespace

QString installed_font_family(const QString& family)
{
    return family_table().value(family, family);
}

} // namespace velqa::platform
