#pragma once
// What the theme, scale and language services need of the settings store, by storage path
// ("app/ui_theme_mode", "app/ui_scale_percent", ...). The settings layer plugs in through
// StoreKitSettings over its store_for_path; tests hand in their own QSettings.
// GUI thread only, like the stores behind it.

#include <QSettings>
#include <QString>
#include <QVariant>

#include <functional>

namespace velqa {

class KitSettings {
  public:
    virtual ~KitSettings() = default;
    // The stored value, or def when the path holds nothing.
    virtual QVariant value(const QString& path, const QVariant& def = {}) const = 0;
    virtual void set_value(const QString& path, const QVariant& value) = 0;
    virtual bool contains(const QString& path) const = 0;
};

// Over the store that holds each path (the main file or the machine-bound store).
class StoreKitSettings final : public KitSettings {
  public:
    using StoreForPath = std::function<QSettings*(const QString& path)>;
    explicit StoreKitSettings(StoreForPath store_for_path) : store_for_path_(std::move(store_for_path)) {}

    QVariant value(const QString& path, const QVariant& def = {}) const override
    {
        QSettings* store = store_for_path_ ? store_for_path_(path) : nullptr;
        return store ? store->value(path, def) : def;
    }
    void set_value(const QString& path, const QVariant& value) override
    {
        if (QSettings* store = store_for_path_ ? store_for_path_(path) : nullptr)
            store->setValue(path, value);
    }
    bool contains(const QString& path) const override
    {
        QSettings* store = store_for_path_ ? store_for_path_(path) : nullptr;
        return store && store->contains(path);
    }

  private:
    StoreForPath store_for_path_;
};

// Storage paths of the keys these services read and write.
inline const QString kThemeModePath = QStringLiteral("app/ui_theme_mode");
inline const QString kUiScalePath = QStringLiteral("app/ui_scale_percent");
inline const QString kDialogScalePath = QStringLiteral("app/dialog_scale_percent");
inline const QString kLanguagePath = QStringLiteral("app/language");
inline const QString kHasRunBeforePath = QStringLiteral("app/has_run_before");

} // namespace velqa
