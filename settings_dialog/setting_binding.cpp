/*
 * Moves setting values into controls and back, with the ControlAdapter choosing how. show_setting
 * puts a value in, setting_of reads it out, and snapshot_of gives a reduced form of the control's
 * state. A control whose type does not fit its adapter is left unchanged by show_setting. The
 * remaining functions build SettingBinding records and the writers and readers they carry; mouse
 * binding keys get a reader of their own.
 */
#include "settings_dialog/setting_binding.h"

#include "input/editors/hotkey_editor.h"
#include "input/editors/mouse_binding_editor.h"
#include "settings/tool_settings_manager.h"
#include "ui/kit/buttons.h"
#include "ui/kit/inputs.h"
#include "ui/kit/setting_cards.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QSpinBox>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace velqa {

namespace {

// Where a swatch keeps the colour it shows: the swatch itself holds only its style.
constexpr char kSettingBindingColorProperty[] = "setting_color";

// Takes a QColor or any colour name QColor can parse, such as "#ff0000"; other types give an
// invalid colour.
QColor color_of(const QVariant& value)
{
    if (value.typeId() == QMetaType::QColor)
        return value.value<QColor>();
    if (value.typeId() == QMetaType::QString)
        return QColor(value.toString());
    return QColor();
}

// A widget that is neither a card nor a button reads as off, so a toggle has a definite value
// whatever the control.
bool checked(const QWidget* widget)
{
    if (const auto* card = qobject_cast<const SwitchSettingCard*>(widget))
        return card->isChecked();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->isChecked();
    return false;
}

void set_checked(QWidget* widget, bool on)
{
    if (auto* card = qobject_cast<SwitchSettingCard*>(widget))
        card->setChecked(on);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setChecked(on);
}

// The first matching type wins, and set_text tests in the same order, so a text is read from where
// it was written. Other widgets give an empty string.
QString text_of(const QWidget* widget)
{
    if (const auto* hotkey = qobject_cast<const HotkeyEdit*>(widget))
        return hotkey->text();
    if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
        return edit->text();
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    return {};
}

void set_text(QWidget* widget, const QString& text)
{
    if (auto* hotkey = qobject_cast<HotkeyEdit*>(widget))
        hotkey->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
}

} // namespace

// Changes only the look, and drops alpha. The value that setting_of reads is a separate property,
// which show_setting sets alongside. An invalid colour shows as black.
void show_color_swatch(QWidget* widget, const QColor& color)
{
    if (auto* swatch = qobject_cast<ColorSwatchButton*>(widget))
        swatch->setSwatch(QStringLiteral("rgb(%1, %2, %3)").arg(color.red()).arg(color.green()).arg(color.blue()));
}

// Returns the first match, or -1, which QComboBox takes as no selection. The combo must not be
// null.
int index_of_data(const QComboBox* combo, const QVariant& value)
{
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemData(i, Qt::UserRole) == value)
            return i;
    }
    return -1;
}

// Signals are not blocked here, so a control that changes emits its usual change signals. The
// fallback matters only to combo_data and combo_key.
void show_setting(ControlAdapter adapter, QWidget* control, const QVariant& value, const QVariant& fallback)
{
    if (!control)
        return;
    auto* combo = qobject_cast<QComboBox*>(control);
    switch (adapter) {
    case ControlAdapter::toggle:
        set_checked(control, value.toBool());
        return;
    case ControlAdapter::combo_data:
        if (combo) {
            int index = index_of_data(combo, value);
            if (index < 0 && fallback.isValid())
                index = index_of_data(combo, fallback);
            // With neither value nor fallback among the items, the combo keeps its present choice.
            if (index >= 0)
                combo->setCurrentIndex(index);
        }
        return;
    case ControlAdapter::combo_key:
        if (combo) {
            const int index = index_of_data(combo, value);
            // Unlike combo_data, this clears the selection when the fallback is not found either,
            // as the index is then -1.
            combo->setCurrentIndex(index >= 0 ? index : index_of_data(combo, fallback));
        }
        return;
    case ControlAdapter::combo_text:
        // On a combo that is not editable, a text that matches no item changes nothing.
        if (combo)
            combo->setCurrentText(value.toString());
        return;
    case ControlAdapter::combo_position:
        // The value is itself the index: 2 selects the third item, and a value that is not a
        // number converts to 0, the first.
        if (combo)
            combo->setCurrentIndex(value.toInt());
        return;
    case ControlAdapter::spin:
        if (auto* spin = qobject_cast<QSpinBox*>(control))
            spin->setValue(value.toInt());
        return;
    case ControlAdapter::slider:
        if (auto* slider = qobject_cast<ValueSlider*>(control))
            slider->slider()->setValue(value.toInt());
        return;
    case ControlAdapter::text:
        set_text(control, value.toString());
        return;
    case ControlAdapter::color:
        if (qobject_cast<ColorSwatchButton*>(control)) {
            const QColor color = color_of(value);
            // Kept as a QColor even if the value came as a string, so reading it back gives one
            // type.
            control->setProperty(kSettingBindingColorProperty, color);
            show_color_swatch(control, color);
        }
        return;
    case ControlAdapter::mouse_binding:
        if (auto* mouse = qobject_cast<MouseBindingEditor*>(control))
            mouse->set_binding(value.toString());
        return;
    }
}

