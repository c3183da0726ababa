#include "pin/content/pin_first_copy.h"

#include "pin/content/pin_display_scaler.h"
#include "pin/pin_geometry.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"

#include <QGuiApplication>
#include <QScreen>

namespace velqa {

namespace {

QVariant stored_default(const QString& key)
{
    for (const SettingKeyRow& row : setting_key_rows())
        if (key == QLatin1String(row.key.data(), static_cast<qsizetype>(row.key.size())))
            return key_default_value(row);
    return {};
}

} // namespace

QVariant pin_setting(const ToolSettingsManager* settings, const QString& key)
{
    if (settings)
        return settings->value(key, QVariant());
    return stored_default(key);
}

PinFirstView pin_first_view(QPoint position, const ToolSettingsManager* settings)
{
    const QScreen* screen = QGuiApplication::screenAt(position);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    PinFirstView view;
    if (screen)
        view.screen = screen->geometry();
    view.auto_shrink = pin_setting(settings, QStringLiteral("pin_auto_shrink")).toBool();
    return view;
}

QImage pin_first_copy(const QImage& image, const PinFirstView& view)
{
    if (image.isNull())
        return {};
    const InitialPinGeometry first = initial_pin_geometry(QPoint(), image.size(), view.screen, view.auto_shrink);
    if (first.zoom >= 1.0)
        return {};
    // The scaler scales the pixels as the pin's pixmap holds them: an opaque picture as it is,
    // one with alpha premultiplied. Other formats convert in ways left to the pixmap; their pins
    // scale their own copy.
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return pin_scaled_image(image, first.rect.size());
    case QImage::Format_ARGB32:
        return pin_scaled_image(image.convertToFormat(QImage::Format_ARGB32_Premultiplied), first.rect.size());
    default:
        return {};
    }
}

} // namespace velqa
