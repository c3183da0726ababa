#pragma once
// The settings record of one annotation tool: its typed defaults from the embedded defaults file
// and its current values (stored under "tools/<tool>/<property>").

#include <QString>
#include <QVariantMap>

namespace velqa {

struct ToolSettings {
    QString name;
    QVariantMap defaults;
    QVariantMap values;

    // The current value; else the fallback when it is valid and non-null; else the default.
    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    // Sets every given entry, adding keys the defaults lack; nothing is converted.
    void merge_values(const QVariantMap& changes);
};

} // namespace velqa
