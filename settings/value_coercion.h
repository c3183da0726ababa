#pragma once
// Turning a stored value (INI values come back as text, hand-edited files hold anything) into
// the kind of its default, so that a read never changes a setting's type.

#include <QVariant>

#include <optional>

namespace velqa {

// A tool property (the defaults file's kinds): bool is true only for "1", "true", "yes", "on"
// (any case); a whole number is the stored number truncated toward zero, the default when the
// value is no finite number within 64 bits; a real is the stored number or the default; text is
// the stored value as text.
QVariant coerce_tool_value(const QVariant& stored, const QVariant& default_value);

// A settings key (the key table's kinds: bool, text, 64-bit integer, real, text list, list of
// 64-bit integers): the stored value converted to the default's kind; the default when it does
// not convert. An invalid default passes the stored value on unchanged.
QVariant coerce_setting_value(const QVariant& stored, const QVariant& default_value);

// A stored value of a ranged number setting: a 64-bit integer (integer true; a stored fraction is
// truncated toward zero) or a finite real, when it is a number within minimum..maximum (bounds
// included); nothing otherwise, so that a caller falls back rather than wraps or clamps.
std::optional<QVariant> number_in_range(const QVariant& stored, bool integer, double minimum, double maximum);

} // namespace velqa
