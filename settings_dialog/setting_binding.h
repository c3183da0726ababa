#pragma once
// One setting shown by one control, bound where its page builds the control: the control's name
// (the name the save cycle compares and reports), its settings key, how the control shows and
// gives a value, how the value is read from and written to the store and what a page reset puts
// in; where its write falls in a save is its name's row in the save order (save_order.h). The
// dialog's load, snapshot, save and reset each walk the bindings once, so a new setting is its key
// row, one line of its page and its name in the save order.
// GUI thread only.

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QColor;
class QComboBox;

namespace velqa {

class ToolSettingsManager;

// How a control shows a value and gives it back. The one place that tells control kinds apart.
enum class ControlAdapter {
    toggle,         // a switch card, a switch button or a checkable button: its checked state
    combo_data,     // a combo box: the item whose data is the value
    combo_text,     // a combo box: the item whose text is the value
    combo_position, // a combo box: the value is the item's position; it gives the item's data
    combo_key,      // a combo box bound by key: the value's item, else the fallback's, else none
    spin,           // a spin box
    slider,         // a ValueSlider
    text,           // a label, line edit or hotkey editor: its text
    color,          // a colour swatch button: the colour it holds, compared by its #rrggbb name
    mouse_binding,  // a mouse binding editor: its binding text
};

// What a write may reach besides the store: the window for its messages and the two flags the
// application reads after the save. A new interface language is stored in its row and switched
// to once every row is stored, so what the switch rebuilds reads the whole save.
struct SaveContext {
    ToolSettingsManager& store;
    QWidget* window;
    bool& language_changed;
    bool& dialog_scale_changed;
    QString& language_to_switch_to;
};

struct SettingBinding {
    using Read = std::function<QVariant(const ToolSettingsManager&)>;
    using Write = std::function<void(const SaveContext&, const QVariant&)>;

    // Empty for a setting bound by key alone: the key is its name, and its page shows the value
    // as it builds the control.
    QString name;
    QString key;
    ControlAdapter adapter = ControlAdapter::toggle;
    // The name the search and the tests find the control by, when it is not name: a colour swatch
    // whose setting a save compares and reports by the setting's own name.
    QString control_name;
    // The value the control shows after a load; empty: the value at key.
    Read read;
    // The write of a changed value; empty: written by key.
    Write write;
    // The value an import shows, read from the imported store; empty: read.
    Read imported;
    // The value a page reset shows; empty: the default of key. No reset when resettable is false.
    Read reset;
    bool resettable = true;
    // A combo by data shows the item of this value when the value names none.
    QVariant fallback;
    // Bound by key alone (by_key).
    bool key_only = false;
    QPointer<QWidget> control;
    // When it was bound among the page's bindings and parts; set by the dialog.
    int sequence = 0;
};

// The first item whose user data equals value, or -1.
int index_of_data(const QComboBox* combo, const QVariant& value);

// The adapter's side of a control. Each does nothing for an absent control or one of another kind.
void show_setting(ControlAdapter adapter, QWidget* control, const QVariant& value, const QVariant& fallback = {});
// A colour swatch button shows color; nothing for another control.
void show_color_swatch(QWidget* widget, const QColor& color);
// The value the save writes.
QVariant setting_of(ControlAdapter adapter, const QWidget* control);
// The value the snapshot compares: combos by position, so refilling a combo is no change; a combo
// bound by key by the value it gives, so a refill that moves its item is none either.
QVariant snapshot_of(ControlAdapter adapter, const QWidget* control);

// Builders of the common reads and writes.
template <auto getter> QVariant typed_read(const ToolSettingsManager& store)
{
    return QVariant::fromValue((store.*getter)());
}
SettingBinding::Write store_at(const char* path);
SettingBinding::Write write_by_key(const char* key);
template <typename T, auto setter> SettingBinding::Write typed_write()
{
    return [](const SaveContext& context, const QVariant& value) { (context.store.*setter)(value.value<T>()); };
}

// The setting's row of a page, read and written by key.
SettingBinding key_binding(const QString& name, const QString& key, ControlAdapter adapter);
// A setting bound by key alone, written by key with the others of its kind; a mouse binding
// key is read as its window's accessor reads it.
SettingBinding by_key(const QString& key, ControlAdapter adapter = ControlAdapter::toggle, bool resettable = true);

bool is_mouse_binding_key(const QString& key);
// The binding a mouse key holds as its window's accessor reads it, defaults and linked keys
// applied.
QString stored_mouse_binding(const ToolSettingsManager* settings, const QString& key);

// The setting's row of a page, at its typed accessors.
template <auto getter, typename T, auto setter>
SettingBinding typed_binding(const QString& name, const QString& key, ControlAdapter adapter)
{
    SettingBinding binding = key_binding(name, key, adapter);
    binding.read = &typed_read<getter>;
    binding.write = typed_write<T, setter>();
    return binding;
}

} // namespace velqa
