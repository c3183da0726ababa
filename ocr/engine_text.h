#pragma once
// The small conversions every call into the OCR engine library needs: paths as native UTF-8,
// returned JSON texts parsed and released, error buffers read up to their NUL.

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

#include <cstddef>

namespace velqa {

QByteArray native_path_utf8(const QString& path);
// Parses a text the library returned and releases it with engine_string_free; null gives an
// empty document.
QJsonDocument take_engine_json(char* text);
QString error_text(const char* buffer, std::size_t length);

} // namespace velqa
