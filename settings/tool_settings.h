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
};

} // namespace velqa
