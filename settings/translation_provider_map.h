#pragma once
// The translation providers' settings-key prefixes and the month key of the usage counters.
// Threads: pure functions over constant tables; any thread.

#include <QDate>
#include <QString>

namespace velqa {

// "deepl", "deepseek" and the custom slots: the id; the seven web services: id + "_translate";
// any other text: empty.
QString translation_provider_key_prefix(const QString& provider);
// "yyyyMM" of the given day (today when none), independent of the user's locale.
QString usage_month_key(const QDate& day = QDate::currentDate());

} // namespace velqa