// Reads the control's present value. A null control gives an invalid QVariant, and so does a type
// mismatch for most adapters; toggle gives false and text an empty string instead.
QVariant setting_of(ControlAdapter adapter, const QWidget* control)
{
    if (!control)
        return {};
    const auto* combo = qobject_cast<const QComboBox*>(control);
    switch (adapter) {
    case ControlAdapter::toggle:
        return checked(control);
    case ControlAdapter::combo_data:
    case ControlAdapter::combo_position:
    case ControlAdapter::combo_key:
        // The item's data is returned for all three, including combo_position, which show_setting
        // selects by index. With nothing selected, the result is invalid.
        return combo ? combo->currentData(Qt::UserRole) : QVariant();
    case ControlAdapter::combo_text:
        return combo ? QVariant(combo->currentText()) : QVariant();
    case ControlAdapter::spin:
        if (const auto* spin = qobject_cast<const QSpinBox*>(control))
            return spin->value();
        return {};
    case ControlAdapter::slider:
        if (const auto* slider = qobject_cast<const ValueSlider*>(control))
            return slider->slider()->value();
        return {};
    case ControlAdapter::text:
        return text_of(control);
    case ControlAdapter::color:
        // Invalid until show_setting has put a colour in the swatch.
        return control->property(kSettingBindingColorProperty);
    case ControlAdapter::mouse_binding:
        if (const auto* mouse = qobject_cast<const MouseBindingEditor*>(control))
            return mouse->binding();
        return {};
    }
    return {};
}

// Differs from setting_of for two groups. Three combo adapters give the index, so items with equal
// data or text still count as different, while combo_key stays with its data. A colour becomes
// text such as "#ff0000", without alpha.
QVariant snapshot_of(ControlAdapter adapter, const QWidget* control)
{
    switch (adapter) {
    case ControlAdapter::combo_data:
    case ControlAdapter::combo_text:
    case ControlAdapter::combo_position:
        if (const auto* combo = qobject_cast<const QComboBox*>(control))
            return combo->currentIndex();
        return {};
    case ControlAdapter::color:
        // A swatch that has no colour yet gives "#000000", the name of an invalid QColor.
        if (control)
            return color_of(setting_of(adapter, control)).name(QColor::HexRgb);
        return {};
    default:
        return setting_of(adapter, control);
    }
}

SettingBinding::Write store_at(const char* path)
{
    // Copied into a QString that the lambda owns, so the writer does not depend on how long path
    // lives.
    const QString where = QString::fromLatin1(path);
    return [where](const SaveContext& context, const QVariant& value) { context.store.store_value(where, value); };
}

// Same shape as store_at, but goes through set_value with a key instead of store_value with a
// path.
SettingBinding::Write write_by_key(const char* key)
{
    const QString name = QString::fromLatin1(key);
    return [name](const SaveContext& context, const QVariant& value) { context.store.set_value(name, value); };
}

bool is_mouse_binding_key(const QString& key)
{
    // These prefixes have to match the table in stored_mouse_binding: one listed only here would
    // be read as a plain value, and one listed only there would never be reached through by_key.
    static const QStringList prefixes{QStringLiteral("quick_capture_"), QStringLiteral("mouse_capture_"),
                                      QStringLiteral("mouse_long_"), QStringLiteral("mouse_pin_"),
                                      QStringLiteral("mouse_clipboard_")};
    return std::any_of(prefixes.begin(), prefixes.end(), [&key](const QString& p) { return key.startsWith(p); });
}

// Picks the accessor by prefix and hands it the rest of the key: "mouse_long_left" calls
// mouse_long_binding with "left". No prefix begins with another, so the table's order does not
// matter.
QString stored_mouse_binding(const ToolSettingsManager* settings, const QString& key)
{
    using Accessor = QString (*)(const ToolSettingsManager*, const QString&);
    static const std::pair<QString, Accessor> accessors[] = {
        {QStringLiteral("quick_capture_"), &ToolSettingsManager::quick_capture_binding},
        {QStringLiteral("mouse_capture_"), &ToolSettingsManager::mouse_capture_binding},
        {QStringLiteral("mouse_long_"), &ToolSettingsManager::mouse_long_binding},
        {QStringLiteral("mouse_pin_"), &ToolSettingsManager::mouse_pin_binding},
        {QStringLiteral("mouse_clipboard_"), &ToolSettingsManager::mouse_clipboard_binding},
    };
    for (const auto& [prefix, accessor] : accessors) {
        if (key.startsWith(prefix))
            return accessor(settings, key.mid(prefix.size()));
    }
    // A key without a known prefix is read as an ordinary setting.
    return settings->value(key).toString();
}

// Builds on key_binding with an empty name. Only mouse binding keys get a read function; for
// others that member keeps its default.
SettingBinding by_key(const QString& key, ControlAdapter adapter, bool resettable)
{
    SettingBinding binding = key_binding(QString(), key, adapter);
    binding.resettable = resettable;
    binding.key_only = true;
    if (is_mouse_binding_key(key))
        binding.read = [key](const ToolSettingsManager& store) -> QVariant {
            // The lambda holds its own copy of the key but takes the store on each call, so the
            // binding is not tied to one manager.
            return stored_mouse_binding(&store, key);
        };
    return binding;
}

// Fields not set here keep the defaults of SettingBinding, and callers such as by_key fill in more
// afterwards.
SettingBinding key_binding(const QString& name, const QString& key, ControlAdapter adapter)
{
    SettingBinding binding;
    binding.name = name;
    binding.key = key;
    binding.adapter = adapter;
    return binding;
}

} // namespace velqa
