#pragma once
// What the translation page's provider cards share over one build of the page: the store, a
// fresh provider registry, the field controls by settings key, the cards and footer status labels
// by provider id, the target language combo a connection test translates into, and this month's
// usage once its refresh has delivered it. ProviderFields is the page's part that loads, snapshots,
// saves and resets the field controls beside the bound settings. GUI thread only.

#include "settings_dialog/pages/translation/provider_quota.h"
#include "settings_dialog/provider_fields.h"
#include "settings_dialog/settings_page.h"

#include <QComboBox>
#include <QLabel>
#include <QMap>
#include <QPointer>

#include <memory>

namespace velqa {

struct ProviderState {
    ToolSettingsManager* settings = nullptr;
    std::shared_ptr<ProviderRegistry> registry;
    provider_fields::ControlMap field_controls;
    QMap<QString, QPointer<QWidget>> cards;
    QMap<QString, QPointer<QLabel>> status_labels;
    QPointer<QComboBox> target_combo;
    MonthlyUsage monthly_usage;
};

class ProviderFields : public SettingsPage {
  public:
    ProviderFields(std::shared_ptr<ProviderState> state, QWidget* anchor);

    const QWidget* anchor() const override { return anchor_; }
    QString save_name() const override { return QStringLiteral("provider_fields"); }
    void load(const ToolSettingsManager& store) override;
    void snapshot(QVariantMap& values) const override;
    QSet<QString> apply(ToolSettingsManager& store, const QSet<QString>& changed) override;
    // Editors whose key has a default take it; the others keep what they show.
    void reset(const ToolSettingsManager& store) override;

    ProviderState& state() const { return *state_; }

  private:
    std::shared_ptr<ProviderState> state_;
    QPointer<QWidget> anchor_;
};

} // namespace velqa
