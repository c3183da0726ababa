#pragma once
// The monthly character quota of the providers with a free monthly allowance: this month's
// counts read off the GUI thread, the quota line and the thin usage bar of their cards.
// GUI thread only, apart from the loader.

#include "translation/translation_provider.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace velqa {

struct ProviderState;

struct ProviderQuotaInfo {
    qint64 used = 0;
    qint64 limit = 0;
    bool guard_on = false;
    bool valid = false;
};

class QuotaBar : public QWidget {
    Q_OBJECT
  public:
    explicit QuotaBar(QWidget* parent = nullptr);
    void set_fraction(double fraction);
    double fraction() const { return fraction_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double fraction_ = 0.0;
};

using MonthlyUsage = QMap<QString, qint64>;

// Reads "translation/usage/<yyyyMM>/<id>" of every provider from a QSettings of its own.
std::function<MonthlyUsage()> make_monthly_usage_loader(const QString& file_name, int format,
                                                        const std::vector<ProviderMetadata>& providers);
ProviderQuotaInfo provider_quota_info(const ProviderState& state, const QString& provider_id,
                                      std::optional<qint64> usage);
QString provider_quota_text(const ProviderState& state, const QString& provider_id, std::optional<qint64> usage);
// This month's usage of the provider when the refresh has delivered it.
std::optional<qint64> known_usage(const ProviderState& state, const QString& provider_id);
// used / limit clamped to 0..1; 0 without a limit.
double quota_fraction(qint64 used, qint64 limit);

} // namespace velqa
