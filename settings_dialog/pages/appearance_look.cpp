// The look settings the Appearance and Screenshot pages bind: the interface theme and the two
// scales, the theme and mask colours and the selection's border and handles. They show what the
// running managers hold (the managers normalise what they read), an import shows the imported
// store normalised the same way, and a save hands the value to its manager, which stores it.
#include "settings_dialog/pages/page_settings.h"

#include "settings/appearance_settings.h"
#include "settings/setting_keys.h"
#include "settings/tool_settings_manager.h"
#include "ui/ui_scale_manager.h"
#include "ui/ui_theme_manager.h"

#include <QColor>

namespace velqa {

namespace {

// The fallback is used only when the defaults hold no entry for the key.
QVariant appearance_look_default(const ToolSettingsManager& store, const char* key, const QVariant& fallback)
{
    return store.defaults().value(QString::fromLatin1(key), fallback);
}

// The mask is shown opaque: its alpha is the overlay's and not part of the choice.
QVariant appearance_look_opaque(const QColor& color)
{
    // The three-argument constructor sets alpha to 255: (10, 20, 30) with an alpha of 100 comes
    // out as (10, 20, 30, 255).
    return QColor(color.red(), color.green(), color.blue());
}

// The common start of the bindings below. It sets how an import is shown; each setting then
// replaces read and write, and most replace reset as well. The mask colour also replaces imported,
// which works only because that happens after this call.
SettingBinding appearance_look_binding(const char* name, const char* key, ControlAdapter adapter)
{
    SettingBinding binding = key_binding(QString::fromLatin1(name), QString::fromLatin1(key), adapter);
    // The lambda keeps its own copy of the key, because binding is a local that is gone once the
    // function has returned.
    binding.imported = [key = binding.key](const ToolSettingsManager& store) {
        return configured_appearance_value(store, key);
    };
    return binding;
}

} // namespace

// Works out what a given store would show, without touching the running managers. That lets an
// import be displayed before anything is applied. Each key has its own rule, and a key without one
// gets its stored value back unchanged.
QVariant configured_appearance_value(const ToolSettingsManager& store, const QString& key)
{
    // Parsing the value and naming the result again means the caller gets a mode name and not the
    // raw stored text.
    if (key == QLatin1String("ui_theme_mode"))
        return theme_mode_name(parse_theme_mode(store.value(key)));
    if (key == QLatin1String("ui_scale_percent") || key == QLatin1String("dialog_scale_percent"))
        return snap_scale_percent(store.value(key));
    if (key == QLatin1String("theme_color")) {
        // The colour is stored as text. A text that QColor cannot parse gives an invalid colour,
        // and the store's default takes its place.
        const QColor color(store.value(key).toString());
        return color.isValid() ? color : QColor(store.defaults().value(key).toString());
    }
    if (key == QLatin1String("mask_color")) {
        // The stored components themselves, as the appearance reads them: one out of range makes
        // the whole colour unreadable, never a mix of what was written and a default.
        const auto component = [&store](const char* name) {
            // A component missing from the store reads as 0. The value stays 64 bits wide until
            // the range is checked: 4294967551 cut down to an int would be 255 and pass as valid.
            return store.read_path(settings_storage_path(QString::fromLatin1(name)), 0).toLongLong();
        };
        const qint64 r = component("mask_color_r");
        const qint64 g = component("mask_color_g");
        const qint64 b = component("mask_color_b");
        const auto in_range = [](qint64 c) { return c >= 0 && c <= 255; };
        // One bad component is enough: 300, 10, 10 gives an invalid QColor, not a colour with red
        // cut to 255.
        if (!in_range(r) || !in_range(g) || !in_range(b))
            return QColor();
        return QColor(int(r), int(g), int(b));
    }
    // The stored value as it stands: a text that is no number must read as unreadable.
    if (key == QLatin1String("selection_border_width"))
        return AppearanceSettings::border_width_from(store.read_path(settings_storage_path(key), QVariant()));
    // The handle style and handle size end up here.
    return store.value(key);
}

SettingBinding ui_theme_setting()
{
    SettingBinding binding = appearance_look_binding("_ui_theme_combo", "ui_theme_mode", ControlAdapter::combo_data);
    // The store passed in is ignored: the running manager is the source of the value shown. The
    // read functions below do the same.
    binding.read = [](const ToolSettingsManager&) -> QVariant {
        return theme_mode_name(UIThemeManager::instance()->configured_mode());
    };
    binding.write = [](const SaveContext&, const QVariant& value) {
        UIThemeManager::instance()->set_mode(value, true);
    };
    // Reset only works out the value to show. The manager changes when write is called.
    binding.reset = [](const ToolSettingsManager& store) {
        return appearance_look_default(store, "ui_theme_mode", QStringLiteral("system"));
    };
    return binding;
}

SettingBinding ui_scale_setting()
{
    SettingBinding binding = appearance_look_binding("_ui_scale_combo", "ui_scale_percent", ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant { return UIScaleManager::instance()->percent(); };
    binding.write = [](const SaveContext&, const QVariant& value) { UIScaleManager::instance()->set_percent(value); };
    // Falls back to 100 percent when the defaults hold no interface scale.
    binding.reset = [](const ToolSettingsManager& store) {
        return appearance_look_default(store, "ui_scale_percent", 100);
    };
    return binding;
}

SettingBinding dialog_scale_setting()
{
    SettingBinding binding =
        appearance_look_binding("_dialog_scale_combo", "dialog_scale_percent", ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant { return DialogScaleManager::instance()->percent(); };
    // Unlike the interface scale's write, this one passes on the result of set_percent through the
    // save context, so the code that runs the save can tell whether the dialog's own scale
    // changed.
    binding.write = [](const SaveContext& context, const QVariant& value) {
        context.dialog_scale_changed = DialogScaleManager::instance()->set_percent(value);
    };
    binding.reset = [](const ToolSettingsManager& store) {
        return appearance_look_default(store, "dialog_scale_percent", 100);
    };
    return binding;
}

SettingBinding theme_color_setting()
{
    SettingBinding binding = appearance_look_binding("theme_color", "theme_color", ControlAdapter::color);
    // The control goes by another name than the one given to the binding above, so its name is set
    // separately.
    binding.control_name = QStringLiteral("_theme_color_btn");
    binding.read = [](const ToolSettingsManager&) -> QVariant { return AppearanceSettings::instance().theme_color; };
    binding.write = [](const SaveContext&, const QVariant& value) {
        AppearanceSettings::instance().set_theme_color(value.value<QColor>());
    };
    // The default is kept as text and has to be turned into a QColor, the type read returns too;
    // appearance_look_default would hand back the bare string.
    binding.reset = [](const ToolSettingsManager& store) -> QVariant {
        return QColor(store.defaults().value(QStringLiteral("theme_color")).toString());
    };
    return binding;
}

SettingBinding mask_color_setting()
{
    SettingBinding binding = appearance_look_binding("mask_color", "mask_color", ControlAdapter::color);
    binding.control_name = QStringLiteral("_mask_color_btn");
    // The store keeps red, green and blue only; the overlay adds its own alpha.
    binding.read = [](const ToolSettingsManager&) {
        return appearance_look_opaque(AppearanceSettings::instance().mask_color);
    };
    // Replaces the import function set by appearance_look_binding, so that an imported mask is
    // shown opaque just like the running one.
    binding.imported = [](const ToolSettingsManager& store) {
        return appearance_look_opaque(configured_appearance_value(store, QStringLiteral("mask_color")).value<QColor>());
    };
    binding.write = [](const SaveContext&, const QVariant& value) {
        AppearanceSettings::instance().set_mask_color(value.value<QColor>());
    };
    // The defaults hold the mask as three numbers under separate keys, so the colour is put
    // together here. A missing one counts as 0, and alpha is 255 to match what read shows.
    binding.reset = [](const ToolSettingsManager& store) -> QVariant {
        const QVariantMap& defaults = store.defaults();
        return QColor(defaults.value(QStringLiteral("mask_color_r")).toInt(),
                      defaults.value(QStringLiteral("mask_color_g")).toInt(),
                      defaults.value(QStringLiteral("mask_color_b")).toInt(), 255);
    };
    return binding;
}

// Leaves reset as key_binding made it, as do the two handle settings below.
SettingBinding selection_border_setting()
{
    SettingBinding binding =
        appearance_look_binding("_selection_border_combo", "selection_border_width", ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant {
        return AppearanceSettings::instance().selection_border_width;
    };
    binding.write = [](const SaveContext&, const QVariant& value) {
        // The value is passed on as a QVariant, without conversion, while the handle settings
        // convert theirs to a string first.
        AppearanceSettings::instance().set_selection_border_width(value);
    };
    return binding;
}

SettingBinding selection_handle_setting()
{
    SettingBinding binding =
        appearance_look_binding("_selection_handle_combo", "selection_handle_style", ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant {
        return AppearanceSettings::instance().selection_handle_style;
    };
    // The choice travels as the combo item's data, a string, and not as its position, so
    // reordering the list leaves stored choices valid.
    binding.write = [](const SaveContext&, const QVariant& value) {
        AppearanceSettings::instance().set_selection_handle_style(value.toString());
    };
    return binding;
}

SettingBinding selection_handle_size_setting()
{
    SettingBinding binding =
        appearance_look_binding("_selection_handle_size_combo", "selection_handle_size", ControlAdapter::combo_data);
    binding.read = [](const ToolSettingsManager&) -> QVariant {
        return AppearanceSettings::instance().selection_handle_size;
    };
    // Goes to the running appearance object and not to the store directly, so a later read shows
    // what that object holds.
    binding.write = [](const SaveContext&, const QVariant& value) {
        AppearanceSettings::instance().set_selection_handle_size(value.toString());
    };
    return binding;
}

} // namespace velqa
