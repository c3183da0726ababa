#include "ui/ui_scale_manager.h"

#include "platform/integration.h"
#include "platform/window_system.h"
#include "ui/kit_settings.h"

#include <QWidget>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velqa {
namespace {

const char kFactorProperty[] = "dialog_scale_factor";

bool has_apply_theme(const QWidget* widget)
{
    return widget->metaObject()->indexOfMethod("_apply_theme()") >= 0;
}

} // namespace

UIScaleManager::UIScaleManager(QString key, QString path) : key_(std::move(key)), path_(std::move(path)) {}

UIScaleManager* UIScaleManager::instance()
{
    static UIScaleManager manager(QStringLiteral("ui_scale_percent"), kUiScalePath);
    return &manager;
}

DialogScaleManager::DialogScaleManager() : UIScaleManager(QStringLiteral("dialog_scale_percent"), kDialogScalePath) {}

DialogScaleManager* DialogScaleManager::instance()
{
    static DialogScaleManager manager;
    return &manager;
}

void UIScaleManager::init(KitSettings* settings)
{
    settings_ = settings;
    percent_ = snap_scale_percent(settings_ ? settings_->value(path_, 100) : QVariant());
}

bool UIScaleManager::set_percent(const QVariant& value)
{
    const int next = snap_scale_percent(value);
    const int old = percent_;
    percent_ = next;
    if (settings_)
        settings_->set_value(path_, next);
    if (next == old)
        return false;
    emit scale_changed();
    return true;
}

std::int64_t round_half_even(double x)
{
    if (!std::isfinite(x))
        throw std::overflow_error("cannot convert a non-finite round result to an integer");
    constexpr double limit = 9223372036854775808.0; // 2^63
    if (x >= limit || x < -limit)
        throw std::overflow_error("the integer exceeds the signed 64-bit range");
    const double f = std::floor(x);
    const double d = x - f;
    const auto whole = static_cast<std::int64_t>(f);
    if (d > 0.5)
        return whole + 1;
    if (d == 0.5)
        return (whole % 2 == 0) ? whole : whole + 1;
    return whole;
}

std::int64_t scale_length(double length, double factor)
{
    if (length == 0)
        return 0;
    const std::int64_t r = round_half_even(length * factor);
    if (length > 0)
        return std::max<std::int64_t>(r, 1);
    return std::min<std::int64_t>(r, -1);
}

double variant_to_double(const QVariant& value, bool* ok)
{
    *ok = false;
    if (!value.isValid() || value.isNull())
        return 0;
    const int type = value.userType();
    if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::QStringList)
        return 0;
    const double x = value.toDouble(ok);
    return *ok ? x : 0;
}

int snap_scale_percent(const QVariant& value)
{
    bool ok = false;
    const double x = variant_to_double(value, &ok);
    // An infinite value is as unreadable as text: rounding it would fail, and it is read at
    // start-up where nothing could recover.
    if (!ok || !std::isfinite(x))
        return 100;
    const std::int64_t c = round_half_even(std::clamp(x, -1000.0, 1000.0));
    int best = kScalePresets[0];
    for (int preset : kScalePresets)
        if (std::llabs(c - preset) < std::llabs(c - best))
            best = preset;
    return best;
}

double ui_scale_factor()
{
    return UIScaleManager::instance()->percent() / 100.0;
}

int ui_px(double length)
{
    return static_cast<int>(scale_length(length, UIScaleManager::instance()->percent() / 100.0));
}

double ui_pxf(double length)
{
    return UIScaleManager::instance()->percent() / 100.0 * length;
}

int dialog_px(double length)
{
    return static_cast<int>(scale_length(length, DialogScaleManager::instance()->percent() / 100.0));
}

double dialog_pxf(double length)
{
    return DialogScaleManager::instance()->percent() / 100.0 * length;
}

int widget_px(const QWidget* widget, double length)
{
    double factor = 1.0;
    if (widget) {
        const QVariant property = widget->property(kFactorProperty);
        bool ok = false;
        const double value = variant_to_double(property, &ok);
        if (ok && value != 0 && std::isfinite(value))
            factor = value;
        else if (ok && value == 0 && property.userType() == QMetaType::QString && !property.toString().isEmpty())
            factor = 0; // a stored text "0" is taken at its word
    }
    return static_cast<int>(scale_length(length, factor));
}

void apply_dialog_scale(QWidget* widget)
{
    if (!widget)
        return;
    const double factor = DialogScaleManager::instance()->percent() / 100.0;
    const QVariant property = widget->property(kFactorProperty);
    bool ok = false;
    const double stored = variant_to_double(property, &ok);
    const bool unchanged = (!property.isValid() && factor == 1.0) || (ok && stored == factor);
    widget->setProperty(kFactorProperty, factor);
    if (!unchanged && has_apply_theme(widget))
        QMetaObject::invokeMethod(widget, "_apply_theme", Qt::DirectConnection);
}

void apply_dialog_scale_recursive(QWidget* widget)
{
    if (!widget)
        return;
    apply_dialog_scale(widget);
    for (QWidget* child : widget->findChildren<QWidget*>())
        if (has_apply_theme(child))
            apply_dialog_scale(child);
}

void scale_dialog_font(QWidget* widget)
{
    const double factor = DialogScaleManager::instance()->percent() / 100.0;
    if (!widget || factor == 1.0)
        return;
    QFont font = widget->font();
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(static_cast<int>(scale_length(font.pixelSize(), factor)));
    widget->setFont(font);
}

std::optional<int> suggest_initial_scale(KitSettings* settings, const QVariant& dpi)
{
    if (settings && settings->value(kHasRunBeforePath, false).toBool())
        return std::nullopt;
    QVariant source = dpi;
    if (!source.isValid())
        if (const auto system = platform::integration().window_system()->system_dpi())
            source = *system;
    bool ok = false;
    const double value = variant_to_double(source, &ok);
    double x = ok ? value / 96.0 * 100.0 : 100.0;
    if (!std::isfinite(x) || x <= 0)
        x = 100;
    const int suggestion = x > 150 ? 150 : (x > 100 ? 125 : 100);
    if (settings)
        for (const QString& path : {kUiScalePath, kDialogScalePath})
            if (!settings->contains(path))
                settings->set_value(path, suggestion);
    return suggestion;
}

} // namespace velqa
