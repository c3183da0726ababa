#pragma once
// The history's records as every clipboard window holds them: an item, a group and a filter
// group's rule, read from the store engine's JSON records. Malformed records give default field
// values; nothing here fails.

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include "clipboard/kind_info.h"

#include <optional>

namespace velqa::clipboard {

struct ClipboardItem {
    qint64 id = 0;
    QString content;
    ContentKind content_type = ContentKind::Other;
    // The stored name of a kind this code does not know (or empty), kept so that logs and
    // hand-overs name it as the store does; empty for the known kinds.
    QString other_content_type;
    std::optional<QString> title;
    std::optional<QString> html_content;
    std::optional<QString> image_id;
    std::optional<QString> thumbnail;
    bool is_pinned = false;
    qint64 paste_count = 0;
    std::optional<QString> source_app;
    QString sub_kind;
    std::optional<QColor> color; // only for colour texts the engine recognises
    std::optional<qint64> group_id;
    QDateTime created_at; // local time; null when the store has none
    QDateTime updated_at;
    // content (and html_content) hold only what a list row shows; the whole item comes from
    // ClipboardManager::item.
    bool content_cut = false;
};

// What a filter group collects: a content kind (a key of the kind table) and a source application.
struct FilterRule {
    std::optional<QString> kind;
    std::optional<QString> app;

    // Compact JSON, "kind" before "app", each only when set; the store takes this text.
    QString to_json() const;
};

struct ClipboardGroup {
    qint64 id = 0;
    QString name;
    std::optional<QString> color;
    std::optional<QString> icon;
    qint64 group_type = 0; // 0 ordinary, 1 quick launch, 2 hidden, 3 filter
    std::optional<FilterRule> filter_rule;
};

ClipboardItem item_from_json(const QJsonObject& record);
// The same record with its content handed apart (the record's own "content" is not read).
ClipboardItem item_from_json(const QJsonObject& record, QString content);
ClipboardGroup group_from_json(const QJsonObject& record);
// A rule only when the value is a JSON object.
std::optional<FilterRule> filter_rule_from_json(const QJsonValue& value);

// The name the store keeps for the item's content type, and the way back from it.
QString stored_content_type(const ClipboardItem& item);
void set_stored_content_type(ClipboardItem& item, const QString& name);

// Whether an item of this content type and sub kind may go into a group of this type, as the
// store engine decides it.
bool group_type_accepts(qint64 group_type, const QString& content_type, const QString& sub_kind);
bool group_type_accepts(qint64 group_type, const ClipboardItem& item);
// The sub-kind the store gives a text item holding text: "url", "path", "color" or empty.
QString text_sub_kind(const QString& text);

} // namespace velqa::clipboard
