#pragma once
// How the canvas reads loosely typed values. In Qt 6 a QVariant holding an empty QString is
// neither invalid nor null, so "no value" is decided here, once.

#include <QVariant>
#include <QVariantMap>

#include <optional>

class QPointF;

namespace velqa {

// True for an invalid QVariant and for one holding a null pointer (or a type's null state).
bool is_unset(const QVariant& value);
// The truth of a value: unset false; text, list or map true when not empty; a number true
// when not 0; anything else true.
bool variant_truth(const QVariant& value);
// The point a variant holds, or nothing when it holds anything else.
std::optional<QPointF> point_from_variant(const QVariant& value);
// True when the variant holds a number (integral or floating).
bool holds_number(const QVariant& value);
// True when the map holds key with a value of exactly that type.
bool map_holds(const QVariantMap& state, const char* key, QMetaType::Type type);
// True when the map holds key with a number.
bool map_holds_number(const QVariantMap& state, const char* key);

} // namespace velqa
