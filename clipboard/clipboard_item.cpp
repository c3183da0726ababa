#include "clipboard/clipboard_item.h"

#include "clipboard/kind_info.h"
#include "clipboard_store.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <utility>

namespace velqa::clipboard {

namespace {

QString string_field(const QJsonObject& record, QLatin1StringView key)
{
    const QJsonValue value = record.value(key);
    return value.isString() ? value.toString() : QString();
}

std::optional<QString> optional_string(const QJsonObject& record, QLatin1StringView key)
{
    const QJsonValue value = record.value(key);
    if (!value.isString()) {
        return std::nullopt;
    }
    return value.toString();
}

// A whole number within 64 bits; a fraction, a string or anything else reads as 0.
qint64 integer_field(const QJsonObject& record, QLatin1StringView key)
{
    return record.value(key).toInteger(0);
}

bool flag_field(const QJsonObject& record, QLatin1StringView key)
{
    return record.value(key).toBool(false);
}

QDateTime time_field(const QJsonObject& record, QLatin1StringView key)
{
    const qint64 seconds = integer_field(record, key);
    return seconds == 0 ? QDateTime() : QDateTime::fromSecsSinceEpoch(seconds);
}

std::optional<qint64> group_field(const QJsonObject& record)
{
    const QJsonValue value = record.value(QLatin1StringView("group_id"));
    if (value.isUndefined() || value.isNull()) {
        return std::nullopt;
    }
    return value.toInteger(0);
}

std::optional<QColor> color_of(const QString& sub_kind, const QString& content)
{
    if (sub_kind != QStringView(kSubKindColor)) {
        return std::nullopt;
    }
    uint8_t rgba[4] = {};
    const QByteArray bytes = content.toUtf8();
    if (!pyclipboard_parse_color_n(bytes.constData(), std::uint64_t(bytes.size()), rgba)) {
        return std::nullopt;
    }
    return QColor::fromRgb(rgba[0], rgba[1], rgba[2], rgba[3]);
}

// A string literal escaped as Qt's compact JSON writes it.
QString compact_json_string(const QString& value)
{
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

} // namespace

QString FilterRule::to_json() const
{
    // Written by hand because QJsonObject sorts its keys and would put "app" first.
    QStringList members;
    if (kind) {
        members.append(QStringLiteral("\"kind\":") + compact_json_string(*kind));
    }
    if (app) {
        members.append(QStringLiteral("\"app\":") + compact_json_string(*app));
    }
    return u'{' + members.join(u',') + u'}';
}

ClipboardItem item_from_json(const QJsonObject& record)
{
    return item_from_json(record, string_field(record, QLatin1StringView("content")));
}

ClipboardItem item_from_json(const QJsonObject& record, QString content)
{
    ClipboardItem item;
    item.id = integer_field(record, QLatin1StringView("id"));
    item.content = std::move(content);
    set_stored_content_type(item, string_field(record, QLatin1StringView("content_type")));
    item.title = optional_string(record, QLatin1StringView("title"));
    item.html_content = optional_string(record, QLatin1StringView("html_content"));
    item.image_id = optional_string(record, QLatin1StringView("image_id"));
    item.thumbnail = optional_string(record, QLatin1StringView("thumbnail"));
    item.is_pinned = flag_field(record, QLatin1StringView("is_pinned"));
    item.paste_count = integer_field(record, QLatin1StringView("paste_count"));
    item.source_app = optional_string(record, QLatin1StringView("source_app"));
    item.sub_kind = string_field(record, QLatin1StringView("sub_kind"));
    item.color = color_of(item.sub_kind, item.content);
    item.created_at = time_field(record, QLatin1StringView("created_at"));
    item.updated_at = time_field(record, QLatin1StringView("updated_at"));
    item.group_id = group_field(record);
    item.content_cut = flag_field(record, QLatin1StringView("content_cut"));
    return item;
}

std::optional<FilterRule> filter_rule_from_json(const QJsonValue& value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    return FilterRule{optional_string(object, QLatin1StringView("kind")),
                      optional_string(object, QLatin1StringView("app"))};
}

ClipboardGroup group_from_json(const QJsonObject& record)
{
    ClipboardGroup group;
    group.id = integer_field(record, QLatin1StringView("id"));
    group.name = string_field(record, QLatin1StringView("name"));
    group.color = optional_string(record, QLatin1StringView("color"));
    group.icon = optional_string(record, QLatin1StringView("icon"));
    group.group_type = integer_field(record, QLatin1StringView("group_type"));
    group.filter_rule = filter_rule_from_json(record.value(QLatin1StringView("filter_rule")));
    return group;
}

QString stored_content_type(const ClipboardItem& item)
{
    return item.content_type == ContentKind::Other ? item.other_content_type : content_kind_name(item.content_type);
}

void set_stored_content_type(ClipboardItem& item, const QString& name)
{
    item.content_type = content_kind_from_name(name);
    item.other_content_type = item.content_type == ContentKind::Other ? name : QString();
}

bool group_type_accepts(qint64 group_type, const QString& content_type, const QString& sub_kind)
{
    return pyclipboard_group_type_accepts(group_type, content_type.toUtf8().constData(), sub_kind.toUtf8().constData());
}

bool group_type_accepts(qint64 group_type, const ClipboardItem& item)
{
    return group_type_accepts(group_type, stored_content_type(item), item.sub_kind);
}

QString text_sub_kind(const QString& text)
{
    // Whole, as the store classifies a stored text: the part before a NUL may read as another kind.
    const QByteArray bytes = text.toUtf8();
    return QString::fromLatin1(pyclipboard_text_sub_kind_n(bytes.constData(), std::uint64_t(bytes.size())));
}

} // namespace velqa::clipboard
