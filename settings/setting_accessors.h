#pragma once
// The shapes of the typed accessors of ToolSettingsManager, by the columns of the key table
// (setting_keys.def). A row's type gives its getter's result and its setter's argument; the
// getter, setter and readers columns say which accessors exist and which are generated. The
// manager's declarations, the generated definitions and the reading and writing by name all
// expand the one table through these macros, so a key's accessor, its by-name entry and its
// storage path cannot drift apart.

// What a getter of each type returns. An option list is the registered list itself.
#define VELQA_ACCESSOR_TYPE_text QString
#define VELQA_ACCESSOR_TYPE_folder QString
#define VELQA_ACCESSOR_TYPE_switch bool
#define VELQA_ACCESSOR_TYPE_integer int
#define VELQA_ACCESSOR_TYPE_real double
#define VELQA_ACCESSOR_TYPE_text_list QStringList
#define VELQA_ACCESSOR_TYPE_option_list QVariant

// What a setter of each type takes (only these types have setters).
#define VELQA_ACCESSOR_ARGUMENT_text const QString&
#define VELQA_ACCESSOR_ARGUMENT_switch bool
#define VELQA_ACCESSOR_ARGUMENT_folder const QString&
#define VELQA_ACCESSOR_ARGUMENT_integer int
#define VELQA_ACCESSOR_ARGUMENT_real double

// The declarations of one row's accessors, inside the class.
#define VELQA_DECLARE_SETTER_none(type, key)
#define VELQA_DECLARE_SETTER_plain(type, key) void set_##key(VELQA_ACCESSOR_ARGUMENT_##type value);
#define VELQA_DECLARE_SETTER_trimmed(type, key) void set_##key(VELQA_ACCESSOR_ARGUMENT_##type value);
#define VELQA_DECLARE_SETTER_custom(type, key) void set_##key(VELQA_ACCESSOR_ARGUMENT_##type value);
#define VELQA_DECLARE_READERS_none(key)
#define VELQA_DECLARE_READERS_raw(key) QVariant raw_##key() const;
#define VELQA_DECLARE_READERS_raw_default(key)                                                                         \
    QVariant raw_##key() const;                                                                                        \
    QVariant default_##key() const;
#define VELQA_DECLARE_ACCESSORS(type, key, path, kind, def, getter, setter, readers)                                   \
    VELQA_ACCESSOR_TYPE_##type key() const;                                                                            \
    VELQA_DECLARE_SETTER_##setter(type, key) VELQA_DECLARE_READERS_##readers(key)
