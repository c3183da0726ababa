#pragma once
// Settings held in memory, by storage path, with a record of every write.
#include "ui/kit_settings.h"

#include <QVariantMap>

namespace velqa::test {

class MemoryKitSettings final : public KitSettings {
  public:
    QVariant value(const QString& path, const QVariant& def = {}) const override { return values.value(path, def); }
    void set_value(const QString& path, const QVariant& value) override
    {
        values.insert(path, value);
        ++writes;
    }
    bool contains(const QString& path) const override { return values.contains(path); }

    QVariantMap values;
    int writes = 0;
};

} // namespace velqa::test
