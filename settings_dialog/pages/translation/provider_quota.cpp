/*
 * Works out how much of a provider's monthly character quota is used, and presents it as a text, a
 * fraction and a bar. provider_quota_info decides whether a quota applies and gathers the numbers,
 * which provider_quota_text then formats. The usage may come from the caller, for example from the
 * loaded counts that known_usage looks up, or else from the settings store. The monthly loader
 * captures only copied values and opens its own QSettings, so it does not depend on the provider
 * list staying alive.
 */
#include "settings_dialog/pages/translation/provider_quota.h"

#include "settings/tool_settings_manager.h"
#include "settings_dialog/page_context.h"
#include "settings_dialog/pages/translation/page_style.h"
#include "settings_dialog/pages/translation/provider_state.h"
#include "ui/kit/kit_style.h"
#include "ui/ui_theme_manager.h"

#include <QDate>
#include <QLocale>
#include <QPainter>
#include <QSettings>

#include <algorithm>
#include <stdexcept>

namespace velqa {

QuotaBar::QuotaBar(QWidget* parent) : QWidget(parent)
{
    connect(UIThemeManager::instance(), &UIThemeManager::theme_changed, this, qOverload<>(&QWidget::update));
}

void QuotaBar::set_fraction(double fraction)
{
    fraction_ = std::clamp(fraction, 0.0, 1.0);
    update();
}

void QuotaBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double radius = height() * 0.5;
    p.setBrush(token_color(&UIThemeTokens::control_stroke_secondary));
    p.drawRoundedRect(QRectF(0, 0, width(), height()), radius, radius);
    if (fraction_ <= 0)
        return;
    // Never narrower than a circle of the bar's height.
    const double used_width = std::max(width() * fraction_, double(height()));
    // A bar 200 wide and 6 high at fraction 0.01 fills 6, not 2. The danger colour starts at 1.0,
    // which is also where set_fraction caps an overspent quota.
    p.setBrush(fraction_ >= 1.0 ? token_color(&UIThemeTokens::danger) : QColor(kit_accent));
    p.drawRoundedRect(QRectF(0, 0, used_width, height()), radius, radius);
}

std::function<MonthlyUsage()> make_monthly_usage_loader(const QString& file_name, int format,
                                                        const std::vector<ProviderMetadata>& providers)
{
    QStringList ids;
    for (const ProviderMetadata& metadata : providers)
        ids.append(metadata.id);
    return [file_name, format, ids] {
        const QSettings file(file_name, static_cast<QSettings::Format>(format));
        // Built on each call, so a loader kept past the end of a month reads the new month's
        // counts.
        const QString prefix =
            QStringLiteral("translation/usage/") + QDate::currentDate().toString(QStringLiteral("yyyyMM")) + '/';
        MonthlyUsage usage;
        // Each id gets an entry, 0 if nothing is stored, so a loaded zero differs from a missing
        // entry.
        for (const QString& id : ids)
            usage.insert(id, file.value(prefix + id, 0).toLongLong());
        return usage;
    };
}

ProviderQuotaInfo provider_quota_info(const ProviderState& state, const QString& provider_id,
                                      std::optional<qint64> usage)
{
    ProviderQuotaInfo info;
    if (provider_id.isEmpty() || !state.registry || !state.settings)
        return info;
    qint64 builtin = 0;
    try {
        // Creates a provider just to read its built-in quota. An id refused with invalid_argument
        // counts as having no quota; other exceptions pass through.
        builtin = state.registry->create(provider_id, {})->monthly_quota;
    } catch (const std::invalid_argument&) {
        return info;
    }
    if (builtin <= 0)
        return info;
    const ToolSettingsManager* store = state.settings;
    info.limit = store->translation_quota_limit(provider_id);
    // A stored limit below 1 means the built-in one applies: with a built-in 500000, a stored 0
    // gives 500000 and a stored 200000 stays.
    if (info.limit < 1)
        info.limit = builtin;
    // A passed 0 is used as it is; only an absent value falls back to the store.
    info.used = usage ? *usage : store->translation_usage(provider_id);
    info.guard_on = store->translation_quota_enabled(provider_id);
    info.valid = true;
    return info;
}

QString provider_quota_text(const ProviderState& state, const QString& provider_id, std::optional<qint64> usage)
{
    const ProviderQuotaInfo info = provider_quota_info(state, provider_id, usage);
    if (!info.valid)
        return {};
    // Comma groups whatever the interface language.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const char* source =
        info.guard_on ? QT_TRANSLATE_NOOP("SettingsDialog", "Used this month: %1 / %2 characters (quota guard on)")
                      : QT_TRANSLATE_NOOP("SettingsDialog", "Used this month: %1 / %2 characters (quota guard off)");
    return settings_tr(source).arg(english.toString(info.used), english.toString(info.limit));
}

std::optional<qint64> known_usage(const ProviderState& state, const QString& provider_id)
{
    // Tells a count that was not loaded (nullopt) from a loaded 0, so provider_quota_info can fall
    // back to the store.
    const auto it = state.monthly_usage.constFind(provider_id);
    if (it == state.monthly_usage.cend())
        return std::nullopt;
    return *it;
}

double quota_fraction(qint64 used, qint64 limit)
{
    // Avoids dividing by zero. Otherwise 250000 of 1000000 gives 0.25, and use beyond the limit
    // gives 1.0.
    if (limit <= 0)
        return 0.0;
    return std::clamp(double(used) / double(limit), 0.0, 1.0);
}

} // namespace velqa
