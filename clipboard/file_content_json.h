#pragma once
// The content text of a file item: a JSON object whose member "files" lists the paths the item
// stands for. The manage dialog writes it for one path and reads the first path back; both sides
// normalise a path the same way, so what is written reads back unchanged. Pure functions.

#include <QString>

#include <optional>

namespace velqa::clipboard {

// Trimmed, cleaned (repeated and "." separators, resolvable "..", a trailing separator) and
// written with the platform's native separators.
QString normalize_file_path(const QString& text);

// The text as a JSON string literal, quotes included; non-ASCII stays unescaped.
QString json_quote(const QString& text);

// {"files": ["<path>"]} for the normalised path, with exactly that spacing.
QString file_content_json(const QString& path);

// The first path of a file item's content, normalised; a content that is no JSON value is taken
// as a bare path. Every other unexpected shape gives the empty string.
QString first_file_path(const std::optional<QString>& content);

} // namespace velqa::clipboard
