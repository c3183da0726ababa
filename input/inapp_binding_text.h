#pragma once
// In-app shortcut and mouse binding texts ("ctrl+z", "shift+t", "mousemiddle"): modifiers and
// tokens, the Qt key of a text, the key-name tables and the display form.
// Free functions over read-only tables: safe from any thread.

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace velqa {

struct ParsedBinding {
    int modifiers = 0; // Qt::KeyboardModifiers
    QStringList tokens;
};

struct InAppKeyBinding {
    int key = 0;
    int modifiers = 0;
    bool operator==(const InAppKeyBinding&) const = default;
};

struct InAppMouseBinding {
    int button = 0;
    int modifiers = 0;
    bool operator==(const InAppMouseBinding&) const = default;
};

// Translates an interface text of a context; the interface-language service plugs in here.
using TranslateFunction = std::function<QString(const char* context, const char* text)>;
QString translate_with_qt(const char* context, const char* text);

ParsedBinding parse_binding_text(const QString& text);
std::optional<InAppKeyBinding> parse_inapp_key(const QString& text);
bool is_escape_key_text(const QString& text);
std::optional<InAppMouseBinding> middle_click_binding(const QString& text);
bool is_middle_click_binding(const QString& text);
int binding_modifiers(const QString& text);
QString inapp_shortcut_display_text(const QString& text, const TranslateFunction& tr = translate_with_qt);
const QHash<QString, int>& key_name_map();
const QHash<int, QString>& key_display_names();

} // namespace velqa
