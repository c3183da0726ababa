#pragma once
// Turning a stored value (INI values come back as text, hand-edited files hold anything) into
// the kind of its default, so that a read never changes a setting's type.

#include "settings/setting_keys.h"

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

// What a read of a ranged number setting made of the stored value.
struct RangedReading {
    enum class Outcome {
        kept,         // a number within the range (a fraction of an integer row truncated)
        clamped,      // a number outside the range, moved to the nearer bound
        outside,      // a number outside the range, the default applies
        not_a_number, // no finite number (a word, empty text, NaN, a list)
    };
    Outcome outcome = Outcome::kept;
    // The number read (qint64 for an integer row, else double); nothing when the default applies.
    std::optional<QVariant> value;
};

// A stored value of a ranged number setting read by its row's range and rule: integer true for a
// 64-bit integer row (a stored fraction is truncated toward zero), false for a finite real.
RangedReading read_in_range(const QVariant& stored, bool integer, const KeyRange& range);

} // namespace velqa
